#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <locale.h>
#include <sstream>
#include <vector>
#include <stdexcept>
#include <wctype.h>

namespace VL::GP {

const char* const kInvalidUtf8Message = "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character";

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

inline bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes at `pos`; on success stores the code point and returns the
// sequence length; on failure returns 0 and stores in `invalidLength` the
// length of the longest prefix that could have started a valid sequence.
std::size_t decodeAt(std::string_view text, std::size_t pos, char32_t& codePoint, std::size_t& invalidLength) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const std::size_t left = text.size() - pos;
  const unsigned char lead = byte(0);
  invalidLength = 1;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0)
      low = 0xA0;  // over-long
    else if (lead == 0xED)
      high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0)
      low = 0x90;  // over-long
    else if (lead == 0xF4)
      high = 0x8F;  // above U+10FFFF
  } else {
    return 0;  // continuation byte, C0/C1 (over-long) or F5..FF
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= left) return 0;
    const unsigned char b = byte(i);
    if (i == 1 ? (b < low || b > high) : !isContinuation(b)) return 0;
    value = (value << 6) | (b & 0x3F);
    invalidLength = i + 1;
  }
  codePoint = value;
  return length;
}

[[noreturn]] void throwInvalidUtf8() { throw std::out_of_range(kInvalidUtf8Message); }

// Decodes UTF-16 at `i`; returns false for an unpaired surrogate (one unit).
bool decodeUtf16At(std::u16string_view text, std::size_t& i, char32_t& codePoint) {
  const char16_t unit = text[i++];
  if (unit < 0xD800 || unit > 0xDFFF) {
    codePoint = unit;
    return true;
  }
  if (unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i] - 0xDC00);
    ++i;
    return true;
  }
  return false;
}

// Converts `in` sequence by sequence: `step(in, pos, out)` decodes the
// sequence at `pos`, moves `pos` past it (an invalid one too) and adds the
// valid ones to `out`; at an invalid one (step answers false)
// `onInvalid(out)` adds nothing, adds a replacement or throws.
template <class Out, class In, class Step, class OnInvalid>
Out convertText(In in, Step step, OnInvalid onInvalid) {
  Out out;
  out.reserve(in.size());
  std::size_t pos = 0;
  while (pos < in.size())
    if (!step(in, pos, out)) onInvalid(out);
  return out;
}

template <class OnInvalid>
std::string utf16ToUtf8(std::u16string_view units, OnInvalid onInvalid) {
  return convertText<std::string>(
      units,
      [](std::u16string_view in, std::size_t& pos, std::string& out) {
        char32_t cp;
        if (!decodeUtf16At(in, pos, cp)) return false;
        appendUtf8(out, cp);
        return true;
      },
      onInvalid);
}

template <class OnInvalid>
std::u16string utf8ToUtf16(std::string_view text, OnInvalid onInvalid) {
  return convertText<std::u16string>(
      text,
      [](std::string_view in, std::size_t& pos, std::u16string& out) {
        char32_t cp;
        if (!tryDecodeUtf8(in, pos, cp)) return false;
        appendUtf16(out, cp);
        return true;
      },
      onInvalid);
}

// UTF-8 to UTF-8: valid sequences are copied as they stand.
template <class OnInvalid>
std::string cleanUtf8(std::string_view bytes, OnInvalid onInvalid) {
  return convertText<std::string>(
      bytes,
      [](std::string_view in, std::size_t& pos, std::string& out) {
        const std::size_t start = pos;
        char32_t cp;
        if (!tryDecodeUtf8(in, pos, cp)) return false;
        out.append(in.data() + start, pos - start);
        return true;
      },
      onInvalid);
}

template <class Text>
void skipInvalid(Text&) {}

std::string utf16ToUtf8Lenient(std::u16string_view units) { return utf16ToUtf8(units, skipInvalid<std::string>); }

std::string dropInvalidUtf8(std::string_view bytes) { return cleanUtf8(bytes, skipInvalid<std::string>); }

// UTF-8 with every invalid sequence replaced by U+FFFD.
std::string replaceInvalidUtf8(std::string_view bytes) {
  return cleanUtf8(bytes, [](std::string& out) { appendUtf8(out, kReplacementCharacter); });
}

// Converts single-code-page (or UTF-7) bytes to UTF-8 with iconv. Bytes
// the code page does not define become U+FFFD, or with `undefinedAsC1` the
// code point of the same value (0x80-0x9F in Windows-1252).
std::string convertWithIconv(const char* codePage, std::string_view bytes, bool undefinedAsC1) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter installed: keep ASCII, replace everything else.
    for (unsigned char b : bytes) appendUtf8(out, b < 0x80 ? b : kReplacementCharacter);
    return out;
  }
  char buffer[1024];
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (result != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    if (error == EILSEQ) {
      const unsigned char b = static_cast<unsigned char>(*in);
      appendUtf8(out, undefinedAsC1 && b >= 0x80 && b <= 0x9F ? char32_t{b} : kReplacementCharacter);
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
      continue;
    }
    // EINVAL: an incomplete sequence at the end of the input.
    appendUtf8(out, kReplacementCharacter);
    break;
  }
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
  iconv_close(cd);
  return out;
}

locale_t caseLocale() {
  // Case mapping follows Unicode, never the user's locale settings.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

template <class Map>
void mapCaseInPlace(std::string& text, std::size_t offset, std::size_t count, Map map) {
  if (offset >= text.size()) return;
  const std::size_t end = count >= text.size() - offset ? text.size() : offset + count;
  std::string_view view(text);
  std::size_t pos = offset;
  while (pos < end) {
    const std::size_t start = pos;
    const char32_t cp = decodeUtf8(view, pos);
    const char32_t mapped = map(cp);
    if (mapped == cp) continue;
    if (utf8Length(mapped) == pos - start) {
      std::string bytes;
      appendUtf8(bytes, mapped);
      text.replace(start, bytes.size(), bytes);
      view = text;
      continue;
    }
    // The length changes: build the rest into a new string.
    std::string rebuilt(text, 0, start);
    appendUtf8(rebuilt, mapped);
    while (pos < end) appendUtf8(rebuilt, map(decodeUtf8(view, pos)));
    rebuilt.append(text, end, std::string::npos);
    text.swap(rebuilt);
    return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

bool tryDecodeUtf8(std::string_view text, std::size_t& pos, char32_t& codePoint) {
  std::size_t invalidLength;
  const std::size_t length = decodeAt(text, pos, codePoint, invalidLength);
  if (length == 0) {
    pos += invalidLength;
    return false;
  }
  pos += length;
  return true;
}

char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
  char32_t cp;
  std::size_t invalidLength;
  const std::size_t length = decodeAt(text, pos, cp, invalidLength);
  if (length == 0) throwInvalidUtf8();
  pos += length;
  return cp;
}

std::size_t utf8Length(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

void appendUtf8(std::string& out, char32_t cp) {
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

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

char32_t upperCaseCodePoint(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
  if (cp >= 0x10000) return cp;
  const locale_t locale = caseLocale();
  if (locale == static_cast<locale_t>(nullptr)) return cp;
  const char32_t mapped = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), locale));
  return mapped < 0x10000 ? mapped : cp;
}

char32_t lowerCaseCodePoint(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  if (cp >= 0x10000) return cp;
  const locale_t locale = caseLocale();
  if (locale == static_cast<locale_t>(nullptr)) return cp;
  const char32_t mapped = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale));
  return mapped < 0x10000 ? mapped : cp;
}

// ---------------------------------------------------------------------------

std::string decodeText(const char* bytes, std::size_t length, std::int32_t kind) {
  if (bytes == nullptr || length == 0) return {};
  const std::string_view input(bytes, length);
  if (kind == kEncodingRawBytes) return std::string(input);
  if (kind == kEncodingPercentEscaped) {
    std::string decoded;
    decoded.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(input[i]);
      if (c == '%' && i + 2 < length) {
        const int high = hexDigitValue(input[i + 1]);
        const int low = hexDigitValue(input[i + 2]);
        if (high >= 0 && low >= 0) {
          decoded.push_back(static_cast<char>(high * 16 + low));
          i += 2;
          continue;
        }
      }
      decoded.push_back(static_cast<char>(c));
    }
    return dropInvalidUtf8(decoded);
  }
  // Code-page text ends at its zero byte (and never beyond `length`).
  const std::size_t zero = input.find('\0');
  const std::string_view text = input.substr(0, zero);
  if (text.empty()) return {};
  switch (kind) {
    case kEncodingWindows1252:
    case kEncodingSystemAnsi:
    case kEncodingLatin:
      return dropInvalidUtf8(convertWithIconv("WINDOWS-1252", text, true));
    case kEncodingSystemMac:
      return dropInvalidUtf8(convertWithIconv("MACINTOSH", text, false));
    case kEncodingUtf7:
      return dropInvalidUtf8(convertWithIconv("UTF-7", text, false));
    default:
      return replaceInvalidUtf8(text);
  }
}

void assignUtf8FromBytes(std::string& out, const char* bytes, std::ptrdiff_t length) {
  if (bytes == nullptr || length == 0) return;
  if (length < 0) {
    out.append(bytes);
    return;
  }
  out = dropInvalidUtf8(std::string_view(bytes, static_cast<std::size_t>(length)));
}

void assignUtf8FromWide(std::string& out, const char16_t* units, std::ptrdiff_t count) {
  if (units == nullptr || count == 0) return;
  if (count < 0) {
    out = utf16ToUtf8Lenient(std::u16string_view(units));
    return;
  }
  out = utf16ToUtf8Lenient(std::u16string_view(units, static_cast<std::size_t>(count)));
}

std::u16string utf8ToWide(std::string_view text) { return utf8ToUtf16(text, skipInvalid<std::u16string>); }

std::u16string utf8ToWide(const char* text) {
  return text == nullptr ? std::u16string() : utf8ToWide(std::string_view(text));
}

std::u16string toWide(std::string_view text) {
  return utf8ToUtf16(text, [](std::u16string&) { throw std::range_error("toWide: invalid UTF-8 text"); });
}

std::u16string toWide(const char* text) { return text == nullptr ? std::u16string() : toWide(std::string_view(text)); }

std::string toUtf8(std::u16string_view text) {
  return utf16ToUtf8(text, [](std::string&) { throw std::range_error("toUtf8: invalid UTF-16 text"); });
}

std::string toUtf8(const char16_t* text) { return text == nullptr ? std::string() : toUtf8(std::u16string_view(text)); }

std::string toUtf8Path(const std::filesystem::path& path) { return path.string(); }

std::u16string toWidePath(const std::filesystem::path& path) { return toWide(path.string()); }

std::string pathToGenericUtf8(const std::filesystem::path& path) {
  std::string text = path.string();
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

const std::locale& codeConversionFacet() {
  static const std::locale locale = std::locale::classic();
  return locale;
}

// ---------------------------------------------------------------------------

void toLowerInPlace(std::string& text) { mapCaseInPlace(text, 0, text.size(), lowerCaseCodePoint); }

void toUpperInPlace(std::string& text) { mapCaseInPlace(text, 0, text.size(), upperCaseCodePoint); }

void toUpperInPlace(std::string& text, std::size_t offset, std::size_t count) {
  mapCaseInPlace(text, offset, count, upperCaseCodePoint);
}

void trimSeparators(std::string& text, bool lineBreaks, bool tabs, bool atStart, bool atEnd) {
  std::string set = " ";
  if (lineBreaks) set += "\n\f\r\x1C\x1D\x1E\x1F";
  if (tabs) set += "\t\v";
  if (atEnd) {
    const std::size_t last = text.find_last_not_of(set);
    text.erase(last == std::string::npos ? 0 : last + 1);
  }
  if (atStart) text.erase(0, text.find_first_not_of(set));
}

std::ptrdiff_t nextToken(std::string_view text, std::string_view delimiters, std::string& token, std::ptrdiff_t start,
                         bool skipEmpty) {
  for (;;) {
    token.clear();
    if (start < 0 || static_cast<std::size_t>(start) >= text.size()) return -1;
    const std::size_t at = text.find_first_of(delimiters, static_cast<std::size_t>(start));
    if (at == std::string_view::npos) {
      token.assign(text.substr(static_cast<std::size_t>(start)));
      return -1;
    }
    if (at > static_cast<std::size_t>(start)) {
      token.assign(text.substr(static_cast<std::size_t>(start), at - static_cast<std::size_t>(start)));
      return static_cast<std::ptrdiff_t>(at);
    }
    if (!skipEmpty) return static_cast<std::ptrdiff_t>(at);
    start = static_cast<std::ptrdiff_t>(at) + 1;
  }
}

std::ptrdiff_t find(std::string_view text, std::string_view sub, std::size_t start) {
  const std::size_t at = text.find(sub, start);
  return at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

std::ptrdiff_t findIgnoringCase(std::string_view text, std::string_view sub, std::size_t start) {
  // Both sides upper-cased code point by code point; remember where each
  // code point of the text starts, so the match is reported in its bytes.
  std::u32string needle;
  for (std::size_t pos = 0; pos < sub.size();) needle.push_back(upperCaseCodePoint(decodeUtf8(sub, pos)));
  std::u32string hay;
  std::vector<std::size_t> offsets;
  for (std::size_t pos = start; pos < text.size();) {
    offsets.push_back(pos);
    hay.push_back(upperCaseCodePoint(decodeUtf8(text, pos)));
  }
  if (start > text.size()) return -1;
  const std::size_t at = hay.find(needle);
  if (at == std::u32string::npos) return -1;
  return static_cast<std::ptrdiff_t>(at < offsets.size() ? offsets[at] : text.size());
}

int compareText(const char* a, const char* b, bool caseSensitive) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  if (caseSensitive) {
    for (;; ++x, ++y) {
      if (*x != *y) return *x < *y ? -1 : 1;
      if (*x == 0) return 0;
    }
  }
  const auto upper = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
  for (;; ++x, ++y) {
    const int difference = upper(*x) - upper(*y);
    if (difference != 0) return difference;
    if (*x == 0) return 0;
  }
}

std::string lookupOrSelf(const std::map<std::string, std::string>& map, const std::string& key) {
  const auto it = map.find(key);
  return it == map.end() ? key : it->second;
}

std::string asciiOrEmpty(std::string_view text) {
  for (unsigned char c : text)
    if (c == 0 || c >= 0x80) return {};
  return std::string(text);
}

std::string asciiOrEmpty(const char* bytes, std::size_t length) {
  return bytes == nullptr ? std::string() : asciiOrEmpty(std::string_view(bytes, length));
}

std::string asciiOrEmpty(const char* text) {
  return text == nullptr ? std::string() : asciiOrEmpty(std::string_view(text));
}

bool isNonEmptyAscii(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c == 0 || c >= 0x80) return false;
  return true;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

std::string asciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = asciiLower(c);
  return lower;
}

bool parseDecimal(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - digit) / 10) return false;
    n = n * 10 + digit;
  }
  value = n;
  return true;
}

namespace {

template <class T>
ParseResult<T> parseWithStream(std::string_view text, std::size_t start, bool hexadecimal) {
  ParseResult<T> result;
  const std::string ascii = asciiOrEmpty(text);
  if (start > ascii.size()) return result;
  // A minus sign would wrap an unsigned number around.
  if (std::is_unsigned<T>::value) {
    const std::size_t first = ascii.find_first_not_of(" \t\n\v\f\r", start);
    if (first != std::string::npos && ascii[first] == '-') return result;
  }
  std::istringstream stream(ascii);
  stream.imbue(std::locale::classic());
  if (start != 0) stream.seekg(static_cast<std::streamoff>(start));
  if (hexadecimal) stream >> std::hex;
  T value{};
  stream >> value;
  if (stream.fail()) return result;
  result.value = value;
  result.success = true;
  if (stream.eof()) {
    result.position = static_cast<std::ptrdiff_t>(ascii.size());
  } else {
    result.position = static_cast<std::ptrdiff_t>(stream.tellg());
  }
  return result;
}

}  // namespace

ParseResult<std::uint32_t> parseUnsigned(std::string_view text, std::size_t start, bool hexadecimal) {
  return parseWithStream<std::uint32_t>(text, start, hexadecimal);
}

ParseResult<float> parseFloat(std::string_view text, std::size_t start) {
  return parseWithStream<float>(text, start, false);
}

std::ptrdiff_t parseUnsigned(std::string_view text, std::size_t start, bool hexadecimal, std::uint32_t& value) {
  const auto result = parseUnsigned(text, start, hexadecimal);
  if (result.success) value = result.value;
  return result.position;
}

std::ptrdiff_t parseFloat(std::string_view text, std::size_t start, float& value) {
  const auto result = parseFloat(text, start);
  if (result.success) value = result.value;
  return result.position;
}

}  // namespace VL::GP
