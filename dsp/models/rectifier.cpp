#include "dsp/models/rectifier.h"

#include <type_traits>

#include "dsp/models/shared/rectifier_stage_ranges.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraRectifier>, "the four-mode head model is copied as an image");
static_assert(std::is_trivially_copyable_v<RectifierKernelState> &&
                  std::is_trivially_copyable_v<RectifierKernelCoefficients>,
              "the model's state and coefficients are plain data");

namespace {

using WaveShapingTables::RectifierRest;
using WaveShapingTables::StageLookup;

}  // namespace

bool OraRectifier::onInitialize() {
  ramp_ = ParameterRamp<12>{};
  coefficients_ = RectifierKernelCoefficients{};
  state_ = RectifierKernelState{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  speakerLoad_ = KeptSpeakerLoad{};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::RectifierStageTables& t = WaveShapingTables::rectifierStageTables();
  const StageLookup stages[4] = {StageLookup::of(t.stage1), StageLookup::of(t.stage2), StageLookup::of(t.stage3),
                                 StageLookup::of(t.stage4)};
  const StageLookup inverter[2] = {StageLookup::of(t.splitterB), StageLookup::of(t.splitterA)};
  const StageLookup power = StageLookup::of(t.power);
  for (int lane = 0; lane < 4; ++lane) {
    coefficients_.tables[lane] = stages[lane].table;
    coefficients_.scale[lane] = stages[lane].scale;
    coefficients_.fraction[lane] = stages[lane].fraction;
    coefficients_.lower[lane] = stages[lane].lower;
    coefficients_.upper[lane] = stages[lane].upper;
    coefficients_.cathodeScale[lane] = stages[lane].feedback;
    const StageLookup& side = inverter[lane % 2];
    coefficients_.inverterTables[lane] = side.table;
    coefficients_.inverterScale[lane] = side.scale;
    coefficients_.inverterFraction[lane] = side.fraction;
    coefficients_.inverterLower[lane] = side.lower;
    coefficients_.inverterUpper[lane] = side.upper;
    coefficients_.powerScale[lane] = lane < 2 ? power.scale : 0.0f;
    coefficients_.powerFraction[lane] = lane < 2 ? power.fraction : 0.0f;
    coefficients_.powerLower[lane] = power.lower;
    coefficients_.powerUpper[lane] = power.upper;
  }
  // The third stage has no cathode path: its state stays 0.
  coefficients_.cathodeScale[2] = 0.0f;
  coefficients_.cathode[2] = 1.0f;
  coefficients_.powerTable = power.table;
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);

  // Every knob at its middle, Mode 0, 50 Hz, no load.
  Settings& st = settings_;
  st.gainFactors = rectifierGain(st.gain);
  st.masterGain = rectifierMasterGain(st.master);
  st.midFactor = rectifierMidFactor(st.mid);
  st.trebleFactors = rectifierTreble(st.treble);
  write(kTrebleLane, st.trebleFactors.lane3);
  st.presenceFactors = rectifierPresence(st.presence);
  coefficients_.presenceHigh = st.presenceFactors.high;
  coefficients_.presenceFull = st.presenceFactors.low;
  st.supplyVolts = rectifierSupplyVolts(st.variac);
  applySupply();
  applyMode();
  setParamHz(false);
  applySpeakerLoad();
  ramp_.snapToTargets();
  ramp_.pending = false;
  ramp_.rampState = ParameterRamp<12>::kIdle;

  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void OraRectifier::onRelease() {}

void OraRectifier::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kRectifierOversampling);
  const int32_t subSamples =
      blockSize > INT32_MAX / kRectifierOversampling ? INT32_MAX : blockSize * kRectifierOversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);

  const RectifierFixedCoefficients fixed = rectifierFixedCoefficients(rate_.omegaScale);
  for (int lane = 0; lane < 4; ++lane) {
    coefficients_.coupling[lane] = fixed.coupling[lane];
    coefficients_.plate[lane] = fixed.plate[lane];
    coefficients_.toneLow[lane] = fixed.toneLow[lane];
    coefficients_.inverterCoupling[lane] = fixed.inverterCoupling[lane % 2];
  }
  coefficients_.toneHigh[0] = fixed.toneHigh0;
  coefficients_.feedbackHigh = fixed.feedbackHigh;
  coefficients_.presenceLow = fixed.presenceLow;
  coefficients_.feedbackSense = fixed.feedbackSense;
  coefficients_.inverterPlate = fixed.inverterPlate;
  coefficients_.inverterOutput = fixed.inverterOutput;
  coefficients_.dcHigh = fixed.dcHigh;

  // The rate-dependent setters again.
  applyMode();
  coefficients_.toneHigh[1] = rectifierNotePole(71.0f - 32.0f * settings_.bass, rate_.omegaScale);
  coefficients_.chargeCoef = rectifierCharge(settings_.sag, rate_.period);
  applyResponse();
  setParamHz(settings_.hz);
  applySpeakerLoad();
}

void OraRectifier::onReset() {
  // The signal state is cleared; the bank's coefficients are settings and
  // stay.
  const SpeakerLoadBank bank = state_.bank;
  const float dc = state_.dc;
  state_ = RectifierKernelState{};
  state_.bank = bank;
  state_.bank.clearState();
  state_.dc = dc;

  // The supply at its resting point, scaled by the nominal supply; every
  // stage rests at its operating point, where its output is 0.
  const float x = settings_.supplyVolts * (1.0f / RectifierRest::kSupply);
  state_.ripplePhase = RectifierRest::kRipplePhase;
  state_.reservoir = settings_.supplyVolts * RectifierRest::kReservoir;
  state_.screenNode = RectifierRest::kScreen * x;
  state_.supplyChain[0] = RectifierRest::kChoke * x;
  state_.supplyChain[1] = RectifierRest::kNode2 * x;
  state_.supplyChain[2] = RectifierRest::kNode3 * x;
  // The first stage's supply lands at once.
  ramp_.current[kFirstStageSupplyLane] = ramp_.target[kFirstStageSupplyLane];
  ramp_.increment[kFirstStageSupplyLane] = 0.0f;
}

void OraRectifier::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }

void OraRectifier::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void OraRectifier::advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_); }

void OraRectifier::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.tables[0] == nullptr || coefficients_.powerTable == nullptr) return;
  processRectifierBlock(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraRectifier::setParamMaster(float v) noexcept {
  if (!knobInput(v, settings_.master)) return;
  settings_.masterGain = rectifierMasterGain(settings_.master);
  updateToneStack();
}

void OraRectifier::setParamGain(float v) noexcept {
  if (!knobInput(v, settings_.gain)) return;
  settings_.gainFactors = rectifierGain(settings_.gain);
  updateToneStack();
}

void OraRectifier::setParamBass(float v) noexcept {
  if (!knobInput(v, settings_.bass)) return;
  coefficients_.toneHigh[1] = rectifierNotePole(71.0f - 32.0f * settings_.bass, rate_.omegaScale);
}

void OraRectifier::setParamMid(float v) noexcept {
  if (!knobInput(v, settings_.mid)) return;
  settings_.midFactor = rectifierMidFactor(settings_.mid);
  updateToneStack();
}

void OraRectifier::setParamTreble(float v) noexcept {
  if (!knobInput(v, settings_.treble)) return;
  settings_.trebleFactors = rectifierTreble(settings_.treble);
  write(kTrebleLane, settings_.trebleFactors.lane3);
  updateToneStack();
}

void OraRectifier::setParamPresence(float v) noexcept {
  if (!knobInput(v, settings_.presence)) return;
  settings_.presenceFactors = rectifierPresence(settings_.presence);
  coefficients_.presenceHigh = settings_.presenceFactors.high;
  coefficients_.presenceFull = settings_.presenceFactors.low;
  updateToneStack();
}

void OraRectifier::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyVolts = rectifierSupplyVolts(settings_.variac);
  applySupply();
}

void OraRectifier::setParamSag(float v) noexcept {
  if (!knobInput(v, settings_.sag)) return;
  coefficients_.chargeCoef = rectifierCharge(settings_.sag, rate_.period);
}

void OraRectifier::setParamResponse(float v) noexcept {
  if (!knobInput(v, settings_.response)) return;
  applyResponse();
}

void OraRectifier::setParamMode(int32_t v) noexcept {
  settings_.mode = rectifierModeControl(v);
  applyMode();
}

void OraRectifier::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  applyBias();
}

void OraRectifier::setParamHz(bool sixtyHz) noexcept {
  settings_.hz = sixtyHz;
  coefficients_.rippleStep = (sixtyHz ? 120.0f : 100.0f) * rate_.period;
}

void OraRectifier::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void OraRectifier::updateToneStack() noexcept {
  const Settings& st = settings_;
  const RectifierToneLanes t = rectifierToneStack(st.gainFactors, st.masterGain, st.midFactor, st.trebleFactors.factor,
                                                  st.presenceFactors, st.modeVoicing);
  for (int lane : {0, 1, 2, 4, 5, 6, 7}) write(lane, t.lane[lane]);
}

void OraRectifier::applyMode() noexcept {
  const RectifierMode m = rectifierMode(settings_.mode, rate_.omegaScale);
  settings_.modeVoicing = m;
  for (int lane : {0, 1, 3}) coefficients_.cathode[lane] = m.cathode;
  coefficients_.toneHigh[2] = m.cornerH2;
  coefficients_.toneHigh[3] = m.cornerH3;
  coefficients_.feedbackFactor = m.feedback;
  applyOutputFactor();
  updateToneStack();
}

void OraRectifier::applyBias() noexcept {
  const float bias = rectifierPowerBias(settings_.supplyVolts, settings_.bias, coefficients_.powerScale[0]);
  coefficients_.powerBias[0] = coefficients_.powerBias[1] = bias;
}

void OraRectifier::applySupply() noexcept {
  coefficients_.supplyVoltage = settings_.supplyVolts;
  write(kFirstStageSupplyLane, kRectifierFirstStageShare * settings_.supplyVolts);
  applyBias();
}

void OraRectifier::applyResponse() noexcept {
  const RectifierResponse r = rectifierResponse(settings_.response, rate_.rate, rate_.omegaScale);
  coefficients_.loadCoef = r.load;
  for (int lane = 0; lane < 4; ++lane) coefficients_.supplyPoles[lane] = r.pole[lane];
}

void OraRectifier::applySpeakerLoad() noexcept {
  const SpeakerLoadCoefficients c = speakerLoad_.coefficients(rate_.rate, kSpeakerLoadLayout);
  state_.bank.setCoefficients(c);
  settings_.speakerFactor = c.outputFactor;
  applyOutputFactor();
}

void OraRectifier::applyOutputFactor() noexcept {
  coefficients_.outputFactor = settings_.speakerFactor * settings_.modeVoicing.output;
}

}  // namespace VL::DSP
