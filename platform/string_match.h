#pragma once

// String matching and replacement on UTF-8 text, and the conversions of
// UTF-16 text from the system into UTF-8 strings.

#include <cstddef>
#include <string>
#include <string_view>

namespace VL::GP {

// The number of bytes of `text`, from `start`, that match the beginning of
// `other` code point by code point (upper-cased on both sides unless
// `exactCase`). Invalid UTF-8 in either text raises std::out_of_range
// ("Invalid UTF-8 sequence encountered while trying to encode UTF-32
// character"). A start at or after the end gives 0.
std::size_t utf8MatchLength(std::string_view text, std::size_t start, std::string_view other, bool exactCase);

// Replaces every occurrence of `search` by `replacement`, searching on
// behind each inserted replacement (replacements are never searched
// again). An empty `search` changes nothing.
void replaceAll(std::string& text, std::string_view search, std::string_view replacement);

// UTF-16 to well-formed UTF-8; unpaired surrogates are dropped.
std::string& assignFromWide(std::string& target, std::u16string_view wide);
// Up to the first NUL unit; a null pointer gives "".
std::string narrowFromWide(const char16_t* wide);
// Exactly `length` units (no terminator needed).
std::string narrowFromWideN(const char16_t* wide, std::size_t length);
inline std::string wideRangeToUtf8(const char16_t* wide, std::size_t length) { return narrowFromWideN(wide, length); }

}  // namespace VL::GP
