// irgen: the cabinet component's impulse-response files, computed from our
// own cabinet and room models (cabinet_model.h, room_model.h) at build time.
//
//   irgen --out <folder> --rate <hz> [--only <index,index,...>] [--stamp <file>]
//       writes "{name}_{A|B}.aqir" and "{name}_room_{A|B}.aqir" for every
//       amplifier index (or the listed ones) into the folder; the stamp file
//       is written last, after every file read back correctly
//   irgen --wrap <in.wav> <out.aqir> [--version <n>] [--id <component id>]
//       wraps a WAV file as it is (version 2, component 156000 unless given)
//
// Any failure is printed and the program ends with status 1, so the build
// stops with the reason. The same arguments give the same bytes on every
// run.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/audiofiles/impulse_response_file.h"
#include "rack/tables/amp_name_lists.h"
#include "tools/irgen/ir_set.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: irgen --out <folder> --rate <hz> [--only <i,j,...>] [--stamp <file>]\n"
               "       irgen --wrap <in.wav> <out.aqir> [--version <n>] [--id <component id>]\n");
  return 1;
}

bool parseNumber(const char* text, long long low, long long high, long long& out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

bool parseIndices(const std::string& text, std::vector<int32_t>& out) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    long long v = 0;
    if (!parseNumber(part.c_str(), 0, VL::ORA::kAmpCount - 1, v)) return false;
    out.push_back(int32_t(v));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, stamp, wavIn, aqirOut;
  long long rate = 0, version = VL::MEDIA::kCabinetImpulseVersion, id = VL::ORA::kCabinetComponentTypeId;
  std::vector<int32_t> indices;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue) {
      out = argv[++i];
    } else if (arg == "--rate" && hasValue) {
      if (!parseNumber(argv[++i], 8000, 384000, rate)) return usage();
    } else if (arg == "--only" && hasValue) {
      if (!parseIndices(argv[++i], indices)) return usage();
    } else if (arg == "--stamp" && hasValue) {
      stamp = argv[++i];
    } else if (arg == "--wrap" && i + 2 < argc) {
      wavIn = argv[++i];
      aqirOut = argv[++i];
    } else if (arg == "--version" && hasValue) {
      if (!parseNumber(argv[++i], 0, 0xFFFFFFFFll, version)) return usage();
    } else if (arg == "--id" && hasValue) {
      if (!parseNumber(argv[++i], 0, 0xFFFFFFFFll, id)) return usage();
    } else {
      return usage();
    }
  }

  std::string error;
  if (!wavIn.empty()) {
    if (!out.empty()) return usage();
    if (!IrGen::wrapWavFile(wavIn, aqirOut, uint32_t(version), uint32_t(id), error)) {
      std::fprintf(stderr, "irgen: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (out.empty() || rate == 0) return usage();
  if (indices.empty())
    for (int32_t i = 0; i < VL::ORA::kAmpCount; ++i) indices.push_back(i);
  if (!IrGen::generateSet(out, double(rate), indices, error)) {
    std::fprintf(stderr, "irgen: %s\n", error.c_str());
    return 1;
  }
  if (!stamp.empty() && !IrGen::writeFileAtomically(stamp, {}, error)) {
    std::fprintf(stderr, "irgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
