// di-guitar: writes the seeded plucked-string DI take as a WAV file.
//   di-guitar --out take.wav [--rate 48000] [--seconds 8] [--seed 1]
//             [--channels 2] [--peak 0.25]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/diguitar/plucked_string.h"
#include "tools/vst-host/wav_file.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: di-guitar --out file.wav [--rate Hz] [--seconds s] [--seed n] [--channels n] [--peak 0..1]\n");
  return 2;
}

bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  VL::TOOLS::DiGuitarSettings settings;
  std::string path;
  double channels = 2.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    double v = 0.0;
    if (arg == "--out") {
      path = value;
    } else if (!number(value, v)) {
      return usage();
    } else if (arg == "--rate" && v >= 8000.0 && v <= 384000.0) {
      settings.sampleRate = v;
    } else if (arg == "--seconds" && v > 0.0 && v <= 600.0) {
      settings.seconds = v;
    } else if (arg == "--seed" && v >= 0.0 && v <= 4294967295.0) {
      settings.seed = uint32_t(v);
    } else if (arg == "--channels" && (v == 1.0 || v == 2.0)) {
      channels = v;
    } else if (arg == "--peak" && v > 0.0 && v <= 1.0) {
      settings.peak = v;
    } else {
      return usage();
    }
  }
  if (path.empty()) return usage();
  vsthost::WavAudio audio;
  audio.sampleRate = uint32_t(settings.sampleRate);
  audio.format = vsthost::WavSampleFormat::Pcm24;
  const std::vector<float> take = VL::TOOLS::renderTake(VL::TOOLS::defaultTake(), settings);
  audio.channels.assign(size_t(channels), take);
  std::string error;
  if (!vsthost::writeWavFile(path, audio, error)) {
    std::fprintf(stderr, "di-guitar: %s\n", error.c_str());
    return 1;
  }
  std::printf("di-guitar: wrote %s (%.1f s, %u Hz, seed %u)\n", path.c_str(), settings.seconds, audio.sampleRate,
              settings.seed);
  return 0;
}
