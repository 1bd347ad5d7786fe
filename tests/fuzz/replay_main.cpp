// Replay driver for the fuzz targets when libFuzzer is not available (g++).
// Feeds every file of the given corpus folders to the target, then a fixed
// number of inputs mutated from them with a seeded generator, so the normal
// test run exercises the same entry point a fuzzing session does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> mutate(std::vector<uint8_t> v, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 5);
  const int steps = 1 + static_cast<int>(rng() % 8);
  for (int s = 0; s < steps; ++s) {
    const size_t n = v.size();
    switch (kind(rng)) {
      case 0:  // flip a bit
        if (n) v[rng() % n] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // random byte
        if (n) v[rng() % n] = static_cast<uint8_t>(rng());
        break;
      case 2:  // interesting 32-bit word
        if (n >= 4) {
          static const uint32_t words[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFu, 0x10000u};
          const uint32_t w = words[rng() % (sizeof(words) / sizeof(words[0]))];
          const size_t at = rng() % (n - 3);
          for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(w >> (8 * i));
        }
        break;
      case 3:  // truncate
        if (n) v.resize(rng() % n);
        break;
      case 4:  // insert random bytes
      {
        const size_t at = n ? rng() % n : 0;
        const size_t k = 1 + rng() % 16;
        std::vector<uint8_t> extra(k);
        for (auto& b : extra) b = static_cast<uint8_t>(rng());
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
        break;
      }
      default:  // duplicate a slice
        if (n >= 2) {
          const size_t a = rng() % n;
          const size_t len = 1 + rng() % (n - a);
          std::vector<uint8_t> slice(v.begin() + static_cast<std::ptrdiff_t>(a),
                                     v.begin() + static_cast<std::ptrdiff_t>(a + len));
          v.insert(v.end(), slice.begin(), slice.end());
        }
        break;
    }
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::directory_iterator(p))
        if (e.is_regular_file()) seeds.push_back(readFile(e.path()));
    } else if (std::filesystem::is_regular_file(p)) {
      seeds.push_back(readFile(p));
    }
  }
  seeds.push_back({});
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());

  const char* env = std::getenv("AMPORA_FUZZ_RUNS");
  const long runs = env ? std::atol(env) : 20000;
  std::mt19937 rng(0xA6u);
  for (long r = 0; r < runs; ++r) {
    auto input = mutate(seeds[static_cast<size_t>(r) % seeds.size()], rng);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("replayed %zu seeds and %ld mutated inputs\n", seeds.size(), runs);
  return 0;
}
