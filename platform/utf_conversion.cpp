#include "platform/utf_conversion.h"

#include <cstdint>

namespace VL::GP {

namespace {

bool isTrail(unsigned char c) { return (c & 0xC0u) == 0x80u; }

void putUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

void appendUtf8AsUtf16(std::string_view utf8, std::u16string& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    out.reserve(out.size() + n);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        // Length of the sequence and the allowed range of its second byte
        // (this rules out overlong forms, surrogates and values above
        // U+10FFFF).
        int trail = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            ++i; // not a lead byte: drop it
            continue;
        }
        if (i + static_cast<std::size_t>(trail) >= n) {
            // Sequence runs past the end: drop the lead byte; the trail bytes
            // that follow are dropped one by one.
            ++i;
            continue;
        }
        bool ok = p[i + 1] >= lo && p[i + 1] <= hi;
        for (int k = 2; ok && k <= trail; ++k) ok = isTrail(p[i + static_cast<std::size_t>(k)]);
        if (!ok) {
            ++i;
            continue;
        }
        char32_t cp = lead & (0x3Fu >> trail);
        for (int k = 1; k <= trail; ++k) cp = (cp << 6) | (p[i + static_cast<std::size_t>(k)] & 0x3Fu);
        i += static_cast<std::size_t>(trail) + 1;
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
    }
}

void appendUtf16AsUtf8(const char16_t* units, std::size_t count, std::string& out)
{
    out.reserve(out.size() + count);
    std::size_t i = 0;
    while (i < count) {
        const char16_t u = units[i];
        if (u < 0xD800 || u > 0xDFFF) {
            putUtf8(u, out);
            ++i;
        } else if (u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            putUtf8(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
            i += 2;
        } else {
            ++i; // unpaired surrogate: drop it, keep what follows
        }
    }
}

} // namespace VL::GP
