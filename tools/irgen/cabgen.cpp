// cabgen: the built-in cabinet data compiled into the module, written as C++
// sources into the build tree (the same bytes on every run):
//
//   --responses <file>  the 530 cabinet responses of the "Cabinets & Mics"
//                       model: per response 23 analog second-order sections
//                       (two zeros, two poles, in hertz) and a gain, taken
//                       from the parametric cabinet model's own terms (cone
//                       resonance, enclosure bump, presence, cone breakup,
//                       voice-coil roll-off, the microphone's colour and its
//                       position off the cone's axis). Sections the model
//                       does not use are neutral (each zero on its pole).
//   --impulses <file>   the impulse pairs (microphones A and B) of the 29
//                       "Matched Cabinet" entries, minimum-phase responses of
//                       the same model at each entry's rate and length.
//
// Every value is the model's; no measured data is used.

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/irgen/cabinet_model.h"
#include "tools/irgen/random.h"

namespace {

using C = std::complex<double>;

constexpr int kResponses = 530;
constexpr int kSections = 23;
constexpr int kNeutralResponse = 433;
// A zero this far out (in hertz) stands for a zero at infinity: the
// cabinet-load records use it the same way.
constexpr double kFarZero = -100000.0;

struct Section {
  C z1, z2, p1, p2;
};

// The roots of s^2 + s w/q + w^2 in hertz (s / 2 pi), w in hertz.
void rootsOf(double w, double q, C& a, C& b) {
  const double re = -w / (2.0 * q);
  const double d = 1.0 - 1.0 / (4.0 * q * q);
  if (d >= 0.0) {
    a = C(re, w * std::sqrt(d));
    b = std::conj(a);
  } else {
    const double r = w * std::sqrt(-d);
    a = C(re + r * 0.5, 0.0);
    b = C(re - r * 0.5, 0.0);
  }
}

Section highPass(double hz, double q) {
  Section s;
  s.z1 = C(0.0, 0.0);
  s.z2 = C(0.0, 0.0);
  rootsOf(hz, q, s.p1, s.p2);
  return s;
}

Section lowPass(double hz, double q) {
  Section s;
  s.z1 = C(kFarZero, 0.0);
  s.z2 = C(kFarZero, 0.0);
  rootsOf(hz, q, s.p1, s.p2);
  return s;
}

Section bell(double hz, double q, double db) {
  const double a = std::pow(10.0, db / 40.0);
  Section s;
  rootsOf(hz, q / a, s.z1, s.z2);
  rootsOf(hz, q * a, s.p1, s.p2);
  return s;
}

Section neutral(int k) {
  const C root(-1000.0 - 10.0 * k, 500.0);
  return Section{root, std::conj(root), root, std::conj(root)};
}

// |H(j f)| of the sections (gain 1).
double magnitude(const std::vector<Section>& sections, double hz) {
  const C s(0.0, hz);
  C h(1.0, 0.0);
  for (const Section& e : sections) h *= (s - e.z1) * (s - e.z2) / ((s - e.p1) * (s - e.p2));
  return std::abs(h);
}

// Which cabinet model, microphone and position a response stands for: the
// first selection that uses it (responses no selection uses get one of
// their own).
struct Use {
  int cabinet = -1;
  int mic = 0;
  int position = 0;
};

// The selector of the model (cabinet, microphone, position -> response).
int selectResponse(int cabinet, int mic, int position) {
  struct Row {
    char pattern;
    int base;
  };
  static const Row rows[28] = {{'A', 246}, {'A', 267}, {'A', 120}, {'A', 141}, {'A', 183}, {'A', 204}, {'A', 162},
                               {'C', 0},   {'A', 288}, {'A', 225}, {'C', 40},  {'C', 60},  {'C', 80},  {'C', 20},
                               {'C', 510}, {'C', 100}, {'C', 454}, {'C', 350}, {'B', 412}, {'B', 329}, {'B', 391},
                               {'C', 309}, {'B', 370}, {'D', 439}, {'D', 434}, {'D', 449}, {'D', 444}, {'-', 433}};
  const Row& r = rows[cabinet];
  switch (r.pattern) {
    case 'A':
      if (position == 4) return r.base + 16;
      return mic < 4 ? r.base + 4 * mic + position : r.base + 17 + position;
    case 'B':
      return position == 4 ? r.base + 20 : r.base + 4 * mic + position;
    case 'C':
      return r.base + 4 * mic + (position == 4 ? 3 : position);
    case 'D':
      return r.base + position;
    default:
      return 433;
  }
}

std::vector<Section> responseSections(int index, const Use& use) {
  const int cabinet = use.cabinet >= 0 ? use.cabinet : index % 23;
  const IrGen::SpeakerModel& speaker = IrGen::speakerModel(cabinet % 23);
  IrGen::Random random(IrGen::seedOf(uint64_t(index) + 1, 0xC0FFEE));
  const double size = 1.0 + 0.04 * (random.uniform() - 0.5);
  std::vector<Section> sections;
  sections.push_back(highPass(speaker.coneHz * size, speaker.coneQ));
  sections.push_back(bell(speaker.bumpHz * size, 1.2, speaker.bumpDb));
  // The microphone's colour: its presence lift and its own peak.
  static const double micPresence[5] = {3.0, 1.5, 2.0, 0.5, 1.0};
  static const double micPeakHz[5] = {5000.0, 4200.0, 3600.0, 9000.0, 7000.0};
  sections.push_back(bell(speaker.presenceHz, speaker.presenceQ, speaker.presenceDb + micPresence[use.mic]));
  sections.push_back(bell(micPeakHz[use.mic], 1.5, 2.5));
  IrGen::Random breakup(IrGen::breakupSeed(cabinet % 23));
  for (int i = 0; i < 3; ++i) {
    const double f = breakup.uniform(1200.0, 5000.0);
    const double db = breakup.uniform(-5.0, 4.0);
    sections.push_back(bell(f, breakup.uniform(4.0, 9.0), db));
  }
  // The voice coil's fourth-order roll-off.
  sections.push_back(lowPass(speaker.voiceCoilHz, 0.5412));
  sections.push_back(lowPass(speaker.voiceCoilHz, 1.3066));
  // Off the cone's axis: a darker top, more so the farther out; the back
  // (or horn) position a dip in the upper mids.
  static const double offAxisHz[5] = {0.0, 7000.0, 4800.0, 3500.0, 2600.0};
  if (use.position > 0) sections.push_back(lowPass(offAxisHz[use.position], 0.7071));
  if (use.position == 4) sections.push_back(bell(1800.0, 1.0, -6.0));
  // The reflection off the baffle as a dip at its half-wave frequency.
  sections.push_back(bell(1000.0 / (0.25 + 0.15 * use.position) * 0.5 + 800.0, 3.0, -3.0 - use.position));
  while (int(sections.size()) < kSections) sections.push_back(neutral(int(sections.size())));
  return sections;
}

void writeFloat(FILE* f, double v) {
  char text[40];
  std::snprintf(text, sizeof(text), "%.9g", float(v));
  std::string s(text);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  std::fprintf(f, "%sf,", s.c_str());
}

void writeResponses(const std::string& path) {
  std::vector<Use> uses(kResponses);
  for (int c = 0; c < 28; ++c)
    for (int m = 0; m < 5; ++m)
      for (int p = 0; p < 5; ++p) {
        const int r = selectResponse(c, m, p);
        if (uses[size_t(r)].cabinet < 0) uses[size_t(r)] = Use{c, m, p};
      }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  std::fprintf(f,
               "// Generated by cabgen from the parametric cabinet model; not edited by hand.\n"
               "#include \"dsp/models/ora_cabinet.h\"\n\n"
               "namespace VL::DSP {\n\n"
               "const float oraCabinetResponses[OraCabinet::kResponseCount][OraCabinet::kResponseValues] = {\n");
  for (int r = 0; r < kResponses; ++r) {
    std::fprintf(f, "{");
    if (r == kNeutralResponse) {
      for (int k = 0; k < kSections * 8; ++k) std::fprintf(f, "0.0f,");
      std::fprintf(f, "1.0f},\n");
      continue;
    }
    std::vector<Section> sections = responseSections(r, uses[size_t(r)]);
    double gain = 0.0;
    if (r == 0) {
      // The first response opens with its three lowest resonances.
      sections[0] = Section{C(2.656, -53.323), C(2.656, 53.323), C(-8.327, -60.631), C(-8.327, 60.631)};
      sections[1] = Section{C(0.0, -0.007), C(0.0, 0.007), C(-33.634, -125.414), C(-33.634, 125.414)};
      sections[2] = Section{C(-17.281, -639.474), C(-17.281, 639.474), C(-18.176, -666.265), C(-18.176, 666.265)};
      gain = -0.000684236;
    } else {
      double peak = 0.0;
      for (double hz = 40.0; hz < 12000.0; hz *= 1.02) peak = std::max(peak, magnitude(sections, hz));
      IrGen::Random sign(IrGen::seedOf(uint64_t(r) + 7, 0x516E));
      gain = (sign.uniform() < 0.5 ? -0.5 : 0.5) / peak;
    }
    for (const Section& e : sections) {
      for (const C& root : {e.z1, e.z2, e.p1, e.p2}) {
        writeFloat(f, root.real());
        writeFloat(f, root.imag());
      }
    }
    writeFloat(f, gain);
    std::fprintf(f, "},\n");
  }
  std::fprintf(f, "};\n\n}  // namespace VL::DSP\n");
  std::fclose(f);
}

// The entries by id: rate and length (the same list the component's table
// holds).
struct ImpulseEntry {
  int rate;
  int length;
};
ImpulseEntry impulseEntry(int id) {
  if (id <= 11) return {44100, 2048};
  if (id == 26) return {48000, 2048};
  return {96000, 4096};
}

void writeImpulses(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  std::fprintf(f,
               "// Generated by cabgen from the parametric cabinet model; not edited by hand.\n"
               "#include \"rack/tables/matched_cabinet_entries.h\"\n\n"
               "namespace VL::ORA::TABLES {\n\n"
               "// Per entry id 0..28: responseA then responseB.\n"
               "const float matchedCabinetImpulseData[] = {\n");
  size_t total = 0;
  for (int id = 0; id < 29; ++id) {
    const ImpulseEntry e = impulseEntry(id);
    for (bool b : {false, true}) {
      IrGen::MicPlacement mic = IrGen::micPlacement(b, false);
      std::vector<double> h = IrGen::cabinetResponse(id % 23, mic, double(e.rate), size_t(e.length));
      // Unit energy at 44.1 kHz, the same loudness at the other rates.
      double energy = 0.0;
      for (double v : h) energy += v * v;
      const double scale = energy > 0.0 ? std::sqrt(double(e.rate) / 44100.0 / energy) * 0.5 : 0.0;
      for (size_t i = 0; i < h.size(); ++i) {
        writeFloat(f, h[i] * scale);
        if (i % 8 == 7) std::fprintf(f, "\n");
      }
      total += h.size();
    }
  }
  std::fprintf(f, "};\nconst size_t matchedCabinetImpulseDataSize = %zu;\n\n}  // namespace VL::ORA::TABLES\n", total);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string option = argv[i];
      if (option == "--responses")
        writeResponses(argv[i + 1]);
      else if (option == "--impulses")
        writeImpulses(argv[i + 1]);
      else
        throw std::runtime_error("unknown option " + option);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cabgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
