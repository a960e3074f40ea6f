/*
 * Declares one static accessor for each row of a single list, and a lookup from code to constant.
 * The list is a macro that applies another macro to its rows, so the declarations here and the
 * table, slot numbers and definitions in the implementation come from the same rows in the same
 * order. A row's position is its slot: a new term needs its row and the new count in the
 * implementation's static_assert. Accessor and lookup share the slots, so asking for the code
 * "cwin" gives the very object that window() returns.
 */
#pragma once
// The glue's constants: one per enumerator, type, class and property term of Safari's scripting
// dictionary, each made on first use and then kept for the life of the process, and the lookup
// the bridge turns a code of a reply into a constant with.

#include <memory>

#include "platform/applevents/ASConstant.h"

// Accessor name, type code, code; the enumerators, then the types, each in the order of their
// names. `version` and `version_` share "vers".
#define ASSF_CONSTANTS(X) \
  X(applicationResponses, typeEnumerated, "rmte") \
  X(ask, typeEnumerated, "ask ") \
  X(case_, typeEnumerated, "case") \
  X(detailed, typeEnumerated, "lwdt") \
  X(diacriticals, typeEnumerated, "diac") \
  X(expansion, typeEnumerated, "expa") \
  X(hyphens, typeEnumerated, "hyph") \
  X(no, typeEnumerated, "no  ") \
  X(numericStrings, typeEnumerated, "nume") \
  X(punctuation, typeEnumerated, "punc") \
  X(standard, typeEnumerated, "lwst") \
  X(whitespace, typeEnumerated, "whit") \
  X(yes, typeEnumerated, "yes ") \
  X(April, typeType, "apr ") \
  X(August, typeType, "aug ") \
  X(December, typeType, "dec ") \
  X(EPSPicture, typeType, "EPS ") \
  X(February, typeType, "feb ") \
  X(Friday, typeType, "fri ") \
  X(GIFPicture, typeType, "GIFf") \
  X(JPEGPicture, typeType, "JPEG") \
  X(January, typeType, "jan ") \
  X(July, typeType, "jul ") \
  X(June, typeType, "jun ") \
  X(March, typeType, "mar ") \
  X(May, typeType, "may ") \
  X(Monday, typeType, "mon ") \
  X(November, typeType, "nov ") \
  X(October, typeType, "oct ") \
  X(PICTPicture, typeType, "PICT") \
  X(RGB16Color, typeType, "tr16") \
  X(RGB96Color, typeType, "tr96") \
  X(RGBColor, typeType, "cRGB") \
  X(Saturday, typeType, "sat ") \
  X(September, typeType, "sep ") \
  X(Sunday, typeType, "sun ") \
  X(TIFFPicture, typeType, "TIFF") \
  X(Thursday, typeType, "thu ") \
  X(Tuesday, typeType, "tue ") \
  X(URL, typeType, "pURL") \
  X(Wednesday, typeType, "wed ") \
  X(alias, typeType, "alis") \
  X(anything, typeType, "****") \
  X(application, typeType, "capp") \
  X(applicationBundleID, typeType, "bund") \
  X(applicationSignature, typeType, "sign") \
  X(applicationURL, typeType, "aprl") \
  X(best, typeType, "best") \
  X(boolean, typeType, "bool") \
  X(boundingRectangle, typeType, "qdrt") \
  X(bounds, typeType, "pbnd") \
  X(centimeters, typeType, "cmtr") \
  X(classInfo, typeType, "gcli") \
  X(class_, typeType, "pcls") \
  X(closeable, typeType, "hclb") \
  X(collating, typeType, "lwcl") \
  X(colorTable, typeType, "clrt") \
  X(contentsProvider, typeType, "txtP") \
  X(copies, typeType, "lwcp") \
  X(cubicCentimeters, typeType, "ccmt") \
  X(cubicFeet, typeType, "cfet") \
  X(cubicInches, typeType, "cuin") \
  X(cubicMeters, typeType, "cmet") \
  X(cubicYards, typeType, "cyrd") \
  X(currentTab, typeType, "cTab") \
  X(dashStyle, typeType, "tdas") \
  X(data, typeType, "rdat") \
  X(date, typeType, "ldt ") \
  X(decimalStruct, typeType, "decm") \
  X(degreesCelsius, typeType, "degc") \
  X(degreesFahrenheit, typeType, "degf") \
  X(degreesKelvin, typeType, "degk") \
  X(document, typeType, "docu") \
  X(documentOrListOfDocument, typeType, "cct0") \
  X(documentOrTab, typeType, "cct4") \
  X(doubleInteger, typeType, "comp") \
  X(elementInfo, typeType, "elin") \
  X(encodedString, typeType, "encs") \
  X(endingPage, typeType, "lwlp") \
  X(enumerator, typeType, "enum") \
  X(errorHandling, typeType, "lweh") \
  X(eventInfo, typeType, "evin") \
  X(extendedFloat, typeType, "exte") \
  X(faxNumber, typeType, "faxn") \
  X(feet, typeType, "feet") \
  X(file, typeType, "file") \
  X(fileOrListOfFile, typeType, "cct1") \
  X(fileRef, typeType, "fsrf") \
  X(fileSpecification, typeType, "fss ") \
  X(fileURL, typeType, "furl") \
  X(fixed, typeType, "fixd") \
  X(fixedPoint, typeType, "fpnt") \
  X(fixedRectangle, typeType, "frct") \
  X(float128bit, typeType, "ldbl") \
  X(float_, typeType, "doub") \
  X(frontmost, typeType, "pisf") \
  X(gallons, typeType, "galn") \
  X(grams, typeType, "gram") \
  X(graphicText, typeType, "cgtx") \
  X(id_, typeType, "ID  ") \
  X(inches, typeType, "inch") \
  X(index, typeType, "pidx") \
  X(integer, typeType, "long") \
  X(internationalText, typeType, "itxt") \
  X(internationalWritingCode, typeType, "intl") \
  X(item, typeType, "cobj") \
  X(kernelProcessID, typeType, "kpid") \
  X(kilograms, typeType, "kgrm") \
  X(kilometers, typeType, "kmtr") \
  X(list, typeType, "list") \
  X(listOfFileOrSpecifier, typeType, "cct2") \
  X(liters, typeType, "litr") \
  X(locationReference, typeType, "insl") \
  X(longFixed, typeType, "lfxd") \
  X(longFixedPoint, typeType, "lfpt") \
  X(longFixedRectangle, typeType, "lfrc") \
  X(longPoint, typeType, "lpnt") \
  X(longRectangle, typeType, "lrct") \
  X(machPort, typeType, "port") \
  X(machine, typeType, "mach") \
  X(machineLocation, typeType, "mLoc") \
  X(meters, typeType, "metr") \
  X(miles, typeType, "mile") \
  X(miniaturizable, typeType, "ismn") \
  X(miniaturized, typeType, "pmnd") \
  X(missingValue, typeType, "msng") \
  X(modified, typeType, "imod") \
  X(name, typeType, "pnam") \
  X(null, typeType, "null") \
  X(ounces, typeType, "ozs ") \
  X(pagesAcross, typeType, "lwla") \
  X(pagesDown, typeType, "lwld") \
  X(parameterInfo, typeType, "pmin") \
  X(pixelMapRecord, typeType, "tpmm") \
  X(point, typeType, "QDpt") \
  X(pounds, typeType, "lbs ") \
  X(printSettings, typeType, "pset") \
  X(processSerialNumber, typeType, "psn ") \
  X(properties, typeType, "pALL") \
  X(property, typeType, "prop") \
  X(propertyInfo, typeType, "pinf") \
  X(quarts, typeType, "qrts") \
  X(record, typeType, "reco") \
  X(reference, typeType, "obj ") \
  X(requestedPrintTime, typeType, "lwqt") \
  X(resizable, typeType, "prsz") \
  X(rotation, typeType, "trot") \
  X(script, typeType, "scpt") \
  X(shortFloat, typeType, "sing") \
  X(shortInteger, typeType, "shor") \
  X(source, typeType, "conT") \
  X(sourceProvider, typeType, "srcP") \
  X(squareFeet, typeType, "sqft") \
  X(squareKilometers, typeType, "sqkm") \
  X(squareMeters, typeType, "sqrm") \
  X(squareMiles, typeType, "sqmi") \
  X(squareYards, typeType, "sqyd") \
  X(startingPage, typeType, "lwfp") \
  X(string, typeType, "TEXT") \
  X(styledClipboardText, typeType, "styl") \
  X(styledText, typeType, "STXT") \
  X(suiteInfo, typeType, "suin") \
  X(tab, typeType, "bTab") \
  X(tabOrDocument, typeType, "cct5") \
  X(targetPrinter, typeType, "trpr") \
  X(text, typeType, "ctxt") \
  X(textOrNumberOrBooleanOrRecord, typeType, "cct3") \
  X(textStyleInfo, typeType, "tsty") \
  X(typeClass, typeType, "type") \
  X(unicodeText, typeType, "utxt") \
  X(unsignedInteger, typeType, "magn") \
  X(utf16Text, typeType, "ut16") \
  X(utf8Text, typeType, "utf8") \
  X(version, typeType, "vers") \
  X(version_, typeType, "vers") \
  X(visible, typeType, "pvis") \
  X(window, typeType, "cwin") \
  X(writingCode, typeType, "psct") \
  X(yards, typeType, "yard") \
  X(zoomable, typeType, "iszm") \
  X(zoomed, typeType, "pzum")

// Adds static functions to ASConstant and no data of its own. The accessors return the derived
// type, while the lookup returns the base type, since a code outside the list yields whatever
// ASConstant::constantWithCode gives. Being static, the lookup hides the base's function of the
// same name and does not override it: a call written ASConstant::constantWithCode does not consult
// the glue's list. version() and version_() fill two slots and so return two objects with one
// code; where either may turn up, compare codes and not pointers.
class ASSFConstant : public ASConstant {
 public:
// Uses only the row's name; the type code and the code matter to the table in the implementation.
// The row of window, for example, becomes a static function window() that takes nothing and
// returns a shared pointer. The name must therefore be a valid identifier, which is why case_,
// class_ and float_ end in an underscore: the bare words are C++ keywords. The underscore is not
// removed later, as the implementation turns the same name into the constant's text, so the
// constant with the code "case" is named "case_".
#define ASSF_DECLARE_CONSTANT(name, type, code) static std::shared_ptr<ASSFConstant> name();
  // The names declared here get their bodies when the implementation applies the list again, so
  // the two cannot drift apart. Names must be unique, since two functions with one name and no
  // parameters do not compile; codes need not be, as the shared "vers" shows. Blanks count in a
  // code: "ask " ends in one and "no  " in two, and upper and lower case differ. The helper macro
  // is dropped after use, but ASSF_CONSTANTS stays defined because the implementation needs it.
  ASSF_CONSTANTS(ASSF_DECLARE_CONSTANT)
#undef ASSF_DECLARE_CONSTANT

  // The constant of a code; "vers" gives `version_`. Codes the glue does not know go to the
  // base's lookup.
  static std::shared_ptr<ASConstant> constantWithCode(FourCharCode code);
};
