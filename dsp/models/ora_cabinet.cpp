#include "dsp/models/ora_cabinet.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {

using Complex = std::complex<double>;

constexpr double kInvPi = 0.31830987;
// Below this share of k a pole's real part is raised (the damping floor).
constexpr double kDampingFloor = 0.0003;
constexpr float kLearnPeak = 0.5011872f;
constexpr float kRoomShare = 0.7f;
// The room member's level at Air 1 (its sends are scaled back by it).
constexpr float kRoomLevel = Air_AQ::kLevelPerAir;
constexpr int32_t kChunk = 64;

// Response index by (cabinet x 5 + microphone) x 5 + position.
constexpr int16_t kSelector[OraCabinet::kCabinets * 25] = {
    /*  0 */ 246, 247, 248, 249, 262, 250, 251, 252, 253, 262, 254, 255, 256,
    257,          262, 258, 259, 260, 261, 262, 263, 264, 265, 266, 262,
    /*  1 */ 267, 268, 269, 270, 283, 271, 272, 273, 274, 283, 275, 276, 277,
    278,          283, 279, 280, 281, 282, 283, 284, 285, 286, 287, 283,
    /*  2 */ 120, 121, 122, 123, 136, 124, 125, 126, 127, 136, 128, 129, 130,
    131,          136, 132, 133, 134, 135, 136, 137, 138, 139, 140, 136,
    /*  3 */ 141, 142, 143, 144, 157, 145, 146, 147, 148, 157, 149, 150, 151,
    152,          157, 153, 154, 155, 156, 157, 158, 159, 160, 161, 157,
    /*  4 */ 183, 184, 185, 186, 199, 187, 188, 189, 190, 199, 191, 192, 193,
    194,          199, 195, 196, 197, 198, 199, 200, 201, 202, 203, 199,
    /*  5 */ 204, 205, 206, 207, 220, 208, 209, 210, 211, 220, 212, 213, 214,
    215,          220, 216, 217, 218, 219, 220, 221, 222, 223, 224, 220,
    /*  6 */ 162, 163, 164, 165, 178, 166, 167, 168, 169, 178, 170, 171, 172,
    173,          178, 174, 175, 176, 177, 178, 179, 180, 181, 182, 178,
    /*  7 */ 0,   1,   2,   3,   3,   4,   5,   6,   7,   7,   8,   9,   10,
    11,           11,  12,  13,  14,  15,  15,  16,  17,  18,  19,  19,
    /*  8 */ 288, 289, 290, 291, 304, 292, 293, 294, 295, 304, 296, 297, 298,
    299,          304, 300, 301, 302, 303, 304, 305, 306, 307, 308, 304,
    /*  9 */ 225, 226, 227, 228, 241, 229, 230, 231, 232, 241, 233, 234, 235,
    236,          241, 237, 238, 239, 240, 241, 242, 243, 244, 245, 241,
    /* 10 */ 40,  41,  42,  43,  43,  44,  45,  46,  47,  47,  48,  49,  50,
    51,           51,  52,  53,  54,  55,  55,  56,  57,  58,  59,  59,
    /* 11 */ 60,  61,  62,  63,  63,  64,  65,  66,  67,  67,  68,  69,  70,
    71,           71,  72,  73,  74,  75,  75,  76,  77,  78,  79,  79,
    /* 12 */ 80,  81,  82,  83,  83,  84,  85,  86,  87,  87,  88,  89,  90,
    91,           91,  92,  93,  94,  95,  95,  96,  97,  98,  99,  99,
    /* 13 */ 20,  21,  22,  23,  23,  24,  25,  26,  27,  27,  28,  29,  30,
    31,           31,  32,  33,  34,  35,  35,  36,  37,  38,  39,  39,
    /* 14 */ 510, 511, 512, 513, 513, 514, 515, 516, 517, 517, 518, 519, 520,
    521,          521, 522, 523, 524, 525, 525, 526, 527, 528, 529, 529,
    /* 15 */ 100, 101, 102, 103, 103, 104, 105, 106, 107, 107, 108, 109, 110,
    111,          111, 112, 113, 114, 115, 115, 116, 117, 118, 119, 119,
    /* 16 */ 454, 455, 456, 457, 457, 458, 459, 460, 461, 461, 462, 463, 464,
    465,          465, 466, 467, 468, 469, 469, 470, 471, 472, 473, 473,
    /* 17 */ 350, 351, 352, 353, 353, 354, 355, 356, 357, 357, 358, 359, 360,
    361,          361, 362, 363, 364, 365, 365, 366, 367, 368, 369, 369,
    /* 18 */ 412, 413, 414, 415, 432, 416, 417, 418, 419, 432, 420, 421, 422,
    423,          432, 424, 425, 426, 427, 432, 428, 429, 430, 431, 432,
    /* 19 */ 329, 330, 331, 332, 349, 333, 334, 335, 336, 349, 337, 338, 339,
    340,          349, 341, 342, 343, 344, 349, 345, 346, 347, 348, 349,
    /* 20 */ 391, 392, 393, 394, 411, 395, 396, 397, 398, 411, 399, 400, 401,
    402,          411, 403, 404, 405, 406, 411, 407, 408, 409, 410, 411,
    /* 21 */ 309, 310, 311, 312, 312, 313, 314, 315, 316, 316, 317, 318, 319,
    320,          320, 321, 322, 323, 324, 324, 325, 326, 327, 328, 328,
    /* 22 */ 370, 371, 372, 373, 390, 374, 375, 376, 377, 390, 378, 379, 380,
    381,          390, 382, 383, 384, 385, 390, 386, 387, 388, 389, 390,
    /* 23 */ 439, 440, 441, 442, 443, 439, 440, 441, 442, 443, 439, 440, 441,
    442,          443, 439, 440, 441, 442, 443, 439, 440, 441, 442, 443,
    /* 24 */ 434, 435, 436, 437, 438, 434, 435, 436, 437, 438, 434, 435, 436,
    437,          438, 434, 435, 436, 437, 438, 434, 435, 436, 437, 438,
    /* 25 */ 449, 450, 451, 452, 453, 449, 450, 451, 452, 453, 449, 450, 451,
    452,          453, 449, 450, 451, 452, 453, 449, 450, 451, 452, 453,
    /* 26 */ 444, 445, 446, 447, 448, 444, 445, 446, 447, 448, 444, 445, 446,
    447,          448, 444, 445, 446, 447, 448, 444, 445, 446, 447, 448,
    /* 27 */ 433, 433, 433, 433, 433, 433, 433, 433, 433, 433, 433, 433, 433,
    433,          433, 433, 433, 433, 433, 433, 433, 433, 433, 433, 433,
};

// The bilinear map of one analog root (hertz) at k.
Complex mapRoot(const Complex& s, double k) { return (k + s) / (k - s); }

}  // namespace

OraCabinet::OraCabinet() noexcept {
  learnedGain_ = exp2Lookup(decibelIndex(kMinVolumeDb));
  masterCurrent_ = learnedGain_;
}

void OraCabinet::setLines(OraCabinetLines* lines) noexcept {
  lines_ = lines;
  room_.setLineStorage(lines != nullptr ? &lines->room : nullptr);
}

int32_t OraCabinet::responseIndex(int32_t cabinet, int32_t microphone, int32_t position) noexcept {
  cabinet = std::clamp(cabinet, 0, kCabinets - 1);
  microphone = std::clamp(microphone, 0, kMicrophones - 1);
  position = std::clamp(position, 0, kPositions - 1);
  return kSelector[(cabinet * 5 + microphone) * 5 + position];
}

void OraCabinet::placePole(double& re, double im, double k) noexcept {
  if (re > 0.0) re = -re;
  if (re > -kDampingFloor * k && !(re == 0.0 && im == 0.0)) re = -kDampingFloor * k;
}

OraCabinet::SectionCoefficients OraCabinet::designSection(const float* r, double k, double& gain) noexcept {
  Complex z1(r[0], r[1]), z2(r[2], r[3]), p1(r[4], r[5]), p2(r[6], r[7]);
  int count = 2;
  if (p2 == z2) {
    count = 1;
  } else if (p2 == z1) {
    z1 = z2;
    count = 1;
  } else if (p1 == z2) {
    p1 = p2;
    count = 1;
  }
  if (p1 == z1) count -= 1;
  SectionCoefficients c;
  if (count <= 0) return c;
  double re1 = p1.real(), re2 = p2.real();
  placePole(re1, p1.imag(), k);
  placePole(re2, p2.imag(), k);
  p1 = Complex(re1, p1.imag());
  p2 = Complex(re2, p2.imag());
  const Complex mz1 = mapRoot(z1, k), mp1 = mapRoot(p1, k);
  if (count == 1) {
    gain *= ((k - z1) / (k - p1)).real();
    c.b1 = float(-mz1.real());
    c.a1 = float(-mp1.real());
    return c;
  }
  const Complex mz2 = mapRoot(z2, k), mp2 = mapRoot(p2, k);
  gain *= (((k - z1) * (k - z2)) / ((k - p1) * (k - p2))).real();
  c.b1 = float(-(mz1 + mz2).real());
  c.b2 = float((mz1 * mz2).real());
  c.a1 = float(-(mp1 + mp2).real());
  c.a2 = float((mp1 * mp2).real());
  return c;
}

// --- Lifecycle --------------------------------------------------------------------

bool OraCabinet::onInitialize() {
  learning_ = false;
  learnCountdown_ = 0;
  updatePending_ = false;
  rampCountdown_ = 0;
  roomActive_ = roomRequested_ = false;
  roomHold_ = 0;
  masterCurrent_ = masterStep_ = 0.0f;
  bypassCurrent_ = bypassTarget_ = bypassStep_ = 0.0f;
  activeSlotCount_ = 0;
  minSlotDelay_ = 0.0f;
  for (int32_t i = 0; i < kSlots; ++i) {
    slots_[i] = Slot();
    voices_[i] = Voice();
  }
  room_.release();
  room_.initialize();
  room_.activate(false);
  room_.setAir(1.0f);
  // -6 dB.
  setVolume(0.5f);
  masterCurrent_ = masterTarget_;
  return true;
}

void OraCabinet::onRelease() {
  room_.release();
  if (lines_ != nullptr) lines_->distance.release();
  lineMask_ = 0;
}

void OraCabinet::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  const float rate = sampleRate;
  rampBlocks_ = std::max(1, int32_t(double(rate) * 0.05 / double(std::max(1, blockSize)) + 0.5));
  rampFactor_ = 1.0f / float(std::max(1, blockSize) * rampBlocks_);
  learnLength_ = int32_t(double(rate) * 5.0 + 0.5);
  lineMask_ = 0;
  linePosition_ = 0;
  if (lines_ != nullptr && rate > 0.0f && std::isfinite(rate)) {
    const double longest = std::max(2.0, double(rate) * 0.015);
    const double exponent = 1.0 + std::floor(std::log2(longest));
    if (exponent <= 24.0) {
      const int32_t length = int32_t(1) << int32_t(exponent);
      // Room for the longest delay, its interpolation and one chunk.
      const int32_t needed = int32_t(longest) + 2 + kChunk;
      const int32_t size = std::max(length, int32_t(1) << int32_t(std::ceil(std::log2(double(needed)))));
      if (lines_->distance.allocate(size_t(size))) lineMask_ = size - 1;
    }
  }
  room_.prepare(sampleRate, blockSize, rateDivisor);
  for (int32_t s = kSlots - 1; s >= 0; --s) {
    setSlotDistance(s, slots_[s].distance);
    loadSlotResponse(s);
    updateSlotEq(s);
    slots_[s].changed = false;
  }
  snapSlots();
}

void OraCabinet::onReset() {
  for (Voice& v : voices_) std::fill(std::begin(v.state), std::end(v.state), 0.0f);
  if (lines_ != nullptr && lineMask_ > 0)
    std::fill(lines_->distance.data(), lines_->distance.data() + lineMask_ + 1, 0.0f);
  linePosition_ = 0;
  room_.reset();
}

void OraCabinet::onActivate(bool fade) noexcept {
  bypassTarget_ = 1.0f;
  if (fade) {
    updatePending_ = true;
  } else {
    bypassCurrent_ = 1.0f;
    bypassStep_ = 0.0f;
  }
  updateSlotGains();
}

void OraCabinet::onDeactivate(bool fade) noexcept {
  bypassTarget_ = 0.0f;
  if (fade) {
    updatePending_ = true;
  } else {
    bypassCurrent_ = 0.0f;
    bypassStep_ = 0.0f;
  }
}

// --- Slot setters ----------------------------------------------------------------------

void OraCabinet::setSlotOn(int32_t slot, bool on) noexcept {
  if (!validSlot(slot) || slots_[slot].on == on) return;
  Slot& s = slots_[slot];
  if (on) {
    if (activeSlotCount_ >= kSlots) return;
    s.on = true;
    s.voice = activeSlotCount_++;
    Voice& v = voices_[s.voice];
    v = Voice();
    setSlotDistance(slot, s.distance);
    updateCabinetSelection(slot);
    updateSlotEq(slot);
    updateSlotGains();
    return;
  }
  s.reloadPending = false;
  const int32_t freed = s.voice;
  const int32_t last = activeSlotCount_ - 1;
  if (freed >= 0 && freed != last && last >= 0) {
    voices_[freed] = voices_[last];
    for (Slot& other : slots_)
      if (other.voice == last) other.voice = freed;
  }
  s.on = false;
  s.voice = -1;
  activeSlotCount_ = std::max(0, activeSlotCount_ - 1);
  updateMinDelay();
  updateRoomSwitch();
  updateSlotGains();
}

void OraCabinet::setSlotCabinet(int32_t slot, int32_t cabinet) noexcept {
  if (!validSlot(slot)) return;
  cabinet = std::clamp(cabinet, 0, kCabinets - 1);
  if (cabinet == slots_[slot].cabinet && slots_[slot].response >= 0) return;
  slots_[slot].cabinet = cabinet;
  updateCabinetSelection(slot);
}

void OraCabinet::setSlotMicrophone(int32_t slot, int32_t microphone) noexcept {
  if (!validSlot(slot)) return;
  microphone = std::clamp(microphone, 0, kMicrophones - 1);
  if (microphone == slots_[slot].microphone && slots_[slot].response >= 0) return;
  slots_[slot].microphone = microphone;
  updateCabinetSelection(slot);
}

void OraCabinet::setSlotPosition(int32_t slot, int32_t position) noexcept {
  if (!validSlot(slot)) return;
  position = std::clamp(position, 0, kPositions - 1);
  if (position == slots_[slot].position && slots_[slot].response >= 0) return;
  slots_[slot].position = position;
  updateCabinetSelection(slot);
}

void OraCabinet::setSlotSize(int32_t slot, float value) noexcept {
  if (!validSlot(slot) || std::isnan(value)) return;
  const float size = exp2Lookup(1169.1256f + 61.74878f * std::clamp(value, 0.0f, 1.0f));
  if (size == slots_[slot].size) return;
  slots_[slot].size = size;
  updateCabinetSelection(slot);
}

void OraCabinet::setSlotVolume(int32_t slot, float value) noexcept {
  if (!validSlot(slot) || std::isnan(value)) return;
  slots_[slot].volumeGain = exp2Lookup(1000.6843f + 398.63135f * std::clamp(value, 0.0f, 1.0f));
  updateSlotGains();
}

void OraCabinet::setSlotPan(int32_t slot, float value) noexcept {
  if (!validSlot(slot) || std::isnan(value)) return;
  slots_[slot].pan = std::clamp(value, 0.0f, 1.0f);
  updateSlotGains();
}

void OraCabinet::setSlotPhase(int32_t slot, bool inverted) noexcept {
  if (!validSlot(slot)) return;
  slots_[slot].phase = inverted ? -1.0f : 1.0f;
  updateSlotGains();
}

void OraCabinet::setSlotRoom(int32_t slot, float value) noexcept {
  if (!validSlot(slot) || std::isnan(value)) return;
  slots_[slot].room = std::max(0.0f, value);
  updateSlotGains();
  updateRoomSwitch();
}

void OraCabinet::setSlotDistance(int32_t slot, float value) noexcept {
  if (!validSlot(slot) || std::isnan(value)) return;
  Slot& s = slots_[slot];
  s.distance = std::clamp(value, 0.0f, 1.0f);
  if (s.voice < 0) return;
  voices_[s.voice].delaySamples = std::floor(s.distance * s.distance * 0.015f * sampleRate() + 0.5f);
  updateMinDelay();
  if (!running()) {
    snapSlots();
    return;
  }
  bool reloading = false;
  for (const Slot& o : slots_) reloading = reloading || o.reloadPending;
  if (!reloading) updatePending_ = true;
}

void OraCabinet::setSlotBass(int32_t slot, float value) noexcept {
  if (!validSlot(slot) || std::isnan(value)) return;
  slots_[slot].bassGain = exp2Lookup(1050.5132f + 298.9735f * std::clamp(value, 0.0f, 1.0f));
  updateSlotEq(slot);
}

void OraCabinet::setSlotTreble(int32_t slot, float value) noexcept {
  if (!validSlot(slot) || std::isnan(value)) return;
  slots_[slot].trebleGain = exp2Lookup(1050.5132f + 298.9735f * std::clamp(value, 0.0f, 1.0f));
  updateSlotEq(slot);
}

bool OraCabinet::takeSlotChanged(int32_t slot) noexcept {
  if (!validSlot(slot) || !slots_[slot].changed) return false;
  slots_[slot].changed = false;
  return true;
}

// --- Master --------------------------------------------------------------------------

void OraCabinet::setVolume(float value) noexcept {
  if (learning_ || std::isnan(value)) return;
  volumeValue_ = value;
  const float db = kMinVolumeDb + (kMaxVolumeDb - kMinVolumeDb) * value;
  masterTarget_ = exp2Lookup(decibelIndex(db));
  if (running())
    updatePending_ = true;
  else
    masterCurrent_ = masterTarget_, masterStep_ = 0.0f;
}

void OraCabinet::learnVolume(bool on) noexcept {
  if (learning_) {
    finishVolumeLearning();
    return;
  }
  if (!on) {
    learnCountdown_ = 0;
    return;
  }
  learnCountdown_ = learnLength_;
  setVolume(1.0f);
  learning_ = true;
  learnedGain_ = exp2Lookup(decibelIndex(kMaxVolumeDb));
}

void OraCabinet::finishVolumeLearning() noexcept {
  learning_ = false;
  const float gain = std::max(learnedGain_, 1e-6f);
  // The learned gain plays on; the new volume's target ramps from it.
  masterCurrent_ = gain;
  setVolume((20.0f * std::log10(gain) - kMinVolumeDb) / (kMaxVolumeDb - kMinVolumeDb));
  learnCountdown_ = 0;
}

// --- Selection and design ------------------------------------------------------------------

void OraCabinet::updateCabinetSelection(int32_t slot) noexcept {
  Slot& s = slots_[slot];
  s.response = responseIndex(s.cabinet, s.microphone, s.position);
  if (s.voice < 0) {
    s.changed = true;
    return;
  }
  const Voice& v = voices_[s.voice];
  const bool silent = v.gainCurrent[0] == 0.0f && v.gainCurrent[1] == 0.0f && v.gainCurrent[2] == 0.0f &&
                      v.gainCurrent[3] == 0.0f && v.gainTarget[0] == 0.0f && v.gainTarget[1] == 0.0f &&
                      v.gainTarget[2] == 0.0f && v.gainTarget[3] == 0.0f;
  if (silent || !running() || !s.on) {
    loadSlotResponse(slot);
    return;
  }
  Voice& w = voices_[s.voice];
  std::fill(std::begin(w.gainTarget), std::end(w.gainTarget), 0.0f);
  s.reloadPending = true;
  updatePending_ = true;
}

void OraCabinet::loadSlotResponse(int32_t slot) noexcept {
  Slot& s = slots_[slot];
  if (s.response < 0 || s.voice < 0) return;
  const float* record = oraCabinetResponses[s.response];
  const double k = double(s.size) * double(sampleRate()) * kInvPi;
  double g = record[kSections * 8];
  if (s.cabinet < 15 && s.cabinet != 8 && s.microphone == 4) g = -g;
  if (s.cabinet == 9 || (s.cabinet >= 23 && s.cabinet <= 26)) g = -g;
  Voice& v = voices_[s.voice];
  for (int32_t e = 0; e < kSections; ++e) v.sections[e] = designSection(record + e * 8, k, g);
  s.responseGain = float(g);
  s.changed = true;
  std::fill(std::begin(v.gainStep), std::end(v.gainStep), 0.0f);
  std::fill(std::begin(v.gainCurrent), std::end(v.gainCurrent), 0.0f);
  v.eqStep = SectionCoefficients();
  v.eqCurrent = v.eqTarget;
  std::fill(std::begin(v.state), std::end(v.state), 0.0f);
  updateSlotGains();
}

void OraCabinet::updateSlotEq(int32_t slot) noexcept {
  Slot& s = slots_[slot];
  if (s.voice < 0) return;
  const double k = double(sampleRate()) * kInvPi;
  const double b = std::sqrt(double(s.bassGain));
  const double t = std::sqrt(double(s.trebleGain));
  auto w = [k](double f) { return (k - f) / (k + f); };
  const double p1 = w(1975.5 / t), p2 = w(349.23 * b);
  const double z1 = w(1975.5 * t), z2 = w(349.23 / b);
  Voice& v = voices_[s.voice];
  // The shelf's poles and zeros: (1 - z1 z^-1)(1 - z2 z^-1) / (...).
  v.eqTarget.a1 = float(-(p1 + p2));
  v.eqTarget.a2 = float(p1 * p2);
  v.eqTarget.b1 = float(-(z1 + z2));
  v.eqTarget.b2 = float(z1 * z2);
  s.eqGain = float((k + 1975.5 / t) * (k + 349.23 * b) * double(s.trebleGain) / ((k + 1975.5 * t) * (k + 349.23 / b)));
  updateSlotGains();
}

void OraCabinet::updateSlotGains() noexcept {
  for (const Slot& s : slots_)
    if (s.reloadPending) return;
  for (const Slot& s : slots_) {
    if (!s.on || s.voice < 0) continue;
    const float g = s.volumeGain * 2.0f * s.phase * s.responseGain * s.eqGain;
    const float p = s.pan;
    Voice& v = voices_[s.voice];
    v.gainTarget[0] = (1.0f - p) * g;
    v.gainTarget[1] = (1.0f - kRoomShare * p) * g * s.room;
    v.gainTarget[2] = p * g;
    v.gainTarget[3] = kRoomShare * p * g * s.room;
  }
  if (running()) {
    updatePending_ = true;
    return;
  }
  for (int32_t i = 0; i < activeSlotCount_; ++i) {
    Voice& v = voices_[i];
    std::copy(std::begin(v.gainTarget), std::end(v.gainTarget), std::begin(v.gainCurrent));
    std::fill(std::begin(v.gainStep), std::end(v.gainStep), 0.0f);
    v.eqCurrent = v.eqTarget;
    v.eqStep = SectionCoefficients();
  }
}

void OraCabinet::updateMinDelay() noexcept {
  float least = 0.015f * sampleRate() + 1.0f;
  for (int32_t i = 0; i < activeSlotCount_; ++i) least = std::min(least, voices_[i].delaySamples);
  minSlotDelay_ = least;
}

void OraCabinet::updateRoomSwitch() noexcept {
  float sum = 0.0f;
  for (const Slot& s : slots_)
    if (s.on) sum += s.room;
  if (!(sum > 0.0f)) {
    roomRequested_ = false;
    return;
  }
  if (!roomActive_) room_.reset();
  roomActive_ = roomRequested_ = true;
}

// --- Ramps ------------------------------------------------------------------------------

void OraCabinet::startRamps() noexcept {
  const float r = rampFactor_;
  bool moving = false;
  auto step = [&moving, r](float target, float& current, float& inc) {
    inc = (target - current) * r;
    if (inc * inc < 1e-25f) {
      inc = 0.0f;
      current = target;
    } else {
      moving = true;
    }
  };
  for (int32_t i = activeSlotCount_ - 1; i >= 0; --i) {
    Voice& v = voices_[i];
    for (int l = 0; l < 4; ++l) step(v.gainTarget[l], v.gainCurrent[l], v.gainStep[l]);
    step(v.eqTarget.b1, v.eqCurrent.b1, v.eqStep.b1);
    step(v.eqTarget.b2, v.eqCurrent.b2, v.eqStep.b2);
    step(v.eqTarget.a1, v.eqCurrent.a1, v.eqStep.a1);
    step(v.eqTarget.a2, v.eqCurrent.a2, v.eqStep.a2);
    step(v.delaySamples - minSlotDelay_, v.relativeDelay, v.delayStep);
  }
  step(masterTarget_, masterCurrent_, masterStep_);
  step(bypassTarget_, bypassCurrent_, bypassStep_);
  rampCountdown_ = moving ? rampBlocks_ : 1;
}

void OraCabinet::snapSlots() noexcept {
  for (int32_t i = 0; i < activeSlotCount_; ++i) {
    Voice& v = voices_[i];
    std::copy(std::begin(v.gainTarget), std::end(v.gainTarget), std::begin(v.gainCurrent));
    std::fill(std::begin(v.gainStep), std::end(v.gainStep), 0.0f);
    v.eqCurrent = v.eqTarget;
    v.eqStep = SectionCoefficients();
    v.relativeDelay = v.delaySamples - minSlotDelay_;
    v.delayStep = 0.0f;
  }
  masterCurrent_ = masterTarget_;
  masterStep_ = 0.0f;
  bypassCurrent_ = bypassTarget_;
  bypassStep_ = 0.0f;
  for (int32_t s = kSlots - 1; s >= 0; --s) {
    if (!slots_[s].on || !slots_[s].reloadPending) continue;
    slots_[s].reloadPending = false;
    loadSlotResponse(s);
  }
}

void OraCabinet::advanceBlock() noexcept {
  if (roomHold_ > 0 && --roomHold_ == 0) roomActive_ = roomRequested_;
  if (updatePending_) {
    updatePending_ = false;
    startRamps();
    return;
  }
  if (rampCountdown_ > 0 && --rampCountdown_ == 0) {
    snapSlots();
    if (!roomRequested_ && roomActive_) {
      const int32_t length = room_.lineLength();
      roomHold_ = length / std::max(1, blockSize()) + 1;
    }
    finishFadeOut();
  }
}

// --- Block loop ----------------------------------------------------------------------------

void OraCabinet::process(float* left, float* right, int32_t frames) noexcept {
  if (left == nullptr || right == nullptr || frames <= 0) return;
  for (int32_t done = 0; done < frames; done += kChunk) {
    const int32_t n = std::min(kChunk, frames - done);
    processChunk(left + done, right + done, n);
  }
}

void OraCabinet::processChunk(float* left, float* right, int32_t frames) noexcept {
  alignas(16) float dry[kChunk];
  alignas(16) float mix[4][kChunk];
  alignas(16) float x[kChunk];
  for (int32_t i = 0; i < frames; ++i) dry[i] = 0.5f * (left[i] + right[i]);
  for (auto& m : mix) std::fill(m, m + frames, 0.0f);

  const bool haveLine = lines_ != nullptr && lineMask_ > 0 && lines_->distance.size() > size_t(lineMask_);
  const int32_t start = linePosition_;
  if (haveLine) {
    float* line = lines_->distance.data();
    int32_t pos = start;
    for (int32_t i = 0; i < frames; ++i) {
      pos = (pos - 1) & lineMask_;
      line[pos] = dry[i];
    }
    linePosition_ = pos;
  }

  for (int32_t vi = activeSlotCount_ - 1; vi >= 0; --vi) {
    Voice& v = voices_[vi];
    // The delayed input.
    if (haveLine) {
      const float* line = lines_->distance.data();
      int32_t pos = start;
      float d = v.relativeDelay;
      for (int32_t i = 0; i < frames; ++i) {
        pos = (pos - 1) & lineMask_;
        d += v.delayStep;
        const float dd = std::max(0.0f, d);
        const int32_t whole = int32_t(dd);
        const float f = dd - float(whole);
        const float a = line[(pos + whole) & lineMask_];
        const float b = line[(pos + whole + 1) & lineMask_];
        x[i] = a + (b - a) * f;
      }
      v.relativeDelay = d;
    } else {
      std::copy(dry, dry + frames, x);
    }
    // The response's sections, then the shelf (its coefficients ramp).
    for (int32_t e = 0; e < kSections; ++e) {
      const SectionCoefficients& c = v.sections[e];
      if (c.b1 == 0.0f && c.b2 == 0.0f && c.a1 == 0.0f && c.a2 == 0.0f) continue;
      float s1 = v.state[2 * e], s2 = v.state[2 * e + 1];
      for (int32_t i = 0; i < frames; ++i) {
        const float in = x[i];
        const float out = in + s1;
        s1 = c.b1 * in - c.a1 * out + s2;
        s2 = c.b2 * in - c.a2 * out;
        x[i] = out;
      }
      v.state[2 * e] = s1;
      v.state[2 * e + 1] = s2;
    }
    {
      float s1 = v.state[2 * kSections], s2 = v.state[2 * kSections + 1];
      SectionCoefficients c = v.eqCurrent;
      const SectionCoefficients inc = v.eqStep;
      float g[4], gi[4];
      for (int l = 0; l < 4; ++l) g[l] = v.gainCurrent[l], gi[l] = v.gainStep[l];
      for (int32_t i = 0; i < frames; ++i) {
        c.b1 += inc.b1;
        c.b2 += inc.b2;
        c.a1 += inc.a1;
        c.a2 += inc.a2;
        const float in = x[i];
        const float out = in + s1;
        s1 = c.b1 * in - c.a1 * out + s2;
        s2 = c.b2 * in - c.a2 * out;
        for (int l = 0; l < 4; ++l) {
          g[l] += gi[l];
          mix[l][i] += out * g[l];
        }
      }
      v.state[2 * kSections] = s1;
      v.state[2 * kSections + 1] = s2;
      v.eqCurrent = c;
      for (int l = 0; l < 4; ++l) v.gainCurrent[l] = g[l];
    }
  }

  // The room: the sends through the room member, its wet part added.
  if (roomActive_) {
    alignas(16) float sendLeft[kChunk];
    alignas(16) float sendRight[kChunk];
    for (int32_t i = 0; i < frames; ++i) {
      sendLeft[i] = mix[1][i] / kRoomLevel;
      sendRight[i] = mix[3][i] / kRoomLevel;
    }
    alignas(16) float wetLeft[kChunk];
    alignas(16) float wetRight[kChunk];
    std::copy(sendLeft, sendLeft + frames, wetLeft);
    std::copy(sendRight, sendRight + frames, wetRight);
    room_.processBlock(wetLeft, wetRight, frames);
    for (int32_t i = 0; i < frames; ++i) {
      mix[0][i] += wetLeft[i] - sendLeft[i];
      mix[2][i] += wetRight[i] - sendRight[i];
    }
  }

  float master = masterCurrent_;
  float bypass = bypassCurrent_;
  for (int32_t i = 0; i < frames; ++i) {
    master += masterStep_;
    bypass += bypassStep_;
    float l = mix[0][i];
    float r = mix[2][i];
    if (learning_) {
      const float peak = std::max(std::fabs(learnedGain_ * l), std::fabs(learnedGain_ * r));
      if (peak > kLearnPeak) {
        learnedGain_ = kLearnPeak / peak * learnedGain_;
        if (learnedGain_ < exp2Lookup(decibelIndex(kMinVolumeDb))) learnedGain_ = 0.1f;
      }
      if (--learnCountdown_ < 0) {
        finishVolumeLearning();
        master = masterCurrent_;
      }
    }
    const float gain = learning_ ? learnedGain_ : master;
    l *= gain;
    r *= gain;
    left[i] = dry[i] + (l - dry[i]) * bypass;
    right[i] = dry[i] + (r - dry[i]) * bypass;
  }
  masterCurrent_ = master;
  bypassCurrent_ = bypass;
}

}  // namespace VL::DSP
