#include "dsp/models/jump.h"

#include <cmath>
#include <type_traits>

#include "dsp/models/shared/jump_stage_ranges.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraJCMmk2>, "the modified lead head model is copied as an image");
static_assert(std::is_trivially_copyable_v<JumpKernelState> && std::is_trivially_copyable_v<JumpKernelCoefficients>,
              "the model's state and coefficients are plain data");

namespace {

using WaveShapingTables::JumpRest;
using WaveShapingTables::StageLookup;

void setLane(JumpTableGroup& group, int lane, const WaveShapingTables::TableBase& table, float trim) {
  const StageLookup s = StageLookup::of(table);
  group.tables[lane] = s.table;
  group.scale[lane] = s.scale * trim;
  group.fraction[lane] = s.fraction;
  group.lower[lane] = s.lower;
  group.upper[lane] = s.upper;
}

}  // namespace

bool OraJCMmk2::onInitialize() {
  ramp_ = ParameterRamp<24>{};
  refresh_ = RampRefresh{};
  coefficients_ = JumpKernelCoefficients{};
  state_ = JumpKernelState{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  speakerLoad_ = KeptSpeakerLoad{};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation). The boost lanes
  // +2 dB, stage 2 +4 dB, the power valves x 0.89.
  const WaveShapingTables::JumpStageTables& t = WaveShapingTables::jumpStageTables();
  setLane(coefficients_.a, 0, t.boost, 1.2589254f);
  setLane(coefficients_.a, 1, t.boost, 1.2589254f);
  setLane(coefficients_.a, 2, t.stage1, 1.0f);
  setLane(coefficients_.a, 3, t.stage2, 1.584894f);
  // The second boost path's table stops a quarter short of its top: beyond
  // that it keeps the slope it has there where the first path flattens.
  coefficients_.a.upper[1] -= 64.0f;
  setLane(coefficients_.b, 0, t.power, JumpRest::kPowerTrim);
  setLane(coefficients_.b, 1, t.power, JumpRest::kPowerTrim);
  setLane(coefficients_.b, 2, t.splitterP, 1.0f);
  setLane(coefficients_.b, 3, t.splitterN, 1.0f);
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);
  coefficients_.powerReciprocal = 1.0f / JumpRest::kPowerSupply;
  coefficients_.plateFactor = JumpRest::kPlateFactor;
  coefficients_.screenShare = JumpRest::kScreenShare;

  // The constant lanes, "Gain Mode" off, every knob at its middle.
  write(kFeedbackLowLane, kJumpFeedbackLowWeight);
  write(kFeedbackPlateLane, kJumpFeedbackPlateWeight);
  write(kGainModeLane, jumpGainModeLevel(false));
  settings_.biasScale = jumpBiasScale(settings_.bias);
  settings_.supplyVoltage = jumpSupplyVoltage(settings_.variac);
  coefficients_.supplyVoltage = settings_.supplyVoltage;
  updatePreamp();
  write(kPreVolumeLane, jumpPreVolumeTaper(settings_.preVolume));
  updateToneStack();
  updatePresence();
  applyPowerBias();
  ramp_.snapToTargets();
  ramp_.pending = false;
  ramp_.rampState = ParameterRamp<24>::kIdle;

  applySpeakerLoad();
  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void OraJCMmk2::onRelease() {}

void OraJCMmk2::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kJumpOversampling);
  const int32_t subSamples = blockSize > INT32_MAX / kJumpOversampling ? INT32_MAX : blockSize * kJumpOversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);

  const JumpFixedCoefficients fixed = jumpFixedCoefficients(rate_.omegaScale);
  for (int lane = 0; lane < 4; ++lane) {
    coefficients_.plate[lane] = fixed.plate[lane];
    coefficients_.powerPlate[lane] = fixed.powerPlate[lane];
  }
  coefficients_.boostLow = fixed.boostLow;
  coefficients_.presenceHigh = fixed.presenceHigh;
  coefficients_.feedbackLow = fixed.feedbackLow;
  coefficients_.supplyFrequency = fixed.supplyFrequency;
  coefficients_.supplyDamping = fixed.supplyDamping;
  coefficients_.rippleStep = (settings_.sixtyHz ? 120.0f : 100.0f) * rate_.period;

  // The networks at the new rate; N1 lane 2 from the pot position now.
  const double K = jumpBilinearK(rate_.rate);
  state_.n1 = jumpStageBlock(K);
  coefficients_.volume = jumpVolumeNetwork(K);
  coefficients_.n2 = jumpSecondBlock(K);
  ramp_.current[kPreVolumeLane] = ramp_.target[kPreVolumeLane];
  ramp_.increment[kPreVolumeLane] = 0.0f;
  coefficients_.volume.form(state_.n1, ramp_.current[kPreVolumeLane]);

  applyResponse();
  updateToneStack();
  updatePresence();
  setParamPreVolume(settings_.preVolume);
  applySpeakerLoad();
  refresh_.due = true;
}

void OraJCMmk2::onReset() {
  const NetworkBank n1 = state_.n1;
  const SpeakerLoadBank bank = state_.bank;
  state_ = JumpKernelState{};
  state_.n1 = n1;
  state_.bank = bank;
  state_.bank.clearState();

  // The supply at rest, scaled by the supply voltage; Nd holds the boost
  // stage's cathode-feedback scale.
  const float x = settings_.supplyVoltage * (1.0f / JumpRest::kSupply);
  state_.ripplePhase = JumpRest::kRipplePhase;
  state_.reservoir = JumpRest::kReservoir * x;
  state_.supplyLow = JumpRest::kSupplyFilter * x;
  for (int lane = 0; lane < 3; ++lane) state_.nodes[lane] = JumpRest::kNodes[lane] * x;
  state_.nodes[3] = WaveShapingTables::jumpStageTables().boost.feedbackGain();
  for (int lane = 0; lane < 4; ++lane) {
    const float n = state_.nodes[lane];
    state_.reciprocals[lane] = 1.0f / (std::fabs(n) < kAmpMinimumSupply ? kAmpMinimumSupply : n);
  }

  // Both power valves at rest: their plates hold the resting current.
  if (coefficients_.b.tables[0] == nullptr) return;
  StageLookup power;
  power.table = coefficients_.b.tables[0];
  power.lower = coefficients_.b.lower[0];
  power.upper = coefficients_.b.upper[0];
  const float drive = coefficients_.screenShare * state_.supplyLow * coefficients_.b.scale[0] + coefficients_.bias[0];
  const float rest = power.at(drive * coefficients_.powerReciprocal + coefficients_.b.fraction[0]);
  state_.plateB[0] = state_.plateB[1] = rest * coefficients_.plateFactor;
}

void OraJCMmk2::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }

void OraJCMmk2::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void OraJCMmk2::advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_, refresh_); }

void OraJCMmk2::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.b.tables[0] == nullptr) return;
  processJumpBlock(state_, coefficients_, ramp_, refresh_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraJCMmk2::setParamPreVolume(float v) noexcept {
  if (!knobInput(v, settings_.preVolume)) return;
  updatePreamp();
  write(kPreVolumeLane, jumpPreVolumeTaper(settings_.preVolume));
}

void OraJCMmk2::setParamMaster(float v) noexcept {
  float knob = settings_.master;
  if (!knobInput(v, knob)) return;
  settings_.master = knob < kJumpMasterLimit ? knob : kJumpMasterLimit;
  updateToneStack();
}

void OraJCMmk2::setParamBass(float v) noexcept {
  if (!knobInput(v, settings_.bass)) return;
  updateToneStack();
}

void OraJCMmk2::setParamMid(float v) noexcept {
  if (!knobInput(v, settings_.mid)) return;
  updateToneStack();
}

void OraJCMmk2::setParamTreble(float v) noexcept {
  if (!knobInput(v, settings_.treble)) return;
  updateToneStack();
}

void OraJCMmk2::setParamPresence(float v) noexcept {
  if (!knobInput(v, settings_.presence)) return;
  updatePresence();
}

void OraJCMmk2::setParamHiGain(bool on) noexcept {
  settings_.hiGain = on;
  write(kGainModeLane, jumpGainModeLevel(on));
  updatePreamp();
}

void OraJCMmk2::setParamHz(bool sixtyHz) noexcept {
  settings_.sixtyHz = sixtyHz;
  coefficients_.rippleStep = (sixtyHz ? 120.0f : 100.0f) * rate_.period;
}

void OraJCMmk2::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyVoltage = jumpSupplyVoltage(settings_.variac);
  coefficients_.supplyVoltage = settings_.supplyVoltage;
  applyPowerBias();
}

void OraJCMmk2::setParamSag(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.sagDb = (knob - 0.5f) * -40.0f;
  updateSag();
}

void OraJCMmk2::setParamResponse(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.responseSemitones = knob * 48.0f - 24.0f;
  applyResponse();
}

void OraJCMmk2::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  settings_.biasScale = jumpBiasScale(settings_.bias);
  applyPowerBias();
}

void OraJCMmk2::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void OraJCMmk2::updateToneStack() noexcept {
  const JumpToneStack c =
      jumpToneStack(settings_.bass, settings_.mid, settings_.treble, settings_.master, rate_.omegaScale);
  write(4, c.lowGainF);
  write(5, c.highGain);
  write(0, c.lowGainE);
  write(1, c.highGainU);
  write(16, c.shapeA);
  write(10, c.poleC);
  write(14, c.poleD);
  write(11, c.poleM);
  write(15, c.poleV);
  write(17, c.poleW);
  write(18, c.normaliser);
}

void OraJCMmk2::updatePreamp() noexcept {
  const JumpPreamp p = jumpPreamp(settings_.preVolume, settings_.hiGain);
  write(kCleanLane, p.clean);
  write(kBlendALane, p.blendA);
  write(kBlendBLane, p.blendB);
}

void OraJCMmk2::updatePresence() noexcept {
  const JumpPresence p = jumpPresence(settings_.presence, rate_.omegaScale);
  write(kPresenceGainLane, p.gain);
  write(kPresenceShapeLane, p.shape);
  write(kPresencePoleLane, p.pole);
}

void OraJCMmk2::updateSag() noexcept {
  const JumpSag c = jumpSag(settings_.responseSemitones, settings_.sagDb, rate_.period);
  coefficients_.chargeCoef = c.charge;
  coefficients_.loadCoef = c.load;
}

void OraJCMmk2::applyResponse() noexcept {
  const JumpResponse c = jumpResponse(settings_.responseSemitones, rate_.omegaScale);
  for (int lane = 0; lane < 4; ++lane) coefficients_.response[lane] = c.pole[lane];
  updateSag();
}

void OraJCMmk2::applyPowerBias() noexcept {
  const float bias = jumpPowerBias(settings_.supplyVoltage, settings_.biasScale, coefficients_.b.scale[0]);
  coefficients_.bias[0] = coefficients_.bias[1] = bias;
  coefficients_.bias[2] = coefficients_.bias[3] = 0.0f;
}

void OraJCMmk2::applySpeakerLoad() noexcept {
  const SpeakerLoadCoefficients c = speakerLoad_.coefficients(rate_.rate, kSpeakerLoadLayout);
  state_.bank.setCoefficients(c);
}

}  // namespace VL::DSP
