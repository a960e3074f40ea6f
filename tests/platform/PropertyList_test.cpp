/*
 * Covers reading and writing property lists as XML, as binary and as the old-style text of
 * .strings files. Most tests hand bytes to read(), where the parser finds out the format by
 * itself, and compare the result with a PropertyList built in place. Helpers build input that the
 * writer is not used for, such as UTF-16 text, hand-laid binary files and extreme nesting. Input
 * that is refused must give an empty optional, not a partial list. The last test goes through
 * files on the simulated disk, where only a dictionary at the top is accepted.
 */
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/PropertyListPrinting.h"
#include "tests/support/SimulatedMac.h"

namespace {

using Dictionary = PropertyList::Dictionary;
using Array = PropertyList::Array;

NSDate Date(double sinceReferenceDate) {
  return NSDate::dateWithTimeIntervalSinceReferenceDate(sinceReferenceDate);
}

std::optional<PropertyList> read(std::string_view bytes, NSPropertyListFormat* format = nullptr) {
  return NSPropertyListSerialization::propertyListWithData(bytes, format);
}

// Turns UTF-16 code units into bytes behind a byte-order mark. The letter A, 0x0041, becomes 00 41
// in big endian and 41 00 in little endian. Surrogate pairs need no special care because the text
// already comes split into units.
std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    char high = static_cast<char>(unit >> 8);
    char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// Every kind of value, with the cases libplist gets wrong unless the boundary handles them.
PropertyList everyKind() {
  NSData allBytes;
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  // The data holds each byte value once, including zero.
  for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<std::uint8_t>(i));
  return Dictionary{
      {"negative", -42},
      {"smallest", std::numeric_limits<std::int64_t>::min()},
      {"largest", std::numeric_limits<std::int64_t>::max()},
      {"zero", 0},
      {"real", 0.1},
      {"wholeReal", 16.0},
      {"yes", true},
      {"no", false},
      {"launch", Date(789296400.25)},
      {"before2001", Date(-1.5)},
      {"bytes", allBytes},
      {"empty", ""},
      {"text", "Favoriten – é 😀 <&>"},
      {"nested", Dictionary{{"list", Array{1, "two", Array{}, Dictionary{}}},
                            {"inner", Dictionary{{"a", "b"}}}}},
  };
}

TEST(PropertyListTest, XMLAndBinaryKeepEveryKindOfValue) {
  for (auto format : {NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0}) {
    SCOPED_TRACE(format);
    auto written = NSPropertyListSerialization::dataWithPropertyList(everyKind(), format);
    ASSERT_TRUE(written);
    // Preset to a format that neither pass of the loop writes, so a value left unset fails the
    // comparison below.
    NSPropertyListFormat found = NSPropertyListOpenStepFormat;
    auto back = read(*written, &found);
    ASSERT_TRUE(back);
    EXPECT_EQ(found, format);
    // XML writes dates in whole seconds, as the platform's XML does; binary keeps the fraction.
    Dictionary expected = *everyKind().dictionary();
    Dictionary actual = *back->dictionary();
    // In XML, 789296400.25 comes back as 789296400. The date of -1.5 is taken out of both sides,
    // so the way a fraction before 2001 is rounded is left open here.
    if (format == NSPropertyListXMLFormat_v1_0) {
      // A plain insert would keep the existing entry and its fraction.
      expected.insert_or_assign("launch", Date(789296400));
      expected.erase("before2001");
      actual.erase("before2001");
    }
    EXPECT_EQ(PropertyList(actual), PropertyList(expected));
    // The kinds are checked apart from equality: a negative number has to stay an integer, and
    // 16.0 must not turn into one because it has no fraction.
    EXPECT_EQ(back->objectForKey("negative")->type(), PropertyList::Type::integer);
    EXPECT_EQ(back->objectForKey("wholeReal")->type(), PropertyList::Type::real);
  }
}

TEST(PropertyListTest, NegativeIntegersAreWrittenAsSignedEightByteValues) {
  auto xml =
      NSPropertyListSerialization::dataWithPropertyList(Array{-5}, NSPropertyListXMLFormat_v1_0);
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("<integer>-5</integer>"), std::string::npos) << *xml;

  auto binary =
      NSPropertyListSerialization::dataWithPropertyList(Array{-5}, NSPropertyListBinaryFormat_v1_0);
  ASSERT_TRUE(binary);
  // The marker 0x13 announces an integer of 2^3 = 8 bytes. The bytes after it are -5 in two's
  // complement, ending in 0xFB = 256 - 5. The pattern contains no zero byte, so a plain literal
  // can be searched for whole.
  EXPECT_NE(binary->find("\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFB"), std::string::npos);
}

// A binary property list made by hand from its objects, as the platform lays one out: the header,
// the objects, a table of their offsets (4 bytes each) and the trailer; object 0 is the top.
std::string binaryPlist(const std::vector<std::string>& objects, int referenceSize) {
  // Writes the low `size` bytes of a value, highest first: 300 in four bytes gives 00 00 01 2C.
  auto bigEndian = [](std::uint64_t value, int size) {
    std::string bytes;
    for (int i = size - 1; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i));
    return bytes;
  };
  std::string bytes = "bplist00";
  std::string offsets;
  for (const auto& object : objects) {
    // Noted before the object is appended, so it is the object's start. The first one is 8, right
    // after the header.
    offsets += bigEndian(bytes.size(), 4);
    bytes += object;
  }
  // Has to be taken before the table itself is appended.
  std::uint64_t tableOffset = bytes.size();
  bytes += offsets;
  // The trailer is 6 + 1 + 1 + 8 + 8 + 8 = 32 bytes, and a reader finds it by counting back from
  // the end. referenceSize must equal the width of the references that the caller put inside its
  // array objects, as nothing here converts them.
  bytes += std::string(6, '\0') + bigEndian(4, 1) + bigEndian(referenceSize, 1) +
           bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(tableOffset, 8);
  return bytes;
}

// [-5, date 1.5, "caf\xE9"]: an ASCII string object holding a Latin-1 byte.
std::string handMadeBinary() {
  // The explicit lengths keep the zero bytes of the date, at which a plain literal would be cut
  // off. The string object is written as two literals because the letters c and a are hexadecimal
  // digits and would otherwise be read as part of the escape before them.
  return binaryPlist(
      {std::string("\xA3\x01\x02\x03", 4), std::string("\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFB", 9),
       std::string("\x33\x3F\xF8\x00\x00\x00\x00\x00\x00", 9),
       std::string("\x54"
                   "caf\xE9",
                   5)},
      1);
}

// Arrays each holding the next one `width` times, `depth` deep.
std::string nestedBinary(int depth, int width) {
  std::vector<std::string> objects;
  // Object i refers to object i + 1, and an empty array ends the chain, so there are `depth`
  // objects in all. With depth 40 and width 2 the file has just 40 small objects, yet writing out
  // each reference would give 2^39 innermost arrays.
  for (int i = 0; i < depth - 1; ++i) {
    // The low four bits of the marker hold the item count. The value 15 means that a separate
    // length follows, so width can be 14 at most.
    std::string array(1, static_cast<char>(0xA0 | width));
    for (int j = 0; j < width; ++j) {
      // References take four bytes, matching the size given to binaryPlist() below, because one
      // byte could not number the 100000 objects of the deepest case.
      std::uint32_t next = static_cast<std::uint32_t>(i + 1);
      array += {static_cast<char>(next >> 24), static_cast<char>(next >> 16),
                static_cast<char>(next >> 8), static_cast<char>(next)};
    }
    objects.push_back(array);
  }
  objects.push_back("\xA0");
  return binaryPlist(objects, 4);
}

TEST(PropertyListTest, ReadsBinaryWrittenByThePlatform) {
  auto list = read(handMadeBinary());
  ASSERT_TRUE(list);
  ASSERT_TRUE(list->array());
  ASSERT_EQ(list->array()->size(), 3u);
  EXPECT_EQ((*list->array())[0].integer(), -5);
  EXPECT_EQ((*list->array())[1].date(), Date(1.5));
  // The byte 0xE9 is not ASCII, so it becomes U+FFFD, and the rest of the string and the list
  // survive.
  EXPECT_EQ(*(*list->array())[2].string(), "caf\uFFFD");

  // The platform writes an object once and refers to it wherever it occurs.
  auto shared = read(binaryPlist({std::string("\xA2\x01\x01", 3), "\x55hello"}, 1));
  // Both references name object 1, and the one stored string has to come out twice. Meeting an
  // object again is therefore no sign of a cycle; only an array that is reached from within itself
  // is refused.
  ASSERT_TRUE(shared);
  EXPECT_EQ(*shared, PropertyList(Array{"hello", "hello"}));
  // A depth of 200 has to be readable, while 100000 is refused further down, so a nesting limit
  // must lie between the two.
  auto nested = read(nestedBinary(200, 1));
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->type(), PropertyList::Type::array);
}

TEST(PropertyListTest, ReadsXMLTextAsTheFileGivesIt) {
  auto list = read(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>n</key><integer>-7</integer><key>d</key><date>2026-01-05T09:00:00Z</date>"
      "<key>bad</key><string>a\xFF"
      "b</string><key>k\xC3</key><true/>"
      "<key>r</key><real>0.05</real></dict></plist>");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->objectForKey("n")->integer(), -7);
  // The date is 9135 days and 9 hours after the start of 2001: 9135 * 86400 + 32400 = 789296400.
  EXPECT_EQ(list->objectForKey("d")->date(), Date(789296400));
  // A stray byte that is not valid UTF-8 costs one replacement character and not the whole file.
  // The same holds for keys, as the next lookup shows.
  EXPECT_EQ(*list->objectForKey("bad")->string(), "a\uFFFDb");
  ASSERT_TRUE(list->objectForKey("k\uFFFD"));
  EXPECT_EQ(list->objectForKey("r")->real(), 0.05);
}

TEST(PropertyListTest, XMLInTheFormsThePlatformAccepts) {
  // The outer form must leave no trace in the value: blanks around 12 are dropped, 0x1F reads as
  // the integer 31 and 1e3 as a real. The base64 pieces AAEC and /w== join across line breaks and
  // tabs into the bytes 0, 1, 2 and 255.
  struct Case {
    const char* name;
    std::string text;
    PropertyList expected;
  } cases[] = {
      {"doctype, comment and blanks",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
       "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">"
       "<!-- settings -->\n<dict>\n\t<key>a</key>\n\t<integer> 12 </integer>\n</dict>\n</plist>\n",
       Dictionary{{"a", 12}}},
      {"hexadecimal integer and exponent",
       "<plist><array><integer>0x1F</integer><real>1e3</real></array></plist>", Array{31, 1000.0}},
      {"character data and references",
       "<plist><string><![CDATA[a<b]]>&amp;&#233;</string></plist>", "a<b&é"},
      {"data over several lines", "<plist><data>\n\tAAEC\n\t/w==\n</data></plist>",
       NSData{0, 1, 2, 255}},
      {"UTF-16 with a byte-order mark",
       utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>é</string></plist>",
             false),
       "é"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NSPropertyListFormat format = NSPropertyListOpenStepFormat;
    auto list = read(c.text, &format);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, c.expected);
    EXPECT_EQ(format, NSPropertyListXMLFormat_v1_0);
  }
}

// `depth` arrays, each holding the next one.
std::string nestedOldStyleArrays(int depth) {
  return std::string(depth, '(') + std::string(depth, ')');
}
// The innermost empty array counts as one level, so the loop adds depth - 1 wrappers. A depth of 3
// matches the text ((())).
PropertyList nestedArrays(int depth) {
  PropertyList list = Array{};
  for (int i = 1; i < depth; ++i) list = Array{list};
  return list;
}

TEST(PropertyListTest, OldStyleTextReadsItsWholeGrammar) {
  // The grammar knows no numbers, so a bare 2 is the string "2". Pairs without braces around them
  // form a dictionary, and a key without a value stands for itself. In the escapes, \101 is octal
  // for 65, the letter A, \7x stops at the x, and \501 is 321, of which the low eight bits are
  // again 65.
  struct Case {
    const char* name;
    std::string text;
    PropertyList expected;
  } cases[] = {
      {"strings file with both comment styles",
       "/* Title of the bar */\n\"Favorites bar\" = \"Favoriten\";\n// next\n\"Tab bar\" = "
       "'Onglets';",
       Dictionary{{"Favorites bar", "Favoriten"}, {"Tab bar", "Onglets"}}},
      {"unquoted strings and the key shortcut", "Name = Tablanternworks_1.0/$x:y-z; \"Same\";",
       Dictionary{{"Name", "Tablanternworks_1.0/$x:y-z"}, {"Same", "Same"}}},
      {"escapes", R"("k" = "tab\tline\nquote\" apostrophe\' backslash\\ bell\a\b\f\r\v";)",
       Dictionary{{"k", "tab\tline\nquote\" apostrophe' backslash\\ bell\a\b\f\r\v"}}},
      {"unicode and octal escapes", R"("k" = "\U00e9\UD83D\UDE00\101\012\7x\q";)",
       Dictionary{{"k",
                   "é😀A\n\ax"
                   "q"}}},
      {"an unpaired surrogate is repaired", R"("k" = "a\UD83Db";)", Dictionary{{"k", "a\uFFFDb"}}},
      // An octal escape is one byte (of three digits only the low eight bits count) in the
      // NeXTSTEP encoding, whose unassigned bytes the platform turns into U+0000.
      {"octal escapes above 127 are NeXTSTEP", R"("k" = "\351\200\244\365\375\501\376";)",
       Dictionary{{"k", std::string("\u00D8\u00A0\u2044\u0131\u00FF"
                                    "A") +
                            '\0'}}},
      {"nested containers and data",
       "{ list = (one, \"two\", (), {}, <0fBD 77>,); inner = { a = b; }; }",
       Dictionary{{"list", Array{"one", "two", Array{}, Dictionary{}, NSData{0x0F, 0xBD, 0x77}}},
                  {"inner", Dictionary{{"a", "b"}}}}},
      {"a later key replaces an earlier one", "a = 1; a = 2;", Dictionary{{"a", "2"}}},
      {"a lone string", "  \"hello\"  ", "hello"},
      {"a lone array", "(a, b)", Array{"a", "b"}},
      {"nesting deeper than any real file", nestedOldStyleArrays(100), nestedArrays(100)},
      // Whatever follows the last pair of a .strings file where no key begins ends the file.
      {"a stray NUL after the last pair", std::string("\"Favorites bar\" = \"Favoriten\";") + '\0',
       Dictionary{{"Favorites bar", "Favoriten"}}},
      {"a UTF-16 file ending in NUL",
       utf16(u"\"Favorites bar\" = \"Favoris\";\n", false) + std::string(2, '\0'),
       Dictionary{{"Favorites bar", "Favoris"}}},
      {"a second semicolon ends the pairs", "\"a\" = \"b\";; \"c\" = \"d\";",
       Dictionary{{"a", "b"}}},
      {"a closing brace after the pairs", "a = b;\n}\n", Dictionary{{"a", "b"}}},
      {"an unclosed comment after the pairs", "\"a\" = \"b\"; /* no end",
       Dictionary{{"a", "b"}}},
      {"an unclosed quoted key after the pairs", "\"a\" = \"b\";\n\"c = d;",
       Dictionary{{"a", "b"}}},
      // An unclosed comment runs to the end, after any value.
      {"an unclosed comment after a dictionary", "{ a = b; } /* no end", Dictionary{{"a", "b"}}},
      {"an unclosed comment alone", "/* no end", Dictionary{}},
      {"blanks and comments only", " /* nothing */ \n// here\n", Dictionary{}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF\"k\" = \"v\";", Dictionary{{"k", "v"}}},
      {"invalid UTF-8 is repaired",
       "\"k\" = \"a\xFF"
       "b\";",
       Dictionary{{"k", "a\uFFFDb"}}},
      {"UTF-16 little endian", utf16(u"\"Favorites bar\" = \"Barre des favoris\"; // é\n", false),
       Dictionary{{"Favorites bar", "Barre des favoris"}}},
      {"UTF-16 big endian", utf16(u"/* c */ \"Tab bar\" = \"Панель вкладок\";", true),
       Dictionary{{"Tab bar", "Панель вкладок"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as binary so that the old-style result has to be set by the reader.
    NSPropertyListFormat format = NSPropertyListBinaryFormat_v1_0;
    auto list = read(c.text, &format);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, c.expected);
    EXPECT_EQ(format, NSPropertyListOpenStepFormat);
  }
}

std::string deeplyNestedXML(int depth) {
  std::string text = "<plist>";
  for (int i = 0; i < depth; ++i) text += "<array>";
  return text + "</plist>";
}

TEST(PropertyListTest, MalformedInputReadsAsNothing) {
  // A well-formed file, so each case cut or altered from it fails because of that one change.
  std::string binary = handMadeBinary();
  // These cases mark the other side of the leniency tested above. Leftovers after the last pair
  // are ignored only where no complete key can be read; once one has been, as in "c" or c d, the
  // missing rest makes the whole file fail.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"missing semicolon", "{ a = b }"},
      {"missing semicolon at the end of a strings file", "\"a\" = \"b\""},
      {"array without commas", "( a b )"},
      {"unterminated string", "\"a\" = \"b;"},
      {"unterminated comment inside a pair", "\"a\" = /* no end"},
      {"unterminated comment inside a dictionary", "{ a = b; /* no end"},
      {"key without semicolon after the last pair", "\"a\" = \"b\"; \"c\""},
      {"key and garbage after the last pair", "\"a\" = \"b\"; c d"},
      {"NUL before the semicolon", std::string("\"a\" = \"b\"") + '\0' + ";"},
      {"NUL inside a dictionary", std::string("{ a = b; ") + '\0' + " }"},
      {"unterminated dictionary", "{ a = b;"},
      {"odd number of hex digits", "<abc>"},
      {"not hex", "<zz>"},
      {"trailing garbage", "{ a = b; } extra"},
      {"missing value", "a = ;"},
      {"dictionary as key", "{ { a = b; } = c; }"},
      {"unicode escape without digits", R"("a" = "\Uzz";)"},
      {"backslash at the end", "\"a\\"},
      {"character outside the grammar", "a = b & c;"},
      {"deep nesting", std::string(100000, '(')},
      {"deep nesting in a strings file", "\"k\" = " + nestedOldStyleArrays(100000)},
      {"deep dictionaries", [] {
         // Built in a loop because the string constructor that takes a count repeats a single
         // character only.
         std::string text;
         for (int i = 0; i < 100000; ++i) text += "a = {";
         return text;
       }()},
      {"truncated binary", binary.substr(0, binary.size() - 10)},
      {"binary header and garbage", "bplist00" + std::string(40, '\x7F')},
      {"binary that contains itself", binaryPlist({std::string("\xA1\x00", 2)}, 1)},
      {"binary nested too deep", nestedBinary(100000, 1)},
      {"binary that expands beyond reason", nestedBinary(40, 2)},
      {"binary whose table lies outside the file", binary.substr(0, binary.size() - 1) + "\x7F"},
      {"XML nested too deep", deeplyNestedXML(20000)},
      {"truncated XML", "<?xml version=\"1.0\"?><plist><dict><key>a</key><string>b"},
      {"XML value without key", "<plist><dict><string>x</string></dict></plist>"},
      {"XML that is no property list", "<html><body/></html>"},
      {"XML integer that is no number", "<plist><integer>abc</integer></plist>"},
      {"XML key without value", "<plist><dict><key>a</key></dict></plist>"},
      {"XML with two values", "<plist><string>a</string><string>b</string></plist>"},
      {"XML Boolean with content", "<plist><true>x</true></plist>"},
      {"XML date that is no date", "<plist><date>garbage</date></plist>"},
      {"XML data that is no base64", "<plist><data>!!!</data></plist>"},
      {"XML element of no property list", "<plist><dict><key>a</key><foo/></dict></plist>"},
      {"XML text between values", "<plist><array><true/>x<false/></array></plist>"},
  };
  // The deep cases must return at all: recursion without a limit would exhaust the stack and end
  // the whole test program. For the misplaced table, the last byte of the file is the low byte of
  // the table's offset. It changes from 35 to 127, past the end of a file of 83 bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(read(c.bytes));
  }
}

TEST(PropertyListTest, OldStyleIsNeverWritten) {
  // Old-style text can be read but not written, so even an empty dictionary gives no data.
  EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(Dictionary{},
                                                                 NSPropertyListOpenStepFormat));
}

class DictionaryFileTest : public testing_support::SimulatedMacTest {};

TEST_F(DictionaryFileTest, ReadsOnlyDictionaries) {
  auto& disk = mac().disk();
  auto xml = NSPropertyListSerialization::dataWithPropertyList(
      Dictionary{{"CFBundleShortVersionString", "11.1.2"}}, NSPropertyListXMLFormat_v1_0);
  ASSERT_TRUE(xml);
  disk.writeFileAtomically("/Applications/Safari.app/Contents/Info.plist", *xml);
  disk.writeFileAtomically("/tmp/list.plist", "(a, b)");
  // Half of the XML leaves its elements unclosed, so parsing fails before the kind of the top
  // value matters.
  disk.writeFileAtomically("/tmp/damaged.plist", xml->substr(0, xml->size() / 2));

  auto info = dictionaryWithContentsOfFile("/Applications/Safari.app/Contents/Info.plist");
  ASSERT_TRUE(info);
  EXPECT_EQ(*info->at("CFBundleShortVersionString").string(), "11.1.2");
  // One call reads the file from disk once.
  EXPECT_EQ(disk.readCount("/Applications/Safari.app/Contents/Info.plist"), 1u);

  // A valid list, refused because its top value is an array. The calls after it fail for other
  // reasons: damaged XML, no such file, and a folder.
  EXPECT_FALSE(dictionaryWithContentsOfFile("/tmp/list.plist"));
  EXPECT_FALSE(dictionaryWithContentsOfFile("/tmp/damaged.plist"));
  EXPECT_FALSE(dictionaryWithContentsOfFile("/tmp/missing.plist"));
  EXPECT_FALSE(dictionaryWithContentsOfFile("/tmp"));
}

}  // namespace
