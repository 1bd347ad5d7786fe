#pragma once

// Conversion between UTF-8 and UTF-16 for stored text (wide strings in
// binary streams, UTF-16 paths). Invalid input is dropped unit by unit: an
// unpaired surrogate or a broken UTF-8 sequence disappears, and the valid
// text around it is kept. Never fails, never throws except for allocation.

#include <cstddef>
#include <string>
#include <string_view>

namespace VL::GP {

// Appends the UTF-16 form of UTF-8 text to out.
void appendUtf8AsUtf16(std::string_view utf8, std::u16string& out);
// Appends the UTF-8 form of count UTF-16 units to out.
void appendUtf16AsUtf8(const char16_t* units, std::size_t count, std::string& out);

inline std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    appendUtf8AsUtf16(utf8, out);
    return out;
}

inline std::string utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    appendUtf16AsUtf8(utf16.data(), utf16.size(), out);
    return out;
}

} // namespace VL::GP
