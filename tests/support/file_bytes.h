#pragma once

// A whole file's bytes, or none when it does not open.
//
//   std::vector<uint8_t> chunk = ampora_test::readM1Chunk();
//   std::vector<uint8_t> take = ampora_test::readFileBytes(path);

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ampora_test {

inline std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

#ifdef AMPORA_BINARY_DIR
// The M1 rack's chunk that tools/m1-rack-chunk writes at build time: the
// "VE Dor" amplifier with its cabinet behind it.
inline std::string m1ChunkPath() { return std::string(AMPORA_BINARY_DIR) + "/content/m1-rack.chunk"; }
inline std::vector<uint8_t> readM1Chunk() { return readFileBytes(m1ChunkPath()); }
#endif

}  // namespace ampora_test
