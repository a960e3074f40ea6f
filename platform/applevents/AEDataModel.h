/*
 * Names the four-character codes and error numbers that build and read Apple events; it holds
 * constants only. Each code must have exactly four characters, so shorter ones are padded with
 * spaces that are part of the value. Some values occur under two names, such as "rang", "prop" and
 * "aevt", and only the place where a code stands tells which meaning applies. Being constexpr,
 * they can serve as case labels, as in AEMApplication.cpp.
 */
#pragma once
// The codes of the Apple-event data model that the bridge and its partners use: descriptor
// types, the object model's keywords and forms, and the error numbers of failed events.

#include "platform/applevents/FourCharCode.h"

// Descriptor types.
inline constexpr DescType typeNull = fourCharCode("null");
inline constexpr DescType typeBoolean = fourCharCode("bool");
// True and false have types of their own, where the type alone carries the value; typeBoolean
// keeps it in the data.
inline constexpr DescType typeTrue = fourCharCode("true");
inline constexpr DescType typeFalse = fourCharCode("fals");
// The integer codes do not follow their names: "long" is the 32-bit type and "comp" the 64-bit
// one.
inline constexpr DescType typeSInt32 = fourCharCode("long");
inline constexpr DescType typeSInt64 = fourCharCode("comp");
inline constexpr DescType typeIEEE64BitFloatingPoint = fourCharCode("doub");
inline constexpr DescType typeUTF8Text = fourCharCode("utf8");
inline constexpr DescType typeAEList = fourCharCode("list");
inline constexpr DescType typeAERecord = fourCharCode("reco");
inline constexpr DescType typeType = fourCharCode("type");
inline constexpr DescType typeEnumerated = fourCharCode("enum");
inline constexpr DescType typeAbsoluteOrdinal = fourCharCode("abso");
// The trailing space belongs to the code; the same holds for the other padded codes below.
inline constexpr DescType typeObjectSpecifier = fourCharCode("obj ");
inline constexpr DescType typeInsertionLoc = fourCharCode("insl");
inline constexpr DescType typeCompDescriptor = fourCharCode("cmpd");
inline constexpr DescType typeLogicalDescriptor = fourCharCode("logi");
inline constexpr DescType typeRangeDescriptor = fourCharCode("rang");
// Stands in a range's boundary specifiers for the container whose elements are being selected.
inline constexpr DescType typeCurrentContainer = fourCharCode("ccnt");
// Stands in a test for the element currently being checked.
inline constexpr DescType typeObjectBeingExamined = fourCharCode("exmn");
inline constexpr DescType typeAppleEvent = fourCharCode("aevt");
// Target addresses.
inline constexpr DescType typeKernelProcessID = fourCharCode("kpid");
inline constexpr DescType typeApplicationBundleID = fourCharCode("bund");
inline constexpr DescType typeApplicationURL = fourCharCode("aprl");

// Event parameters.
inline constexpr AEKeyword keyDirectObject = fourCharCode("----");
// AEMApplication::send looks for this in a reply and treats a value other than 0 as a failure.
inline constexpr AEKeyword keyErrorNumber = fourCharCode("errn");

// Object specifiers: keywords, forms, ordinals, relative positions.
inline constexpr AEKeyword keyAEDesiredClass = fourCharCode("want");
inline constexpr AEKeyword keyAEContainer = fourCharCode("from");
inline constexpr AEKeyword keyAEKeyForm = fourCharCode("form");
inline constexpr AEKeyword keyAEKeyData = fourCharCode("seld");
inline constexpr DescType formPropertyID = fourCharCode("prop");
// The key is either a number counted from 1, with negative numbers counting from the end, or one
// of the ordinals below.
inline constexpr DescType formAbsolutePosition = fourCharCode("indx");
inline constexpr DescType formName = fourCharCode("name");
inline constexpr DescType formUniqueID = fourCharCode("ID  ");
inline constexpr DescType formRelativePosition = fourCharCode("rele");
inline constexpr DescType formRange = fourCharCode("rang");
inline constexpr DescType formTest = fourCharCode("test");
inline constexpr DescType cProperty = fourCharCode("prop");
inline constexpr DescType cObject = fourCharCode("cobj");
// The ordinals from here to kAEAny go with formAbsolutePosition as typeAbsoluteOrdinal data;
// kAEPrevious and kAENext go with formRelativePosition.
inline constexpr DescType kAEAll = fourCharCode("all ");
inline constexpr DescType kAEFirst = fourCharCode("firs");
inline constexpr DescType kAEMiddle = fourCharCode("midd");
inline constexpr DescType kAELast = fourCharCode("last");
inline constexpr DescType kAEAny = fourCharCode("any ");
inline constexpr DescType kAEPrevious = fourCharCode("prev");
inline constexpr DescType kAENext = fourCharCode("next");
// Ranges.
inline constexpr AEKeyword keyAERangeStart = fourCharCode("star");
inline constexpr AEKeyword keyAERangeStop = fourCharCode("stop");
// Insertion locations.
inline constexpr AEKeyword keyAEObject = fourCharCode("kobj");
inline constexpr AEKeyword keyAEPosition = fourCharCode("kpos");
inline constexpr DescType kAEBeginning = fourCharCode("bgng");
inline constexpr DescType kAEEnd = fourCharCode("end ");
inline constexpr DescType kAEBefore = fourCharCode("befo");
inline constexpr DescType kAEAfter = fourCharCode("aftr");
// Comparison and logical tests.
inline constexpr AEKeyword keyAECompOperator = fourCharCode("relo");
inline constexpr AEKeyword keyAEObject1 = fourCharCode("obj1");
inline constexpr AEKeyword keyAEObject2 = fourCharCode("obj2");
inline constexpr AEKeyword keyAELogicalOperator = fourCharCode("logc");
// Holds a list of tests; for kAENOT the list has a single one.
inline constexpr AEKeyword keyAELogicalTerms = fourCharCode("term");
inline constexpr DescType kAEGreaterThan = fourCharCode(">   ");
inline constexpr DescType kAEGreaterThanEquals = fourCharCode(">=  ");
inline constexpr DescType kAEEquals = fourCharCode("=   ");
inline constexpr DescType kAELessThan = fourCharCode("<   ");
inline constexpr DescType kAELessThanEquals = fourCharCode("<=  ");
inline constexpr DescType kAEBeginsWith = fourCharCode("bgwt");
inline constexpr DescType kAEEndsWith = fourCharCode("ends");
inline constexpr DescType kAEContains = fourCharCode("cont");
inline constexpr DescType kAEAND = fourCharCode("AND ");
inline constexpr DescType kAEOR = fourCharCode("OR  ");
inline constexpr DescType kAENOT = fourCharCode("NOT ");

// Standard events.
inline constexpr AEEventClass kAECoreSuite = fourCharCode("core");
// An event is identified by class and ID together: this ID belongs to kAECoreSuite, while the two
// application events below belong to kCoreEventClass.
inline constexpr AEEventID kAEGetData = fourCharCode("getd");
inline constexpr AEEventClass kCoreEventClass = fourCharCode("aevt");
inline constexpr AEEventID kAEOpenApplication = fourCharCode("oapp");
inline constexpr AEEventID kAEReopenApplication = fourCharCode("rapp");

// Error numbers of failed events.
inline constexpr int procNotFound = -600;
// AEMApplication::send also uses this when the target gives no answer or an answer without a
// reply.
inline constexpr int errAEEventNotHandled = -1708;
// Tells the sender only that no reply came in time; the target may still have received the event.
inline constexpr int errAETimeout = -1712;
inline constexpr int errAEIllegalIndex = -1719;
inline constexpr int errAENoSuchObject = -1728;
inline constexpr int errAEEventFailed = -10000;
