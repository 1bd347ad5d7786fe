#include "platform/string_match.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace VL::GP;

TEST(StringMatch, CommonPrefixLength) {
  struct Case {
    std::string text;
    std::size_t start;
    std::string other;
    bool exactCase;
    std::size_t expected;
  };
  const Case cases[] = {
      {"SOFTWARE\\Velorine\\", 0, "Software\\", false, 9},
      {"SOFTWARE\\Velorine\\", 0, "Software\\", true, 1},
      {"Software\\x", 0, "Software\\", true, 9},
      {"abc", 3, "abc", false, 0},                              // start at the end
      {"abc", 7, "abc", false, 0},                              // start beyond the end
      {"xxABC", 2, "abcd", false, 3},                           // from an offset, other longer
      {"\xC3\xA9t\xC3\xA9", 0, "\xC3\x89T\xC3\x89", false, 5},  // bytes of the text, not code points
      {"\xC3\xA9t\xC3\xA9", 0, "\xC3\x89T\xC3\x89", true, 0},
      {"\xF0\x90\x90\xA8", 0, "\xF0\x90\x90\x80", false, 0},  // above U+FFFF: compared as is
      {"", 0, "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " @" << c.start << " vs " << c.other);
    EXPECT_EQ(utf8MatchLength(c.text, c.start, c.other, c.exactCase), c.expected);
  }
  try {
    utf8MatchLength("\xC0\x80", 0, "a", false);
    ADD_FAILURE() << "accepted";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
  }
  EXPECT_THROW(utf8MatchLength("a", 0, "\x80", true), std::out_of_range);
}

TEST(StringMatch, ReplaceAllNeverRescansReplacements) {
  struct Case {
    std::string text, search, replacement, expected;
  };
  const Case cases[] = {
      {"aaaa", "aa", "a", "aa"},
      {"aa", "a", "aa", "aaaa"},
      {"xaxbx", "x", "", "ab"},
      {"abc", "", "X", "abc"},
      {"a.b.c", ".", "\\.", "a\\.b\\.c"},
      {"", "a", "b", ""},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e", "ete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.search + " -> " + c.replacement);
    std::string text = c.text;
    replaceAll(text, c.search, c.replacement);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(StringMatch, WideToUtf8Forms) {
  const char16_t text[] = {u'A', 0x00E9, 0xD83C, 0xDFB8, 0xDC00, u'z', 0, u'q'};
  std::string target = "old";
  EXPECT_EQ(assignFromWide(target, std::u16string_view(text, 6)), "A\xC3\xA9\xF0\x9F\x8E\xB8z");
  EXPECT_EQ(assignFromWide(target, u""), "");
  EXPECT_EQ(narrowFromWide(text), "A\xC3\xA9\xF0\x9F\x8E\xB8z");  // ends at the NUL unit
  EXPECT_EQ(narrowFromWide(nullptr), "");
  EXPECT_EQ(narrowFromWideN(text, 8), std::string("A\xC3\xA9\xF0\x9F\x8E\xB8z\0q", 10));
  EXPECT_EQ(narrowFromWideN(text, 3), "A\xC3\xA9");  // a high surrogate cut off is dropped
  EXPECT_EQ(wideRangeToUtf8(text, 2), "A\xC3\xA9");
}
