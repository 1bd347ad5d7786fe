#pragma once

// Text services of the platform library.
//
// Text is UTF-8 std::string inside the system. Wide text (UTF-16) is
// std::u16string wherever it is stored, hashed or crosses into a format
// that was defined with UTF-16; Linux's 32-bit wchar_t is never used for it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <locale>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace VL::GP {

using WideString = std::u16string;

// ---------------------------------------------------------------------------
// UTF-8 code points

// Message of the std::out_of_range raised for invalid UTF-8 by the checking
// operations (case mapping, case-insensitive search, prefix matching, text
// abbreviation).
extern const char* const kInvalidUtf8Message;

// Decodes the code point at `pos` and moves `pos` behind it. A continuation
// byte as lead byte, a missing continuation byte, an over-long form, a
// surrogate or a value above U+10FFFF raises std::out_of_range with
// kInvalidUtf8Message. `pos` must be below text.size().
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

// As decodeUtf8 without raising: on an invalid sequence returns false and
// moves `pos` past the longest invalid prefix (at least one byte).
bool tryDecodeUtf8(std::string_view text, std::size_t& pos, char32_t& codePoint);

// Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogate).
void appendUtf8(std::string& out, char32_t codePoint);
// Bytes of the UTF-8 form of a code point.
std::size_t utf8Length(char32_t codePoint);
// Appends the UTF-16 form of a code point.
void appendUtf16(std::u16string& out, char32_t codePoint);

// Upper and lower case of single code points, the Unicode simple mapping.
// Code points from U+10000 up are returned as they are.
char32_t upperCaseCodePoint(char32_t codePoint);
char32_t lowerCaseCodePoint(char32_t codePoint);

// ---------------------------------------------------------------------------
// Decoding and conversion

// Encoding kinds of decodeText.
enum TextEncodingKind : std::int32_t {
  kEncodingWindows1252 = 0,
  kEncodingSystemAnsi = 1,  // Linux has no ANSI code page: Windows-1252
  kEncodingSystemMac = 2,   // Mac OS Roman
  kEncodingLatin = 3,       // decoded as Windows-1252
  kEncodingPercentEscaped = 4,
  kEncodingUtf7 = 5,
  kEncodingRawBytes = 6,
  kEncodingUtf8 = 7,  // and every other value
};

// Decodes stored text of the given kind to UTF-8.
// - 6: the bytes unchanged.
// - 4: "%" and two hexadecimal digits become that byte; other "%" stay;
//   invalid UTF-8 in the result is dropped.
// - 0, 1, 3 Windows-1252, 2 Mac OS Roman, 5 UTF-7, others UTF-8: converted
//   up to the first zero byte or `length`, whichever comes first; bytes the
//   code page does not define become U+FFFD (in Windows-1252 the five
//   undefined bytes become the C1 control of the same value, as Windows
//   decodes them).
std::string decodeText(const char* bytes, std::size_t length, std::int32_t kind);

// Replaces `out` with the bytes, dropping invalid UTF-8 sequences. A null
// pointer or a length of 0 leaves `out` unchanged; a length of -1 appends
// the bytes up to the zero byte as they are, without validation.
void assignUtf8FromBytes(std::string& out, const char* bytes, std::ptrdiff_t length);

// Replaces `out` with the UTF-8 form of the UTF-16 units, dropping unpaired
// surrogates. A count of -1 reads up to the zero unit; a null pointer or a
// count of 0 leaves `out` unchanged.
void assignUtf8FromWide(std::string& out, const char16_t* units, std::ptrdiff_t count);

// UTF-8 to UTF-16, dropping invalid sequences. A null text gives "".
std::u16string utf8ToWide(std::string_view text);
std::u16string utf8ToWide(const char* text);

// Strict conversions between UTF-8 and UTF-16 (the code-conversion facet's
// rules): invalid input raises std::range_error. Empty gives empty.
std::u16string toWide(std::string_view text);
std::u16string toWide(const char* text);
std::string toUtf8(std::u16string_view text);
std::string toUtf8(const char16_t* text);

// Paths are native UTF-8 here; these give their text in either form. They
// take exactly a std::filesystem::path, so that string arguments never
// convert to a path by accident.
template <class Path, std::enable_if_t<std::is_same_v<Path, std::filesystem::path>, int> = 0>
std::string toUtf8(const Path& path) {
  return path.string();
}
std::string toUtf8Path(const std::filesystem::path& path);
std::u16string toWidePath(const std::filesystem::path& path);

// The path's text with every backslash turned into a slash.
std::string pathToGenericUtf8(const std::filesystem::path& path);

// The process-wide locale used for UTF-8/UTF-16 conversion: the classic
// locale, whose codecvt<char16_t, char, mbstate_t> converts UTF-16 and
// UTF-8 (code points up to U+10FFFF, no byte-order mark).
const std::locale& codeConversionFacet();

// ---------------------------------------------------------------------------
// Case

// Map every code point of UTF-8 text (or of the `count` bytes from
// `offset`, cut at the end) through upperCaseCodePoint / lowerCaseCodePoint.
// Invalid UTF-8 raises std::out_of_range (kInvalidUtf8Message).
void toLowerInPlace(std::string& text);
void toUpperInPlace(std::string& text);
void toUpperInPlace(std::string& text, std::size_t offset, std::size_t count);

// ---------------------------------------------------------------------------
// Trimming, splitting, finding

// Removes leading (atStart) and trailing (atEnd) separators: the space,
// plus LF FF CR 0x1C-0x1F with `lineBreaks`, plus TAB VT with `tabs`.
void trimSeparators(std::string& text, bool lineBreaks, bool tabs, bool atStart, bool atEnd);

// Next token from `start`, ending at any byte of `delimiters`. Returns the
// delimiter's position, or -1 when the token runs to the end or `start` is
// at or after the end. A delimiter at `start` gives an empty token, or with
// `skipEmpty` moves on to the next position.
std::ptrdiff_t nextToken(std::string_view text, std::string_view delimiters, std::string& token, std::ptrdiff_t start,
                         bool skipEmpty);

// First occurrence of `sub` at or after `start`, or -1.
std::ptrdiff_t find(std::string_view text, std::string_view sub, std::size_t start);

// As find, comparing code points after upper-casing both sides. Invalid
// UTF-8 in either text raises std::out_of_range (kInvalidUtf8Message).
std::ptrdiff_t findIgnoringCase(std::string_view text, std::string_view sub, std::size_t start);

// ---------------------------------------------------------------------------
// Comparing and translating

// Case-sensitive: bytes compared as unsigned values, result -1, 0 or 1.
// Otherwise the difference of the first pair of C-locale upper-case bytes
// that differs, 0 when equal. A null text counts as "".
int compareText(const char* a, const char* b, bool caseSensitive);

// The mapped value when `key` is in the map, else `key` itself.
std::string lookupOrSelf(const std::map<std::string, std::string>& map, const std::string& key);

// ---------------------------------------------------------------------------
// ASCII-only texts

// A copy of the bytes, or "" as soon as one byte is 0 or 0x80 and above.
std::string asciiOrEmpty(std::string_view text);
std::string asciiOrEmpty(const char* bytes, std::size_t length);
std::string asciiOrEmpty(const char* text);
// True when the text is not empty and every byte is 1 to 127.
bool isNonEmptyAscii(std::string_view text);

// The value of a hexadecimal digit (either case), -1 for any other byte.
int hexDigitValue(char c);
// Equal byte for byte after mapping A-Z to a-z (other bytes as they are).
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
// A copy with A-Z mapped to a-z; other bytes stay.
std::string asciiLowerCase(std::string_view text);
// A decimal number made of digits only (no sign, no space); false for an
// empty text, any other byte or a value above 2^64 - 1.
bool parseDecimal(std::string_view text, std::uint64_t& value);

template <class T>
struct ParseResult {
  T value{};
  bool success = false;
  // Where parsing stopped: the text's length when it reached the end, else
  // the position behind the number; -1 on failure.
  std::ptrdiff_t position = -1;
};

// An unsigned 32-bit number (decimal or hexadecimal) from `start`, parsed
// by a standard input stream over the ASCII-only copy of the text (leading
// white space skipped). A minus sign, overflow or non-ASCII text fail.
ParseResult<std::uint32_t> parseUnsigned(std::string_view text, std::size_t start, bool hexadecimal);
ParseResult<float> parseFloat(std::string_view text, std::size_t start);
// Short forms: the position (or -1); `value` is stored only on success.
std::ptrdiff_t parseUnsigned(std::string_view text, std::size_t start, bool hexadecimal, std::uint32_t& value);
std::ptrdiff_t parseFloat(std::string_view text, std::size_t start, float& value);

}  // namespace VL::GP
