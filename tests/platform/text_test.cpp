#include "platform/text.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

using namespace VL::GP;

namespace {

std::string decode(const std::string& bytes, int kind) { return decodeText(bytes.data(), bytes.size(), kind); }

}  // namespace

TEST(Utf8Decoding, RejectsEveryKindOfInvalidSequence) {
  const char* invalid[] = {
      "\x80",              // continuation byte as lead byte
      "\xC0\x80",          // over-long NUL
      "\xC1\xBF",          // over-long
      "\xE0\x80\x80",      // over-long three-byte form
      "\xED\xA0\x80",      // surrogate U+D800
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // lead byte beyond the range
      "\xE2\x82",          // missing continuation byte at the end
      "\xE2\x82X",         // missing continuation byte
  };
  for (const char* text : invalid) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    std::size_t pos = 0;
    try {
      decodeUtf8(text, pos);
      ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
    }
  }
  struct Valid {
    const char* text;
    char32_t cp;
    std::size_t length;
  };
  const Valid valid[] = {{"A", U'A', 1},
                         {"\xC3\xA9", 0xE9, 2},
                         {"\xE2\x82\xAC", 0x20AC, 3},
                         {"\xEF\xBF\xBF", 0xFFFF, 3},
                         {"\xF0\x9F\x8E\xB8", 0x1F3B8, 4},
                         {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4}};
  for (const Valid& v : valid) {
    std::size_t pos = 0;
    EXPECT_EQ(decodeUtf8(v.text, pos), v.cp);
    EXPECT_EQ(pos, v.length);
    std::string back;
    appendUtf8(back, v.cp);
    EXPECT_EQ(back, v.text);
  }
}

TEST(DecodeText, KindsOfStoredText) {
  struct Case {
    std::string bytes;
    int kind;
    std::string expected;
  };
  const Case cases[] = {
      {"a%41%zz%4", kEncodingPercentEscaped, "aA%zz%4"},
      {"%C3%A9%", kEncodingPercentEscaped, "\xC3\xA9%"},
      {"%FFok", kEncodingPercentEscaped, "ok"},  // invalid UTF-8 after decoding is dropped
      {"caf\xE9 \x80", kEncodingWindows1252, "caf\xC3\xA9 \xE2\x82\xAC"},
      {"\x81", kEncodingWindows1252, "\xC2\x81"},  // undefined in 1252: the C1 control, as on Windows
      {"\x9C", kEncodingSystemAnsi, "\xC5\x93"},
      {"\x96", kEncodingLatin, "\xE2\x80\x93"},
      {"\x8E\xA5", kEncodingSystemMac, "\xC3\xA9\xE2\x80\xA2"},
      {"A+ImIDkQ.", kEncodingUtf7, "A\xE2\x89\xA2\xCE\x91."},
      {std::string("\xFF\xFE\0x", 4), kEncodingRawBytes, std::string("\xFF\xFE\0x", 4)},
      {"ok\xC3\xA9", kEncodingUtf8, "ok\xC3\xA9"},
      {"a\xFF"
       "b",
       42,
       "a\xEF\xBF\xBD"
       "b"},                                                   // invalid UTF-8 becomes U+FFFD
      {std::string("ab\0cd", 5), kEncodingWindows1252, "ab"},  // code-page text ends at its zero byte
      {"", kEncodingUtf8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << testing::PrintToString(c.bytes));
    EXPECT_EQ(decode(c.bytes, c.kind), c.expected);
  }
  EXPECT_EQ(decodeText(nullptr, 4, kEncodingUtf8), "");
}

TEST(TextConversion, Utf8AndUtf16) {
  const std::string guitar = "G\xC3\xBCitar \xF0\x9F\x8E\xB8";
  const std::u16string wide = u"G\u00FCitar \U0001F3B8";
  EXPECT_EQ(toWide(guitar), wide);
  EXPECT_EQ(toUtf8(wide), guitar);
  EXPECT_EQ(utf8ToWide(guitar), wide);
  EXPECT_EQ(toWide(""), u"");
  EXPECT_EQ(toUtf8(u""), "");
  EXPECT_EQ(toWide(static_cast<const char*>(nullptr)), u"");

  // Strict conversions refuse invalid text; the lenient ones drop it.
  EXPECT_THROW(toWide("a\xFF"
                      "b"),
               std::range_error);
  EXPECT_THROW(toUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"), std::range_error);
  EXPECT_EQ(utf8ToWide("a\xFF"
                       "b\xE2\x82"),
            u"ab");
  EXPECT_EQ(utf8ToWide(static_cast<const char*>(nullptr)), u"");

  std::string out = "keep";
  const char16_t unpaired[] = {u'x', 0xDC00, u'y', 0xD83C, 0xDFB8, 0};
  assignUtf8FromWide(out, unpaired, -1);
  EXPECT_EQ(out, "xy\xF0\x9F\x8E\xB8");
  assignUtf8FromWide(out, unpaired, 1);
  EXPECT_EQ(out, "x");
  assignUtf8FromWide(out, nullptr, 3);
  EXPECT_EQ(out, "x");  // unchanged
  assignUtf8FromWide(out, unpaired, 0);
  EXPECT_EQ(out, "x");

  out = "old";
  assignUtf8FromBytes(out,
                      "n\xFF"
                      "ew",
                      4);
  EXPECT_EQ(out, "new");
  assignUtf8FromBytes(out, "+\xFF", -1);  // appended as it is
  EXPECT_EQ(out, "new+\xFF");
  assignUtf8FromBytes(out, nullptr, 3);
  EXPECT_EQ(out, "new+\xFF");

  EXPECT_EQ(pathToGenericUtf8(std::filesystem::path("C:\\Users\\x/y")), "C:/Users/x/y");
  EXPECT_EQ(toUtf8(std::filesystem::path("/tmp/\xC3\xA9")), "/tmp/\xC3\xA9");
  EXPECT_EQ(toWidePath(std::filesystem::path("/tmp/\xC3\xA9")), u"/tmp/\u00E9");
}

TEST(TextCase, UpperAndLowerInPlace) {
  struct Case {
    std::string text;
    bool upper;
    std::string expected;
  };
  const Case cases[] = {
      {"Feedback Level", true, "FEEDBACK LEVEL"},
      {"stra\xC3\x9F"
       "e \xC3\xBF\xC3\xA9",
       true,
       "STRA\xC3\x9F"
       "E \xC5\xB8\xC3\x89"},                              // sharp s stays, ÿ -> Ÿ
      {"\xC4\xB1x", true, "IX"},                           // dotless i shrinks to one byte
      {"a\xF0\x90\x90\xA8z", true, "A\xF0\x90\x90\xA8Z"},  // beyond U+FFFF: unchanged
      {"\xC3\x80\xC3\x89 ABC", false, "\xC3\xA0\xC3\xA9 abc"},
      {"\xC4\xB0Z", false, "iz"},  // dotted capital I shrinks to one byte
      {"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    if (c.upper)
      toUpperInPlace(text);
    else
      toLowerInPlace(text);
    EXPECT_EQ(text, c.expected);
  }
  std::string part = "abcdef";
  toUpperInPlace(part, 2, 2);
  EXPECT_EQ(part, "abCDef");
  toUpperInPlace(part, 4, 100);  // cut at the end
  EXPECT_EQ(part, "abCDEF");
  std::string bad = "ok\xC0\x80";
  EXPECT_THROW(toUpperInPlace(bad), std::out_of_range);
  EXPECT_EQ(upperCaseCodePoint(U'\u03C3'), U'\u03A3');
  EXPECT_EQ(lowerCaseCodePoint(U'\u0401'), U'\u0451');
}

TEST(TextTrim, SeparatorSets) {
  struct Case {
    std::string text;
    bool lineBreaks, tabs, atStart, atEnd;
    std::string expected;
  };
  const Case cases[] = {
      {"\t  x  \t", false, false, true, true, "\t  x  \t"},  // tabs guard the spaces
      {"\t  x  \t", false, true, true, true, "x"},
      {" \r\n x \x1F\n", true, false, true, true, "x"},
      {" \r\n x \n", false, false, true, true, "\r\n x \n"},
      {"  x  ", false, false, true, false, "x  "},
      {"  x  ", false, false, false, true, "  x"},
      {"  x  ", true, true, false, false, "  x  "},
      {" \t\v\f ", true, true, true, true, ""},
      {"", true, true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::string text = c.text;
    trimSeparators(text, c.lineBreaks, c.tabs, c.atStart, c.atEnd);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(TextSplitAndFind, TokensAndSearch) {
  struct Case {
    std::ptrdiff_t start;
    bool skipEmpty;
    std::string token;
    std::ptrdiff_t result;
  };
  const Case cases[] = {
      {0, false, "a", 1}, {2, true, "b", -1}, {2, false, "", 2}, {3, false, "b", -1}, {4, false, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    std::string token = "stale";
    EXPECT_EQ(nextToken("a,,b", ",", token, c.start, c.skipEmpty), c.result);
    EXPECT_EQ(token, c.token);
  }
  std::string token;
  EXPECT_EQ(nextToken(",;x;", ",;", token, 0, true), 3);
  EXPECT_EQ(token, "x");

  EXPECT_EQ(find("abcabc", "bc", 0), 1);
  EXPECT_EQ(find("abcabc", "bc", 2), 4);
  EXPECT_EQ(find("abcabc", "x", 0), -1);

  EXPECT_EQ(findIgnoringCase("Hello W\xC3\x96RLD", "w\xC3\xB6rld", 0), 6);
  EXPECT_EQ(findIgnoringCase("\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", 2), 6);
  EXPECT_EQ(findIgnoringCase("abc", "ABC", 1), -1);
  EXPECT_EQ(findIgnoringCase("abc", "", 1), 1);
  EXPECT_THROW(findIgnoringCase("ab\xFF", "b", 0), std::out_of_range);
  EXPECT_THROW(findIgnoringCase("abc", "\xC0\x80", 0), std::out_of_range);
}

TEST(TextCompare, CompareLookupAndAscii) {
  EXPECT_LT(compareText("abc", "ABD", false), 0);
  EXPECT_EQ(compareText("abc", "ABC", false), 0);
  EXPECT_EQ(compareText("b", "a", true), 1);
  EXPECT_EQ(compareText("a", "b", true), -1);
  EXPECT_EQ(compareText("\xE9", "a", true), 1);  // bytes compare unsigned
  EXPECT_EQ(compareText("same", "same", true), 0);
  EXPECT_EQ(compareText(nullptr, "", true), 0);

  const std::map<std::string, std::string> table{{"Save", "Speichern"}};
  EXPECT_EQ(lookupOrSelf(table, "Save"), "Speichern");
  EXPECT_EQ(lookupOrSelf(table, "Load"), "Load");

  EXPECT_EQ(asciiOrEmpty("plain text"), "plain text");
  EXPECT_EQ(asciiOrEmpty("h\xC3\xA9llo"), "");
  EXPECT_EQ(asciiOrEmpty(std::string("a\0b", 3)), "");
  EXPECT_EQ(asciiOrEmpty("abc", 2), "ab");
  EXPECT_FALSE(isNonEmptyAscii(""));
  EXPECT_TRUE(isNonEmptyAscii("x"));
  EXPECT_FALSE(isNonEmptyAscii("\x7F\x80"));
}

TEST(TextParse, NumbersFromAsciiText) {
  struct Case {
    std::string text;
    std::size_t start;
    bool hex;
    bool success;
    std::uint32_t value;
    std::ptrdiff_t position;
  };
  const Case cases[] = {
      {"  42xyz", 0, false, true, 42, 4},     {"ff", 0, true, true, 255, 2},
      {"abc123", 3, false, true, 123, 6},     {"4294967295", 0, false, true, 4294967295u, 10},
      {"4294967296", 0, false, false, 0, -1},                                          // overflow
      {"-1", 0, false, false, 0, -1},                                                  // no wrap-around
      {"x", 0, false, false, 0, -1},          {"12\xC3\xA9", 0, false, false, 0, -1},  // not ASCII
      {"12", 5, false, false, 0, -1},                                                  // start beyond the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const auto result = parseUnsigned(c.text, c.start, c.hex);
    EXPECT_EQ(result.success, c.success);
    EXPECT_EQ(result.position, c.position);
    if (c.success) {
      EXPECT_EQ(result.value, c.value);
    }
    std::uint32_t value = 7;
    EXPECT_EQ(parseUnsigned(c.text, c.start, c.hex, value), c.position);
    EXPECT_EQ(value, c.success ? c.value : 7u);
  }
  float f = 0;
  EXPECT_EQ(parseFloat("1.5 dB", 0, f), 3);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(parseFloat("-0.25", 0, f), 5);
  EXPECT_EQ(f, -0.25f);
  EXPECT_EQ(parseFloat("dB", 0, f), -1);
  EXPECT_EQ(f, -0.25f);
}
