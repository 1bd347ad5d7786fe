#include "platform/identifiers.h"

#include <boost/uuid/entropy_error.hpp>
#include <openssl/evp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/random.h>

namespace VL::GP {

namespace {

const char kLowerHex[] = "0123456789abcdef";
const char kUpperHex[] = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Base64Table {
  signed char value[256];
  Base64Table() {
    std::memset(value, -1, sizeof value);
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<signed char>(i);
  }
};

const Base64Table& base64Table() {
  static const Base64Table table;
  return table;
}

[[noreturn]] void base64Error() { throw std::logic_error("error: base64 decode error"); }

}  // namespace

// ---------------------------------------------------------------------------

std::string uuidToText(const Uuid& uuid) {
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    text.push_back(kLowerHex[uuid.data[i] >> 4]);
    text.push_back(kLowerHex[uuid.data[i] & 0x0F]);
    if (i == 3 || i == 5 || i == 7 || i == 9) text.push_back('-');
  }
  return text;
}

Uuid uuidFromText(std::string_view text) {
  Uuid uuid{};
  std::size_t digits = 0;
  for (char c : text) {
    const int value = hexValue(c);
    if (value < 0) continue;
    if (digits < 32) {
      uuid.data[digits / 2] = static_cast<std::uint8_t>((digits % 2 == 0) ? value << 4 : uuid.data[digits / 2] | value);
    }
    ++digits;
  }
  if (digits != 32)
    throw std::invalid_argument("input string cannot be interpreted as UUID (must contain exactly 32 hex digits)");
  return uuid;
}

Uuid uuidFromText(const char* text) {
  return uuidFromText(text == nullptr ? std::string_view() : std::string_view(text));
}

Uuid generateRandomUuid() {
  Uuid uuid{};
  std::size_t filled = 0;
  while (filled < sizeof uuid.data) {
    const ssize_t got = getrandom(uuid.data + filled, sizeof uuid.data - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw boost::uuids::entropy_error(errno, "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
  uuid.data[8] = static_cast<std::uint8_t>((uuid.data[8] & 0x3F) | 0x80);
  uuid.data[6] = static_cast<std::uint8_t>((uuid.data[6] & 0x0F) | 0x40);
  return uuid;
}

// ---------------------------------------------------------------------------

void appendHex(std::string& out, std::uint32_t value, int minimumDigits) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kUpperHex[value & 0x0F];
    value >>= 4;
  } while (value != 0);
  for (int i = count; i < minimumDigits; ++i) out.push_back('0');
  while (count > 0) out.push_back(digits[--count]);
}

std::string bytesToHex(const void* data, std::size_t size) {
  std::string text;
  if (data == nullptr) return text;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kLowerHex[bytes[i] >> 4]);
    text.push_back(kLowerHex[bytes[i] & 0x0F]);
  }
  return text;
}

std::string bytesToHex(std::string_view bytes) { return bytesToHex(bytes.data(), bytes.size()); }

std::string bytesToHex(const std::vector<std::uint8_t>& bytes) { return bytesToHex(bytes.data(), bytes.size()); }

std::ptrdiff_t parseHexInt(const std::string& text, std::size_t start, std::int32_t& value) {
  if (start >= text.size()) return -1;
  const char* begin = text.c_str() + start;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(begin, &end, 16);
  if (errno == ERANGE || end == begin) return -1;
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(parsed)));
  return end - begin;
}

// ---------------------------------------------------------------------------

std::string hexDigest(const void* data, std::size_t size, std::int32_t kind) {
  const EVP_MD* md = nullptr;
  switch (kind) {
    case kDigestMd5:
      md = EVP_md5();
      break;
    case kDigestSha1:
      md = EVP_sha1();
      break;
    case kDigestSha256:
      md = EVP_sha256();
      break;
    default:
      return {};
  }
  static const unsigned char kNothing = 0;
  if (data == nullptr) {
    data = &kNothing;
    size = 0;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (md == nullptr || EVP_Digest(data, size, digest, &length, md, nullptr) != 1)
    throw std::runtime_error("digest computation failed");
  return bytesToHex(digest, length);
}

std::string hexDigest(std::string_view text, std::int32_t kind) { return hexDigest(text.data(), text.size(), kind); }

std::string hexDigest(const char* text, std::int32_t kind) {
  return text == nullptr ? hexDigest(nullptr, 0, kind) : hexDigest(std::string_view(text), kind);
}

// ---------------------------------------------------------------------------

std::string encodeBase64(const void* data, std::size_t size) {
  std::string text;
  if (data == nullptr || size == 0) return text;
  const auto* in = static_cast<const std::uint8_t*>(data);
  text.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t group = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    text.push_back(kBase64Alphabet[(group >> 18) & 0x3F]);
    text.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
    text.push_back(kBase64Alphabet[(group >> 6) & 0x3F]);
    text.push_back(kBase64Alphabet[group & 0x3F]);
  }
  const std::size_t rest = size - i;
  if (rest > 0) {
    std::uint32_t group = std::uint32_t{in[i]} << 16;
    if (rest == 2) group |= std::uint32_t{in[i + 1]} << 8;
    text.push_back(kBase64Alphabet[(group >> 18) & 0x3F]);
    text.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
    text.push_back(rest == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=');
    text.push_back('=');
  }
  return text;
}

std::string encodeBase64(std::string_view bytes) { return encodeBase64(bytes.data(), bytes.size()); }

std::string encodeBase64(const std::vector<std::uint8_t>& bytes) { return encodeBase64(bytes.data(), bytes.size()); }

std::vector<std::uint8_t> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) throw std::logic_error("error: missing padding in base64 input string");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  const Base64Table& table = base64Table();
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int padding = 0;
    if (last) {
      if (text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    }
    std::uint32_t group = 0;
    for (int k = 0; k < 4; ++k) {
      if (k >= 4 - padding) {
        group <<= 6;
        continue;
      }
      const signed char value = table.value[static_cast<unsigned char>(text[i + k])];
      if (value < 0) base64Error();  // outside the alphabet, or "=" not at the end
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
  }
  return bytes;
}

}  // namespace VL::GP
