#include "platform/text_abbreviator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

using VL::GP::TextAbbreviator;
namespace DETAIL = VL::GP::DETAIL;

namespace {

// The character measure the rack's undo naming uses.
std::string abbreviate(int mode, const std::string& marker, const std::string& text, int width) {
  return TextAbbreviator(mode, marker)
      .abbreviate(text, width, TextAbbreviator::codePointCount, TextAbbreviator::codePointPrefix);
}

const std::string kPath = "C:\\Users\\Someone\\Music\\Live\\song.wav";  // 36 characters

}  // namespace

TEST(TextAbbreviator, CasesByMode) {
  struct Case {
    int mode;
    const char* marker;
    std::string text;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      // ElideEnd
      {1, "...", "abcdefghijklmnopqr", 18, "abcdefghijklmnopqr"},
      {1, "...", "abcdefghijklmnopqrs", 18, "abcdefghijklmno..."},
      {1, "...",
       "\xC3\x84mplit\xC3\xBC"
       "de und Pegel 12345",
       18,
       "\xC3\x84mplit\xC3\xBC"
       "de und P..."},
      {1, "...", "abcdef", 2, "ab"},  // the marker does not fit at all
      {1, "", "abcdefgh", 5, "abcde"},
      // ElideStart
      {2, "...", "abcdefghijklmnop", 10, "...jklmnop"},
      {2, "...", "abcdefghijklmnop", 2, "op"},
      // ElidePath
      {3, "...", kPath, 20, "C:\\...\\song.wav"},
      {3, "...", kPath, 30, "C:\\...\\Live\\song.wav"},
      {3, "...", kPath, 40, kPath},
      {3, "...", "C:\\averyveryverylongfilename.wav", 20, "...ylongfilename.wav"},  // one separator: as mode 2
      {3, "...", "C:\\Users\\Someone\\Music\\Live\\", 20, "C:\\...\\Live\\"},       // trailing separator
      {3, "...", "/home/someone/Music/Live/song.wav", 20, "/.../song.wav"},
      {3, "...", "/home/someone/Music/Live/song.wav", 30, "/home/.../Live/song.wav"},  // right, then left
      // Compact
      {5, "...", "Feedback Level", 6, "FdbckL"},
      {5, "...", "Feedback Level", 13, "FeedbackLevel"},
      {5, "...", "Feedback Level", 12, "FedbackLevel"},
      {5, "...", "Queue Time", 7, "QTime"},
      {5, "...", "Feedback Level", 0, ""},
      // CamelCase
      {6, "...", "Delay Time (left)", 13, "DelayTimeLeft"},
      {6, "...", "Delay Time (left)", 8, "DlyTmLft"},
      {6, "...", "Delay Time (left)", 6, "DlTmLf"},
      {6, "...", "Delay Time (left)", 4, "DlTm"},
      {6, "...", "Band 10 Gain", 8, "Bnd10Gn"},
      {6, "...", "Delay Time", -3, ""},
      // ElideMiddle
      {8, "...", "abcdefghijklmnopqrst", 10, "abc...qrst"},
      {8, "...", "abcdefghijklmnopqrst", 11, "abcd...qrst"},
      {8, "...", "abcdefghijklmnopqrst", 2, "ab"},  // marker too wide: as mode 1
      {8, "", "abcdefghijklmnopqrst", 4, "abst"},
      // ElideMiddleBalanced
      {9, "...", "abcdefghijklmnopqrst", 10, "abc...qrst"},
      {9, "...", "abcdefghij", 4, ".hij"},  // the marker shrinks when little is left
      {9, "...", "abcdefghij", 0, ""},
      // Any mode fits: unchanged; unknown modes: unchanged; empty: empty
      {5, "...", "Gain", 10, "Gain"},
      {0, "...", "abcdefghijklmnop", 3, "abcdefghijklmnop"},
      {10, "...", "abcdefghijklmnop", 3, "abcdefghijklmnop"},
      {1, "...", "", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " width " << c.width << " " << c.text);
    EXPECT_EQ(abbreviate(c.mode, c.marker, c.text, c.width), c.expected);
  }
}

TEST(TextAbbreviator, ReplacementsBeforeCamelCase) {
  TextAbbreviator abbreviator(TextAbbreviator::CamelCaseWithReplacements, "...");
  abbreviator.replacements()["feedback"] = "Fb";
  const auto run = [&](const std::string& text, int width) {
    return abbreviator.abbreviate(text, width, TextAbbreviator::codePointCount, TextAbbreviator::codePointPrefix);
  };
  EXPECT_EQ(run("FEEDBACK Level", 8), "Fb Level");  // found ignoring case
  EXPECT_EQ(run("Feedback Level", 5), "FbLvl");     // then camel case
  EXPECT_EQ(run("Feedback Feedback", 5), "Fb Fb");  // every occurrence
}

TEST(TextAbbreviator, BalancedModeNeverLeavesSpaceNextToMarker) {
  const std::string texts[] = {"ab cd ef gh ij kl", "Delay Time Left Right", "a b c d e f g h i j k"};
  for (const std::string& text : texts) {
    for (int width = 0; width <= static_cast<int>(text.size()); ++width) {
      SCOPED_TRACE(testing::Message() << text << " width " << width);
      const std::string result = abbreviate(9, "...", text, width);
      EXPECT_LE(TextAbbreviator::codePointCount(result.c_str()), width);
      const std::size_t marker = result.find('.');
      if (marker != std::string::npos) {
        if (marker > 0) {
          EXPECT_NE(result[marker - 1], ' ');
        }
        const std::size_t after = result.find_first_not_of('.', marker);
        if (after != std::string::npos) {
          EXPECT_NE(result[after], ' ');
        }
      }
    }
  }
}

TEST(TextAbbreviator, ErrorsForInvalidTextAndMissingFunctions) {
  const std::string invalid =
      "abc\xFF"
      "defghijklmnopqrstuvwxyz";
  for (int mode : {1, 2, 8, 9}) {
    SCOPED_TRACE(mode);
    try {
      abbreviate(mode, "...", invalid, 5);
      ADD_FAILURE() << "accepted";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
    }
  }
  EXPECT_THROW(abbreviate(1, "\xC0\x80", "abcdefghijkl", 5), std::out_of_range);  // invalid marker
  TextAbbreviator abbreviator(TextAbbreviator::ElideEnd, "...");
  EXPECT_THROW(abbreviator.abbreviate("abcdef", 3, nullptr, TextAbbreviator::codePointPrefix), std::bad_function_call);
  EXPECT_THROW(abbreviator.abbreviate("abcdef", 3, TextAbbreviator::codePointCount, nullptr), std::bad_function_call);
  EXPECT_EQ(abbreviator.abbreviate("", 3, nullptr, nullptr), "");

  // A fitting-prefix function answering beyond the text is kept inside it.
  EXPECT_EQ(abbreviator.abbreviate("abcdef", 4, TextAbbreviator::codePointCount, [](const char*, int) { return 1000; }),
            "a...");
}

TEST(TextAbbreviator, CharacterMeasure) {
  EXPECT_EQ(TextAbbreviator::codePointCount("a\xC3\xA9\xF0\x9F\x8E\xB8"), 3);
  EXPECT_EQ(TextAbbreviator::codePointCount(""), 0);
  EXPECT_EQ(TextAbbreviator::codePointPrefix("a\xC3\xA9\xF0\x9F\x8E\xB8z", 3), 7);
  EXPECT_EQ(TextAbbreviator::codePointPrefix("ab", 5), 2);  // stops at the terminating zero
  EXPECT_EQ(TextAbbreviator::codePointPrefix("ab", -1), 0);
}

TEST(TextAbbreviator, FolderNames) {
  const DETAIL::FolderNameTable table =
      DETAIL::buildFolderNameTable({"/opt/share", "/home/someone", "/home/someone/Documents", "/home/someone/Music/",
                                    "/home/someone/Pictures", "nofolder"});
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(table.begin()->first, "/home/someone/Documents");  // longest first
  EXPECT_EQ(table.at("/home/someone/Music"), "[Music]");

  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"/home/someone/Music/Live/song.wav", "[Music]/Live/song.wav"},
      {"/home/someone/Apps/tool",
       "[someone]/Apps/tool"},  // a longer path sorting after the text does not stop the walk
      {"/home/someone", "[someone]"},
      {"/home/someoneelse/x", "/home/someoneelse/x"},  // whole folder names only
      {"relative/path", "relative/path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DETAIL::replaceKnownFolder(table, c.text), c.expected);
  }
}

// Mode 4 reads the user's folders once per process; this test points them
// at fixed places before the first use.
TEST(TextAbbreviator, PathWithFolderNamesUsesUserFolders) {
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CONFIG_HOME", "/nonexistent-ampora-config", 1);
  setenv("XDG_MUSIC_DIR", "/home/someone/Music", 1);
  setenv("XDG_DOCUMENTS_DIR", "/home/someone/Documents", 1);
  setenv("XDG_PICTURES_DIR", "/home/someone/Pictures", 1);
  // Fits after the replacement: the short form alone.
  EXPECT_EQ(abbreviate(4, "...", "/home/someone/Music/Live/song.wav", 40), "[Music]/Live/song.wav");
  // Too wide even then: the folders in the middle go.
  EXPECT_EQ(abbreviate(4, "...", "/home/someone/Music/Live/Takes/Best/song.wav", 20), "[Music]/.../song.wav");
}
