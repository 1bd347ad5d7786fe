#include "platform/string_match.h"

#include "platform/text.h"

namespace VL::GP {

std::size_t utf8MatchLength(std::string_view text, std::size_t start, std::string_view other, bool exactCase) {
  std::size_t pos = start;
  std::size_t otherPos = 0;
  while (pos < text.size() && otherPos < other.size()) {
    std::size_t next = pos;
    char32_t a = decodeUtf8(text, next);
    char32_t b = decodeUtf8(other, otherPos);
    if (!exactCase) {
      a = upperCaseCodePoint(a);
      b = upperCaseCodePoint(b);
    }
    if (a != b) break;
    pos = next;
  }
  return pos > start ? pos - start : 0;
}

void replaceAll(std::string& text, std::string_view search, std::string_view replacement) {
  if (search.empty()) return;
  std::size_t at = text.find(search);
  while (at != std::string::npos) {
    text.replace(at, search.size(), replacement);
    at = text.find(search, at + replacement.size());
  }
}

std::string& assignFromWide(std::string& target, std::u16string_view wide) {
  target.clear();
  if (!wide.empty()) assignUtf8FromWide(target, wide.data(), static_cast<std::ptrdiff_t>(wide.size()));
  return target;
}

std::string narrowFromWide(const char16_t* wide) {
  std::string out;
  if (wide != nullptr) assignFromWide(out, std::u16string_view(wide));
  return out;
}

std::string narrowFromWideN(const char16_t* wide, std::size_t length) {
  std::string out;
  if (wide != nullptr) assignFromWide(out, std::u16string_view(wide, length));
  return out;
}

}  // namespace VL::GP
