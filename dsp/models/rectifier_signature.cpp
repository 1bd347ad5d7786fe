#include "dsp/models/rectifier_signature.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/base/exp2_table.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraRectifierSignature>, "the signature head model is copied as an image");
static_assert(std::is_trivially_copyable_v<SignatureKernelState> &&
                  std::is_trivially_copyable_v<SignatureKernelCoefficients>,
              "the model's state and coefficients are plain data");

namespace {

using WaveShapingTables::setGroupLane;

// Where the head settles with silence at its defaults (Mode 3, every knob
// at 0.5) on the nominal supply (509 V); the supply values scale with the
// supply. The splitter's following plate rests a little below 0.
constexpr float kRestSupply = 509.0f;
constexpr float kRestReservoir = 498.7413f;
constexpr float kRestRipple = 0.6939815f;
constexpr float kRestScreen = 491.1245f;
constexpr float kRestNodes[4] = {0.4437311f, 456.7429f, 429.9177f, 428.5824f};
constexpr float kRestPowerPlates[2] = {251.6918f, 251.6936f};
constexpr float kRestSplitterPlate = -0.9625894f;

// The resting state of first-order lane `lane` of `bank` under the constant
// input x: the fixed point of s = w1 y + w2 x + w3 z on the segment the
// resting v falls on (below the knee first). Answers the state and the
// lane's output.
void restLane(const NetworkBank& b, int lane, double x, float& state, float& output) noexcept {
  const double a = b.a[lane], w1 = b.w1[lane], w2 = b.w2[lane], w3 = b.w3[lane];
  // Below the knee: y = k1 v, z = 0.
  const double k1 = b.k1[lane];
  const double below = (w1 * k1 * a + w2) * x / (1.0 - w1 * k1);
  if (a * x + below <= double(b.th[lane])) {
    state = float(below);
    output = float(k1 * (a * x + below));
    return;
  }
  // Above it: y = k2 v + c2, z = k3 v + c3.
  const double k2 = b.k2[lane], c2 = b.c2[lane], k3 = b.k3[lane], c3 = b.c3[lane];
  const double above = ((w1 * k2 + w3 * k3) * a * x + w1 * c2 + w2 * x + w3 * c3) / (1.0 - w1 * k2 - w3 * k3);
  state = float(above);
  output = float(k2 * (a * x + above) + c2);
}

float notePole(float note, float omegaScale) noexcept { return onePole(exp2Lookup(noteIndex(note)), omegaScale); }

}  // namespace

bool OraRectifierSignature::onInitialize() {
  ramp_ = ParameterRamp<20>{};
  coefficients_ = SignatureKernelCoefficients{};
  state_ = SignatureKernelState{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  speakerLoad_ = KeptSpeakerLoad{};
  toneStale_ = false;
  toneRebuilds_ = 0;

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::SignatureStageTables& t = WaveShapingTables::signatureStageTables();
  setGroupLane(coefficients_.wa, 0, t.stage1);
  setGroupLane(coefficients_.wa, 1, t.stage3);
  setGroupLane(coefficients_.wa, 2, t.splitterP);
  setGroupLane(coefficients_.wa, 3, t.splitterN);
  setGroupLane(coefficients_.wb, 0, t.stage2);
  setGroupLane(coefficients_.wb, 1, t.stage4);
  setGroupLane(coefficients_.wb, 2, t.power);
  setGroupLane(coefficients_.wb, 3, t.power);
  // The fixed trims: stage 2 +4 dB, the splitter sides +2 dB.
  coefficients_.wb.scale[0] *= 1.58489323f;
  coefficients_.wa.scale[2] *= 1.25892544f;
  coefficients_.wa.scale[3] *= 1.25892544f;
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);
  for (int lane = 0; lane < 4; ++lane) {
    coefficients_.clampLower[lane] = -kSignatureUnbounded;
    coefficients_.clampUpper[lane] = kSignatureUnbounded;
  }

  // Every knob at its middle, Mode 3, 50 Hz, no load. Mode 3 is taken
  // whatever mode an earlier life of the model left.
  Settings& st = settings_;
  st.sagDb = -40.0f * (st.sag - 0.5f);
  st.responseSemitones = 48.0f * st.response - 24.0f;
  st.biasFactor = 2.0f - 2.0f * st.bias;
  st.mode = 3;
  ramp_.setTarget(kToneFadeLane, 1.0f, true);
  applySupply();
  applyMode();
  setParamHz(false);
  applySpeakerLoad();
  ramp_.snapToTargets();
  ramp_.pending = false;
  ramp_.rampState = ParameterRamp<20>::kIdle;

  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void OraRectifierSignature::onRelease() {}

void OraRectifierSignature::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kSignatureOversampling);
  const int32_t subSamples =
      blockSize > INT32_MAX / kSignatureOversampling ? INT32_MAX : blockSize * kSignatureOversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);

  const float w = rate_.omegaScale;
  coefficients_.cathodeLow = notePole(50.0f, w);
  coefficients_.plateA[0] = 0.0f;  // ramp lane 12
  coefficients_.plateA[1] = notePole(89.0f, w);
  coefficients_.plateA[2] = coefficients_.plateA[3] = notePole(115.0f, w);
  coefficients_.brightHigh = notePole(113.0f, w);
  coefficients_.smoothing[0] = notePole(103.0f, w);
  coefficients_.smoothing[1] = notePole(110.0f, w);
  coefficients_.smoothing[2] = coefficients_.smoothing[3] = 1.0f;
  coefficients_.plateB[0] = notePole(113.0f, w);
  coefficients_.plateB[1] = notePole(122.0f, w);
  coefficients_.plateB[2] = coefficients_.plateB[3] = notePole(123.0f, w);
  signatureNetworkBanks(2.0 * double(rate_.rate), coefficients_.n1, coefficients_.n2);

  // The rate-dependent setters again, the tone stack at once.
  applyPresence();
  applyGain();
  applyResponse();
  setParamHz(settings_.hz);
  applySpeakerLoad();
  rebuildToneStack();
}

void OraRectifierSignature::onReset() {
  // The signal state is cleared; the tone stacks and the bank keep their
  // coefficients.
  const SignatureKernelState kept = state_;
  state_ = SignatureKernelState{};
  state_.tone = kept.tone;
  state_.previousTone = kept.previousTone;
  for (float& x : state_.tone.state) x = 0.0f;
  for (float& x : state_.previousTone.state) x = 0.0f;
  state_.bank = kept.bank;
  state_.bank.clearState();

  const float x = settings_.supplyVolts * (1.0f / kRestSupply);
  state_.reservoir = kRestReservoir * x;
  state_.ripplePhase = kRestRipple;
  state_.screen = kRestScreen * x;
  for (int lane = 0; lane < 4; ++lane) state_.nodes[lane] = kRestNodes[lane] * x;
  state_.setReciprocals();
  state_.plateB[2] = kRestPowerPlates[0];
  state_.plateB[3] = kRestPowerPlates[1];
  state_.plateA[2] = kRestSplitterPlate;
  // The network lanes whose grid conducts at rest (bank 1's lane 2 with a
  // knee below 0) or that carry the splitter's resting plate (bank 2's
  // lanes 2 and 3), and the low-passes behind them.
  float unused = 0.0f;
  for (int lane = 0; lane < 4; ++lane)
    if (coefficients_.n1.q1[lane] == 0.0f) restLane(coefficients_.n1, lane, 0.0, state_.n1.s[lane], unused);
  for (int lane = 1; lane < 4; ++lane)
    restLane(coefficients_.n2, lane, state_.plateA[lane], state_.n2.s[lane], state_.smoothing[lane]);
}

void OraRectifierSignature::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }

void OraRectifierSignature::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void OraRectifierSignature::advanceBypassFade() noexcept {
  const bool rampBusy = ramp_.rampState == ParameterRamp<20>::kStarted || ramp_.ramping;
  if (toneStale_ && (!isProcessing() || !rampBusy)) rebuildToneStack();
  EffectBase::advanceBypassFade(ramp_);
}

void OraRectifierSignature::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.wb.tables[2] == nullptr) return;
  processSignatureBlock(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraRectifierSignature::setParamMaster(float v) noexcept {
  if (!knobInput(v, settings_.master)) return;
  applyPresence();
}

void OraRectifierSignature::setParamGain(float v) noexcept {
  if (!knobInput(v, settings_.gain)) return;
  applyGain();
}

void OraRectifierSignature::setParamBass(float v) noexcept {
  if (changedKnob(v, settings_.bass)) toneStale_ = true;
}

void OraRectifierSignature::setParamMid(float v) noexcept {
  if (changedKnob(v, settings_.mid)) toneStale_ = true;
}

void OraRectifierSignature::setParamTreble(float v) noexcept {
  if (changedKnob(v, settings_.treble)) toneStale_ = true;
}

void OraRectifierSignature::setParamPresence(float v) noexcept {
  if (!knobInput(v, settings_.presence)) return;
  applyPresence();
  if (settings_.mode == 2) toneStale_ = true;
}

void OraRectifierSignature::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  applySupply();
}

void OraRectifierSignature::setParamSag(float v) noexcept {
  if (!knobInput(v, settings_.sag)) return;
  settings_.sagDb = -40.0f * (settings_.sag - 0.5f);
  applyResponse();
}

void OraRectifierSignature::setParamResponse(float v) noexcept {
  if (!knobInput(v, settings_.response)) return;
  settings_.responseSemitones = 48.0f * settings_.response - 24.0f;
  applyResponse();
}

void OraRectifierSignature::setParamMode(int32_t v) noexcept {
  const int32_t mode = std::clamp(v, int32_t(0), int32_t(3));
  if (mode == settings_.mode) return;
  settings_.mode = mode;
  applyMode();
  toneStale_ = true;
}

void OraRectifierSignature::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  settings_.biasFactor = 2.0f - 2.0f * settings_.bias;
  applyBias();
}

void OraRectifierSignature::setParamHz(bool sixtyHz) noexcept {
  settings_.hz = sixtyHz;
  coefficients_.rippleStep = (sixtyHz ? 120.0f : 100.0f) * rate_.period;
}

void OraRectifierSignature::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void OraRectifierSignature::applyPresence() noexcept {
  const SignaturePresence p = signaturePresence(settings_.presence, settings_.master, settings_.mode, rate_.omegaScale);
  for (int lane : {0, 1, 2, 3, 17, 18}) write(lane, p.lane[lane]);
}

void OraRectifierSignature::applyGain() noexcept {
  const SignatureGainVoicing g = signatureGainVoicing(settings_.gain, settings_.mode, rate_.rate, rate_.omegaScale);
  for (int lane = 5; lane <= 15; ++lane) write(lane, g.lane[lane]);
}

void OraRectifierSignature::applyMode() noexcept {
  applyPresence();
  applyGain();
  write(kModeLevelLane, signatureModeLevel(settings_.mode));
  // Modes 2 and 3: the power valves stop at their tables' ends.
  const bool saturates = settings_.mode == 2 || settings_.mode == 3;
  for (int lane : {2, 3}) {
    coefficients_.clampLower[lane] = saturates ? coefficients_.wb.lower[lane] : -kSignatureUnbounded;
    coefficients_.clampUpper[lane] = saturates ? coefficients_.wb.upper[lane] : kSignatureUnbounded;
  }
}

void OraRectifierSignature::applySupply() noexcept {
  settings_.supplyVolts = std::max(5.0f, 1018.0f * settings_.variac);
  coefficients_.supplyVolts = settings_.supplyVolts;
  applyBias();
}

void OraRectifierSignature::applyResponse() noexcept {
  const float r = settings_.responseSemitones;
  const float notes[4] = {r - 9.0f, r - 27.0f, r - 63.0f, r - 68.0f};
  for (int lane = 0; lane < 4; ++lane) coefficients_.supplyPoles[lane] = notePole(notes[lane], rate_.omegaScale);
  coefficients_.loadCoef = -1000.0f * exp2Lookup(661.84766f + 4.982892f * r) * rate_.period;
  coefficients_.chargeCoef = 1000.0f * exp2Lookup(1200.0f + 9.965784f * settings_.sagDb + 4.982892f * r) * rate_.period;
}

void OraRectifierSignature::applyBias() noexcept {
  const float bias = (settings_.supplyVolts * -0.08447937f * settings_.biasFactor - 58.4f) * coefficients_.wb.scale[2];
  coefficients_.biasB[0] = coefficients_.biasB[1] = 0.0f;
  coefficients_.biasB[2] = coefficients_.biasB[3] = bias;
}

void OraRectifierSignature::applySpeakerLoad() noexcept {
  state_.bank.setCoefficients(speakerLoad_.coefficients(rate_.rate, kSpeakerLoadLayout));
}

void OraRectifierSignature::rebuildToneStack() noexcept {
  toneStale_ = false;
  if (!(rate_.rate > 0.0f)) return;
  StateSpaceToneStack next;
  if (!signatureToneStack(settings_.bass, settings_.mid, settings_.treble, settings_.presence, settings_.mode,
                          rate_.rate, next))
    return;
  ++toneRebuilds_;
  if (isProcessing()) {
    state_.previousTone = state_.tone;
    state_.toneFading = true;
    ramp_.current[kToneFadeLane] = 0.0f;
    ramp_.setTarget(kToneFadeLane, 1.0f);
  } else {
    state_.toneFading = false;
  }
  state_.tone = next;
}

}  // namespace VL::DSP
