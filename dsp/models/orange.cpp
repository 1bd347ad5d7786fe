#include "dsp/models/orange.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraOrange>, "the British high-gain head is copied as an image");
static_assert(std::is_trivially_copyable_v<OrangeKernelState> && std::is_trivially_copyable_v<OrangeKernelCoefficients>,
              "the head's state and coefficients are plain data");

namespace {

using WaveShapingTables::StageLookup;

// The supply's resting point for the default nominal voltage (550 V); a
// reset scales it by the nominal voltage over 550.
constexpr float kRestSupply = 550.0f;
constexpr float kRestReservoir = 520.47186f;
constexpr float kRestRipplePhase = -0.852537f;
constexpr float kRestStageSupply = 411.71655f;  // D1 and E1
constexpr float kRestScreen = 522.6927f;        // F0
constexpr float kRestChoke = 1.2552193f;        // c

void setStage(OrangeKernelCoefficients& k, int lane, const StageLookup& s, float gain = 1.0f) {
  k.stageTables[lane] = s.table;
  k.stageScale[lane] = s.scale * gain;
  k.stageFraction[lane] = s.fraction;
  k.stageLower[lane] = s.lower;
  k.stageUpper[lane] = s.upper;
}

void setPower(OrangeKernelCoefficients& k, int lane, const StageLookup& s) {
  k.powerTables[lane] = s.table;
  k.powerScale[lane] = s.scale;
  k.powerFraction[lane] = s.fraction;
  k.powerLower[lane] = s.lower;
  k.powerUpper[lane] = s.upper;
}

}  // namespace

bool OraOrange::onInitialize() {
  ramp_ = ParameterRamp<20>{};
  coefficients_ = OrangeKernelCoefficients{};
  state_ = OrangeKernelState{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  speakerLoad_ = KeptSpeakerLoad{};
  rest_ = SupplyRest{};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::OrangeStageTables& t = WaveShapingTables::orangeStageTables();
  setStage(coefficients_, 0, StageLookup::of(t.stage2));
  setStage(coefficients_, 1, StageLookup::of(t.stage1), kOrangeInputGain);
  setStage(coefficients_, 2, StageLookup::of(t.stage3));
  setStage(coefficients_, 3, StageLookup::of(t.stage3));
  coefficients_.stage2Rest = t.stage2.operatingPoint();
  const StageLookup power = StageLookup::of(t.power);
  setPower(coefficients_, 0, power);
  setPower(coefficients_, 1, power);
  setPower(coefficients_, 2, StageLookup::of(t.splitterP));
  setPower(coefficients_, 3, StageLookup::of(t.splitterN));
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);

  // Every knob at its middle, the switches off.
  ramp_.setTarget(kBleedLane, kOrangeGainBleed, true);
  applyLoCut();
  applyBass();
  applyTreble();
  applyGain();
  applyPresence();
  ramp_.setTarget(kMasterLane, settings_.master * settings_.master, true);
  applyBrightness();
  setParamHz(false);
  applyPowerBias();
  applyResponse();
  ramp_.snapToTargets();
  ramp_.pending = false;
  ramp_.rampState = ParameterRamp<20>::kIdle;

  applySpeakerLoad();
  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void OraOrange::onRelease() {}

void OraOrange::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kOrangeOversampling);
  const int32_t subSamples = blockSize > INT32_MAX / kOrangeOversampling ? INT32_MAX : blockSize * kOrangeOversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);

  const OrangeFixedPoles p = orangeFixedPoles(rate_.omegaScale);
  coefficients_.envelopePole = p.envelope;
  coefficients_.e2Pole = p.e2;
  coefficients_.s0Pole = p.s0;
  coefficients_.s1Pole = p.s1;
  coefficients_.q0Pole = p.q0;
  coefficients_.k1Pole = p.k1;
  coefficients_.k2Pole = p.k2;
  coefficients_.splitterPole = p.splitter;
  coefficients_.cathodePole = p.cathode;

  rest_.valid = false;
  // Every coefficient that depends on the rate, from the stored settings
  // (Response included).
  applyResponse();
  setParamHz(settings_.sixtyHz);
  applyBass();
  applyTreble();
  applyGain();
  applyPresence();
  applyLoCut();
  applyBrightness();
  applySpeakerLoad();
  state_.refresh = true;
}

void OraOrange::onReset() {
  // The signal state is cleared; the bank's coefficients and the copied
  // tone coefficients are settings.
  const SpeakerLoadBankOrange bank = state_.bank;
  state_ = OrangeKernelState{};
  state_.bank = bank;
  state_.bank.clearState();
  for (int lane = 7; lane < 20; ++lane) state_.tone[lane] = ramp_.current[lane];
  state_.refresh = true;

  // The supply at its resting point: the described seeds scaled by the
  // nominal voltage, then (once there is a rate) the supply alone settled
  // under the power tubes' resting current; the stages at their operating
  // points (every stage's output is relative to it), the clipper's
  // high-pass on its resting output.
  if (!rest_.valid) settleSupply();
  state_.reservoir = rest_.reservoir;
  state_.ripplePhase = rest_.ripplePhase;
  state_.choke = rest_.choke;
  state_.screen = rest_.screen;
  state_.D[1] = rest_.stageSupply;
  state_.E[1] = rest_.stageSupply;
  state_.ag = -0.0063793105f * 0.88f * state_.E[1] * (1.0f - coefficients_.stage2Rest);
  state_.S[0] = orangeGridClipper(orangeBiasShift(0.0f), 0.0f, state_.ag);

  // A stage at rest gives its table's rounding residue rather than exactly
  // 0: the plates and the couplings after them start on it, so nothing
  // steps when the first sub-sample runs.
  using namespace amp_frame;
  const OrangeKernelCoefficients& k = coefficients_;
  alignas(16) float v[4];
  store4(v, lookup4(load4(k.stageFraction), load4(k.stageLower), load4(k.stageUpper), k.stageTables));
  const float m1 = 0.88f * state_.E[1];
  const float d1 = state_.D[1];
  state_.Q[0] = state_.K[0] = v[0] * m1;
  state_.Q[1] = state_.K[1] = v[1] * m1;
  state_.Q[2] = state_.K[2] = v[2] * d1;
  alignas(16) float w[4];
  store4(w, lookup4(load4(k.powerFraction), load4(k.powerLower), load4(k.powerUpper), k.powerTables));
  state_.H[0] = w[2] * d1;
  state_.H[1] = w[3] * d1;
}

void OraOrange::settleSupply() noexcept {
  // The described seeds, scaled by the nominal voltage.
  const float x = settings_.supplyVoltage / kRestSupply;
  SupplyRest r;
  r.reservoir = kRestReservoir * x;
  r.ripplePhase = kRestRipplePhase;
  r.stageSupply = kRestStageSupply * x;
  r.screen = kRestScreen * x;
  r.choke = kRestChoke * x;
  rest_ = r;
  const OrangeKernelCoefficients& k = coefficients_;
  if (!(rate_.rate > 0.0f) || k.powerTables[0] == nullptr) return;
  const StageLookup tube{k.powerTables[0], k.powerScale[0], k.powerFraction[0], k.powerLower[0], k.powerUpper[0], 0.0f};
  // A tenth of a second (the reservoir settles within 5 ms, the choke and
  // screen node within 50 ms), the screen node averaged over the last
  // ripple period.
  const int32_t steps = int32_t(rate_.rate * 0.1f);
  const int32_t period = std::max<int32_t>(1, int32_t(rate_.rate / (settings_.sixtyHz ? 120.0f : 100.0f)));
  double screenSum = 0.0;
  for (int32_t i = 0; i < steps; ++i) {
    const float current =
        998.93f * tube.at((0.12f * r.screen * k.powerScale[0] + k.powerBias[0]) * 0.001f + k.powerFraction[0]);
    r.ripplePhase += k.rippleStep;
    if (r.ripplePhase >= 1.0f) r.ripplePhase -= 2.0f;
    const float gap = k.supplyVoltage - k.supplyVoltage * r.ripplePhase * r.ripplePhase - r.reservoir;
    r.reservoir += (gap > 0.0f ? gap : 0.0f) * k.chargeCoef + 2.0f * current * k.loadCoef;
    r.choke += (r.reservoir - (0.8666667f * r.choke + r.screen)) * k.nodePole;
    r.screen += r.choke * k.nodePole;
    if (i >= steps - period) screenSum += double(r.screen);
  }
  const float mean = float(screenSum / double(std::min(period, steps)));
  r.stageSupply = 0.79f * mean;
  r.valid = true;
  // A supply that left the finite numbers keeps the seeds.
  if (std::isfinite(mean) && std::isfinite(r.reservoir) && std::isfinite(r.screen) && std::isfinite(r.choke)) rest_ = r;
}

void OraOrange::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }

void OraOrange::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void OraOrange::advanceBypassFade() noexcept {
  const bool requested = ramp_.pending;
  EffectBase::advanceBypassFade(ramp_);
  if (requested || ramp_.ramping) state_.refresh = true;
}

void OraOrange::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.stageTables[0] == nullptr || coefficients_.powerTables[0] == nullptr) return;
  processOrangeBlock(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraOrange::write(int lane, float value) noexcept {
  if (!std::isfinite(value)) return;
  ramp_.setTarget(lane, value, snaps());
}

void OraOrange::setParamFAC(float v) noexcept {
  if (!knobInput(v, settings_.loCut)) return;
  applyLoCut();
}

void OraOrange::setParamBass(float v) noexcept {
  if (!knobInput(v, settings_.bass)) return;
  applyBass();
}

void OraOrange::setParamTreble(float v) noexcept {
  if (!knobInput(v, settings_.treble)) return;
  applyTreble();
}

void OraOrange::setParamPresence(float v) noexcept {
  if (!knobInput(v, settings_.presence)) return;
  applyPresence();
}

void OraOrange::setParamGain(float v) noexcept {
  if (!knobInput(v, settings_.gain)) return;
  applyGain();
}

void OraOrange::setParamMaster(float v) noexcept {
  if (!knobInput(v, settings_.master)) return;
  write(kMasterLane, settings_.master * settings_.master);
}

void OraOrange::setParamHz(bool sixtyHz) noexcept {
  rest_.valid = false;
  settings_.sixtyHz = sixtyHz;
  coefficients_.rippleStep = (sixtyHz ? 120.0f : 100.0f) * rate_.period;
}

void OraOrange::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyVoltage = orangeSupplyVoltage(settings_.variac);
  applyPowerBias();
}

void OraOrange::setParamSag(float v) noexcept {
  if (!knobInput(v, settings_.sag)) return;
  settings_.sagDb = (settings_.sag - 0.5f) * -40.0f;
  updateSag();
}

void OraOrange::setParamResponse(float v) noexcept {
  if (!knobInput(v, settings_.response)) return;
  settings_.responseSemitones = settings_.response * 48.0f - 24.0f;
  applyResponse();
}

void OraOrange::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  settings_.biasScale = 2.0f - (settings_.bias + settings_.bias);
  applyPowerBias();
}

void OraOrange::turnOffBrightnessBug(bool on) noexcept {
  settings_.bright = on;
  applyBrightness();
}

void OraOrange::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void OraOrange::applyLoCut() noexcept {
  const OrangeLoCut c = orangeLoCut(settings_.loCut, rate_.omegaScale);
  write(kLoCutGainLane, c.gain);
  write(kLoCutHighLane, c.highPole);
  write(kLoCutLowLane, c.lowPole);
}

void OraOrange::applyBass() noexcept {
  const OrangeBass c = orangeBass(settings_.bass, rate_.omegaScale);
  write(kBassPoleLane, c.pole);
  write(kBassLane, c.boost);
  write(kBassPolyLane, c.poly);
}

void OraOrange::applyTreble() noexcept {
  const OrangeTreble c = orangeTreble(settings_.treble, settings_.gain, rate_.omegaScale);
  write(kGainTrebleLane, c.pole9);
  write(kTrebleLane, c.curve);
  write(kTreblePoleALane, c.poleA);
  write(kTreblePoleBLane, c.poleB);
}

void OraOrange::applyGain() noexcept {
  const OrangeGain c = orangeGain(settings_.gain, settings_.treble, rate_.omegaScale);
  write(kGainPoleLane, c.pole);
  write(kGainLane, c.curve);
  write(kGainTrebleLane, c.pole9);
}

void OraOrange::applyPresence() noexcept {
  const OrangePresence c = orangePresence(settings_.presence, rate_.omegaScale);
  write(kPresencePoleLane, c.pole);
  write(kPresenceLane, c.weight);
}

void OraOrange::applyBrightness() noexcept {
  const OrangeBrightness c = orangeBrightness(settings_.bright, rate_.omegaScale);
  coefficients_.feedbackPole = c.feedbackPole;
  write(kBrightLane, c.outputPole);
}

void OraOrange::applyResponse() noexcept {
  const OrangeResponse c = orangeResponse(settings_.responseSemitones, rate_.rate, rate_.omegaScale);
  coefficients_.supplyPole = c.supplyPole;
  coefficients_.nodePole = c.nodePole;
  updateSag();
}

void OraOrange::updateSag() noexcept {
  rest_.valid = false;
  const OrangeSag c = orangeSag(settings_.responseSemitones, settings_.sagDb, rate_.period);
  coefficients_.chargeCoef = c.charge;
  coefficients_.loadCoef = c.load;
}

void OraOrange::applyPowerBias() noexcept {
  rest_.valid = false;
  coefficients_.supplyVoltage = settings_.supplyVoltage;
  const float bias = orangePowerBias(settings_.supplyVoltage, settings_.biasScale, coefficients_.powerScale[0]);
  coefficients_.powerBias[0] = bias;
  coefficients_.powerBias[1] = bias;
  coefficients_.powerBias[2] = 0.0f;
  coefficients_.powerBias[3] = 0.0f;
}

void OraOrange::applySpeakerLoad() noexcept {
  state_.bank.setCoefficients(speakerLoad_.orangeCoefficients(rate_.rate, kSpeakerLoadLayout));
}

}  // namespace VL::DSP
