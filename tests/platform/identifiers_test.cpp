#include "platform/identifiers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VL::GP;

namespace {

Uuid sequentialUuid() {
  Uuid uuid{};
  for (int i = 0; i < 16; ++i) uuid.data[i] = static_cast<std::uint8_t>(i);
  return uuid;
}

std::string allBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// Runs `tool` on a file holding `bytes` and returns the first word of its
// output (the digest of sha256sum & co., the whole line of base64 -w0).
bool runTool(const std::string& tool, const std::string& bytes, std::string& output) {
  char path[] = "/tmp/ampora_identifiers_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  close(fd);
  {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string command = tool + " < " + path + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  output.clear();
  if (pipe != nullptr) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    if (status != 0) output.clear();
  }
  std::remove(path);
  const std::size_t end = output.find_first_of(" \n");
  if (end != std::string::npos) output.erase(end);
  return pipe != nullptr && !output.empty();
}

}  // namespace

TEST(Uuid, TextFormsRoundTrip) {
  const Uuid uuid = sequentialUuid();
  EXPECT_EQ(uuidToText(uuid), "00010203-0405-0607-0809-0a0b0c0d0e0f");
  const char* forms[] = {"00010203-0405-0607-0809-0a0b0c0d0e0f", "{00010203-0405-0607-0809-0A0B0C0D0E0F}",
                         "000102030405060708090a0b0c0d0e0f", " 0001 0203:0405-0607 0809+0a0b0c0d0e0f!"};
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    EXPECT_EQ(uuidFromText(form), uuid);
  }
  const char* bad[] = {"000102030405060708090a0b0c0d0e0", "000102030405060708090a0b0c0d0e0f0", "", "xyz"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      uuidFromText(text);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "input string cannot be interpreted as UUID (must contain exactly 32 hex digits)");
    }
  }
  EXPECT_THROW(uuidFromText(static_cast<const char*>(nullptr)), std::invalid_argument);
}

TEST(Uuid, RandomUuidsAreVersion4AndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const Uuid uuid = generateRandomUuid();
    EXPECT_EQ(uuid.data[6] >> 4, 4);
    EXPECT_EQ(uuid.data[8] >> 6, 2);
    seen.insert(uuidToText(uuid));
  }
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(newRandomUuid().data[6] >> 4, 4);
}

TEST(HexText, AppendBytesAndParse) {
  struct AppendCase {
    std::uint32_t value;
    int minimum;
    const char* expected;
  };
  const AppendCase appends[] = {{0x1F, 4, "001F"},           {0, 0, "0"},       {0, 1, "0"}, {0, 3, "000"},
                                {0xDEADBEEF, 2, "DEADBEEF"}, {0xABC, -5, "ABC"}};
  for (const AppendCase& c : appends) {
    std::string out = ">";
    appendHex(out, c.value, c.minimum);
    EXPECT_EQ(out, std::string(">") + c.expected);
  }

  EXPECT_EQ(bytesToHex(std::string("\x00\x7f\x80\xff", 4)), "007f80ff");
  EXPECT_EQ(bytesToHex(std::string()), "");
  EXPECT_EQ(bytesToHex(std::vector<std::uint8_t>{0xAB, 0x01}), "ab01");

  struct ParseCase {
    const char* text;
    std::size_t start;
    std::ptrdiff_t consumed;
    std::int32_t value;
  };
  const ParseCase parses[] = {
      {"1f", 0, 2, 0x1F},
      {"x=0xFFz", 2, 4, 0xFF},
      {"  -10", 0, 5, -16},
      {"fffffffff", 0, 9, -1},            // cut to 32 bits
      {"ffffffffffffffffff", 0, -1, 99},  // beyond 64 bits
      {"zz", 0, -1, 99},
      {"12", 2, -1, 99},
  };
  for (const ParseCase& c : parses) {
    SCOPED_TRACE(c.text);
    std::int32_t value = 99;
    EXPECT_EQ(parseHexInt(c.text, c.start, value), c.consumed);
    EXPECT_EQ(value, c.value);
  }
}

// Expected values produced with md5sum, sha1sum, sha256sum and base64 -w0.
TEST(Digest, KnownValues) {
  struct Case {
    std::string bytes;
    const char* md5;
    const char* sha1;
    const char* sha256;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {allBytes(), "e2c865db4162bed963bfaa9ef6ac18f0", "4916d6bdb7f78e6803698cab32d1586ea457dfc8",
       "40aff2e9d2d8922e47afd4648e6967497158785fbd1da870e7110266bf944880"},
      {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8", "291e9a6c66994949b57ba5e650361e98fc36b1ba",
       "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
      {"G\xC3\xBCitar \xF0\x9F\x8E\xB8", "c9a39602e74d3b5946ce9686d719c92a", "9ba09e24bc8b5ee84f61f94304fc6ac03e41d2be",
       "ade4aebc7f65579896e9aa99743b48214445c1087f1c41a7680e5e2334957efa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(hexDigest(c.bytes, kDigestMd5), c.md5);
    EXPECT_EQ(hexDigest(c.bytes, kDigestSha1), c.sha1);
    EXPECT_EQ(hexDigest(c.bytes, kDigestSha256), c.sha256);
  }
  EXPECT_EQ(hexDigest("abc", 9), "");
  EXPECT_EQ(hexDigest("abc", 0), "");
  EXPECT_EQ(hexDigest(static_cast<const char*>(nullptr), kDigestSha1), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Base64, KnownValuesAndErrors) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  const Case cases[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"},
                        {"G\xC3\xBCitar \xF0\x9F\x8E\xB8", "R8O8aXRhciDwn464"},
                        {std::string("\xFB\xFF\xBF", 3), "+/+/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(encodeBase64(c.bytes), c.text);
    const std::vector<std::uint8_t> decoded = decodeBase64(c.text);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.bytes);
  }
  EXPECT_EQ(base64Encode("ab", 2), "YWI=");

  try {
    decodeBase64("Zm9vY");
    ADD_FAILURE() << "accepted";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "error: missing padding in base64 input string");
  }
  const char* bad[] = {"Zm9v!A==", "Z===", "====", "Zm=v", "Zg==Zg==", "Zm9\n"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      decodeBase64(text);
      ADD_FAILURE() << "accepted";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "error: base64 decode error");
    }
  }
}

// The same bytes through our code and through the system's tools, for every
// length up to a few blocks of each digest and a large buffer.
TEST(DigestAndBase64, AgreeWithSystemTools) {
  std::string probe;
  if (!runTool("sha256sum", "x", probe)) GTEST_SKIP() << "coreutils not available";
  std::mt19937 random(20240601);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 130; n += 7) lengths.push_back(n);
  lengths.push_back(55);
  lengths.push_back(64);
  lengths.push_back(100000);
  for (std::size_t n : lengths) {
    SCOPED_TRACE(n);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::string expected;
    ASSERT_TRUE(runTool("md5sum", bytes, expected));
    EXPECT_EQ(hexDigest(bytes, kDigestMd5), expected);
    ASSERT_TRUE(runTool("sha1sum", bytes, expected));
    EXPECT_EQ(hexDigest(bytes, kDigestSha1), expected);
    ASSERT_TRUE(runTool("sha256sum", bytes, expected));
    EXPECT_EQ(hexDigest(bytes, kDigestSha256), expected);
    if (n > 0) {
      ASSERT_TRUE(runTool("base64 -w0", bytes, expected));
      EXPECT_EQ(encodeBase64(bytes), expected);
    }
    const std::vector<std::uint8_t> back = decodeBase64(encodeBase64(bytes));
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
  }
}
