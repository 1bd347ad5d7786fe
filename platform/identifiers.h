#pragma once

// Identifiers, hexadecimal text, digests and Base64.

#include <boost/uuid/uuid.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VL::GP {

// ---------------------------------------------------------------------------
// UUIDs: 16 bytes, byte 0 first.

using Uuid = boost::uuids::uuid;

// 36 characters: lower-case hexadecimal, high nibble first, "-" after the
// 4th, 6th, 8th and 10th byte (8-4-4-4-12).
std::string uuidToText(const Uuid& uuid);

// Keeps only the hexadecimal digits of the text (dashes, braces and anything
// else are dropped) and parses exactly 32 of them pairwise into the bytes.
// Any other number of digits raises std::invalid_argument. A null text
// counts as "".
Uuid uuidFromText(std::string_view text);
Uuid uuidFromText(const char* text);

// A random version-4 UUID (RFC 4122) from the system's random source
// (getrandom). Safe on any thread. When the system gives no random bytes it
// raises boost::uuids::entropy_error naming "getrandom".
Uuid generateRandomUuid();
inline Uuid newRandomUuid() { return generateRandomUuid(); }

// ---------------------------------------------------------------------------
// Hexadecimal text

// Appends the value in upper-case hexadecimal without leading zeros,
// preceded by as many "0" as needed to reach `minimumDigits`.
void appendHex(std::string& out, std::uint32_t value, int minimumDigits);

// Two lower-case hexadecimal digits per byte, high nibble first.
std::string bytesToHex(const void* data, std::size_t size);
std::string bytesToHex(std::string_view bytes);
std::string bytesToHex(const std::vector<std::uint8_t>& bytes);

// Parses from `start` as strtoll does in base 16 (leading white space, a
// sign and "0x" accepted). Returns the number of characters consumed and
// stores the value cut to 32 bits, or returns -1 (value untouched) when
// `start` is at or after the end, nothing was consumed or the number is out
// of the 64-bit range.
std::ptrdiff_t parseHexInt(const std::string& text, std::size_t start, std::int32_t& value);

// ---------------------------------------------------------------------------
// Digests

enum DigestKind : std::int32_t {
  kDigestMd5 = 1,     // 16 bytes
  kDigestSha1 = 2,    // 20 bytes
  kDigestSha256 = 3,  // 32 bytes
};

// The digest of the bytes as lower-case hexadecimal (bytesToHex); any other
// kind gives "". A null text counts as "".
std::string hexDigest(std::string_view text, std::int32_t kind);
std::string hexDigest(const char* text, std::int32_t kind);
std::string hexDigest(const void* data, std::size_t size, std::int32_t kind);

// ---------------------------------------------------------------------------
// Base64 (RFC 4648: "A"-"Z", "a"-"z", "0"-"9", "+", "/", "=" padding, no
// line breaks)

std::string encodeBase64(const void* data, std::size_t size);
std::string encodeBase64(std::string_view bytes);
std::string encodeBase64(const std::vector<std::uint8_t>& bytes);
inline std::string base64Encode(const void* data, std::size_t size) { return encodeBase64(data, size); }

// Decodes Base64 text. A length that is not a multiple of 4 raises
// std::logic_error "error: missing padding in base64 input string"; a
// character outside the alphabet or misplaced padding raises
// std::logic_error "error: base64 decode error". "" gives no bytes.
std::vector<std::uint8_t> decodeBase64(std::string_view text);

}  // namespace VL::GP
