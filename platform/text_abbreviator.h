#pragma once

// Shortening UTF-8 text until it fits a width.
//
// The abbreviator does not know how text is drawn: every call takes a
// function that measures a (zero-terminated) text and a function that tells
// how many bytes at the start of a text fit into a width (ending on a
// character boundary). So one abbreviator serves character counts, pixel
// widths or any other measure.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace VL::GP {

class TextAbbreviator {
 public:
  enum Mode : std::int32_t {
    ElideEnd = 1,                   // keep the start, marker at the end
    ElideStart = 2,                 // marker at the start, keep the end
    ElidePath = 3,                  // keep the first folder and the last component of a path
    ElidePathWithFolderNames = 4,   // as 3, after replacing a known folder at the start by [Name]
    Compact = 5,                    // drop spaces, punctuation, doubled letters, letter pairs, vowels
    CamelCase = 6,                  // join the words in camel case, then shorten each word
    CamelCaseWithReplacements = 7,  // replace words from the table, then as 6
    ElideMiddle = 8,                // start and end stay, marker in the middle
    ElideMiddleBalanced = 9,        // as 8, balancing both ends and shrinking the marker
  };

  using MeasureFunction = std::function<int(const char* text)>;
  using FittingPrefixFunction = std::function<int(const char* text, int width)>;

  // Any mode outside 1 to 9 returns texts unchanged. The marker ("...") is
  // put where text was cut; it may be empty.
  TextAbbreviator(std::int32_t mode, std::string marker);

  // The text shortened to fit `width`. An empty text gives ""; a text that
  // fits comes back unchanged (mode 4 still replaces a known folder at its
  // start). Invalid UTF-8 in the text or the marker raises std::out_of_range
  // ("Invalid UTF-8 sequence encountered while trying to encode UTF-32
  // character"); an empty function raises std::bad_function_call.
  std::string abbreviate(const std::string& text, int width, const MeasureFunction& measure,
                         const FittingPrefixFunction& fittingPrefix) const;

  // Words and their short forms, used by mode 7 (in key order). Nothing in
  // the system fills it.
  std::map<std::string, std::string>& replacements() { return replacements_; }
  const std::map<std::string, std::string>& replacements() const { return replacements_; }

  std::int32_t mode() const { return mode_; }
  const std::string& marker() const { return marker_; }

  // The character measure: code points before the terminating zero.
  static int codePointCount(const char* text);
  // Bytes of the first `count` code points, stopping at the terminating zero.
  static int codePointPrefix(const char* text, int count);

 private:
  std::int32_t mode_;
  std::string marker_;
  std::map<std::string, std::string> replacements_;
};

// Shortens a text to at most `width` code points with the marker "..." at
// the end (a longer text keeps its first width - 3 code points). Invalid
// UTF-8 raises std::out_of_range.
std::string elideText(const std::string& text, int width);

namespace DETAIL {

// Folder paths and their short names, longest path first (equal lengths in
// byte order).
struct LongestFirst {
  bool operator()(const std::string& a, const std::string& b) const {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  }
};
using FolderNameTable = std::map<std::string, std::string, LongestFirst>;

// Builds the table of mode 4 from folder paths in order: each path without
// one trailing separator, when it still holds a separator, maps to "[" +
// its last component + "]"; a later folder with the same path replaces the
// earlier one.
FolderNameTable buildFolderNameTable(const std::vector<std::string>& folders);

// The process-wide table, built on first use from the common program files
// folder, the home folder, the documents, music and pictures folders.
const FolderNameTable& folderNameTable();

// The text with the longest table path that it starts with replaced by
// that path's short name; unchanged when none matches.
std::string replaceKnownFolder(const FolderNameTable& table, const std::string& text);

}  // namespace DETAIL

}  // namespace VL::GP
