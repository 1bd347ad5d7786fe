#include "dsp/models/hot_rod.h"

#include <cmath>
#include <type_traits>

#include "dsp/models/shared/hot_rod_stage_ranges.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<HotRodAmp>, "the hot-rod head model is copied as an image");
static_assert(std::is_trivially_copyable_v<HotRodKernelState> && std::is_trivially_copyable_v<HotRodKernelCoefficients>,
              "the model's state and coefficients are plain data");

namespace {

using WaveShapingTables::HotRodRest;
using WaveShapingTables::setGroupLane;

}  // namespace

bool HotRodAmp::onInitialize() {
  ramp_ = ParameterRamp<24>{};
  coefficients_ = HotRodKernelCoefficients{};
  state_ = HotRodKernelState{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  sectionK_ = 0.0;
  for (int32_t& count : rebuilds_) count = 0;

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::HotRodStageTables& t = WaveShapingTables::hotRodStageTables();
  setGroupLane(coefficients_.w1, 0, t.stage1);
  setGroupLane(coefficients_.w1, 1, t.stage5);
  // Lanes 2 and 3 of group 1 are empty: no gain, no bounds, a valid table.
  for (int lane : {2, 3}) coefficients_.w1.tables[lane] = coefficients_.w1.tables[0];
  setGroupLane(coefficients_.w2, 0, t.stage7);
  setGroupLane(coefficients_.w2, 1, t.stage3);
  setGroupLane(coefficients_.w2, 2, t.splitter1);
  setGroupLane(coefficients_.w2, 3, t.splitter2);
  setGroupLane(coefficients_.w3, 0, t.stage2);
  setGroupLane(coefficients_.w3, 1, t.stage4);
  setGroupLane(coefficients_.w3, 2, t.powerTube);
  setGroupLane(coefficients_.w3, 3, t.powerTube);
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);
  coefficients_.outputLevel = kHotRodOutputLevel;
  coefficients_.outputScale = kHotRodOutputScale;
  coefficients_.plateFactor = HotRodRest::kPlateFactor;
  coefficients_.powerReciprocal = HotRodRest::kPowerReciprocal;

  // The filters' rest lanes and the two fixed levels of bank A.
  for (int lane : {int(kGainNetworkRestLane), int(kToneStackRestLane), int(kSplitterLevelLane)})
    ramp_.setTarget(lane, 1.0f, true);
  ramp_.setTarget(kInputLevelLane, 0.88f, true);

  // Every knob at 0.5 with its derived values, the switches off.
  Settings& st = settings_;
  st.bassTaper = potTaper(st.bass);
  st.masterTaper = potTaper(0.8f * st.master);
  st.normalTaper = potTaper(st.preampNormal);
  st.overdriveTaper = potTaper(st.preampOverdrive);
  st.sagDb = -40.0f * (st.sag - 0.5f);
  st.responseSemitones = 48.0f * st.response - 24.0f;
  st.biasFactor = 2.0f - 2.0f * st.bias;
  st.supplyVolts = hotRodSupplyVolts(st.variac);
  coefficients_.supply.supplyVolts = st.supplyVolts;
  applyNormal();
  applyOverdriveVoicing();
  applyChannel();
  updateDepthPresence();
  applyResponse();
  applyBias();
  setParamHz(false);
  ramp_.snapToTargets();
  ramp_.pending = false;
  ramp_.rampState = ParameterRamp<24>::kIdle;

  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void HotRodAmp::onRelease() {}

int32_t HotRodAmp::fadeLength() const noexcept {
  const int64_t length = int64_t(ramp_.rampBlocks) * int64_t(blockSize()) * kHotRodOversampling;
  return length > INT32_MAX ? INT32_MAX : int32_t(length);
}

void HotRodAmp::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = hotRodInternalRate(sampleRate);
  const int32_t subSamples = blockSize > INT32_MAX / kHotRodOversampling ? INT32_MAX : blockSize * kHotRodOversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);

  // The fixed corners: the lanes among them current and target at once.
  const HotRodFixedCoefficients fixed = hotRodFixedCoefficients(rate_.omegaScale);
  coefficients_.cathodeLow = fixed.cathodeLow;
  coefficients_.feedbackHighPass = fixed.feedbackHighPass;
  coefficients_.stage1Low = fixed.stage1Low;
  for (int l = 0; l < 4; ++l) {
    coefficients_.plate2[l] = fixed.plate2[l];
    coefficients_.plate3[l] = fixed.plate3[l];
  }
  ramp_.setTarget(kCathodeShelfLane, fixed.cathodeShelf, true);
  ramp_.setTarget(kCathodeGainLane, fixed.cathodeGain, true);
  ramp_.setTarget(kHighCutLane, fixed.highCut, true);
  ramp_.setTarget(kHighCutGainLane, fixed.highCutGain, true);

  // The two recursive sections and the stage banks.
  const HotRodSections sections = hotRodSections(rate_.rate);
  sectionK_ = sections.K;
  for (int i = 0; i < 5; ++i) coefficients_.r2[i] = sections.d[i];
  for (int i = 0; i < 4; ++i) coefficients_.r1[i] = sections.c[i];
  applyResponse();
  const double K = hotRodBilinearK(rate_.rate);
  coefficients_.n1 = hotRodStageBankA(K);
  const HotRodStageBankB bankB = hotRodStageBankB(K);
  coefficients_.n2 = bankB.lanes;
  coefficients_.n2Pot = bankB.pot;
  applyNormal();
  setParamHz(settings_.hz);
  updateSag();
  rebuildToneStack();
  rebuildOverdriveGainNetwork();
  // The other lanes whose values depend on the rate.
  applyOverdriveVoicing();
  updateDepthPresence();
}

void HotRodAmp::onReset() {
  const CrossfadedIir4 fa = state_.fa, fb = state_.fb;
  state_ = HotRodKernelState{};
  state_.fa = fa;
  state_.fb = fb;
  state_.fa.clear();
  state_.fb.clear();

  // The supply at rest, scaled by the supply voltage.
  const float x = settings_.supplyVolts * (1.0f / HotRodRest::kSupply);
  amp_frame::HotRodSupplyState& supply = state_.supply;
  supply.ripplePhase = HotRodRest::kRipplePhase;
  supply.reservoir = HotRodRest::kReservoir * x;
  supply.screen = HotRodRest::kScreen * x;
  for (int lane = 0; lane < 4; ++lane) supply.nodes[lane] = HotRodRest::kNodes[lane] * x;
  supply.setReciprocals();
}

void HotRodAmp::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }

void HotRodAmp::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void HotRodAmp::advanceBypassFade() noexcept {
  // While Off a stale filter is replaced at once, whatever fade it left.
  const bool off = !isProcessing();
  if (state_.fa.stale && (off || !state_.fa.fading())) rebuildToneStack();
  if (state_.fb.stale && (off || !state_.fb.fading())) rebuildOverdriveGainNetwork();
  EffectBase::advanceBypassFade(ramp_);
}

void HotRodAmp::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.w3.tables[2] == nullptr) return;
  processHotRodBlock(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void HotRodAmp::setParamPreampNormal(float v) noexcept {
  if (!knobInput(v, settings_.preampNormal)) return;
  settings_.normalTaper = potTaper(settings_.preampNormal);
  applyNormal();
}

void HotRodAmp::setParamPreampOverdrive(float v) noexcept {
  if (!knobInput(v, settings_.preampOverdrive)) return;
  settings_.overdriveTaper = potTaper(settings_.preampOverdrive);
  applyOverdriveVoicing();
  state_.fb.stale = true;
}

void HotRodAmp::setParamOverdriveChannel(bool on) noexcept {
  settings_.overdriveChannel = on;
  applyChannel();
}

void HotRodAmp::setParamBass(float v) noexcept {
  if (!changedKnob(v, settings_.bass)) return;
  settings_.bassTaper = potTaper(settings_.bass);
  state_.fa.stale = true;
}

void HotRodAmp::setParamMiddle(float v) noexcept {
  if (!changedKnob(v, settings_.middle)) return;
  state_.fa.stale = true;
}

void HotRodAmp::setParamTreble(float v) noexcept {
  if (!changedKnob(v, settings_.treble)) return;
  state_.fa.stale = true;
}

void HotRodAmp::setParamMaster(float v) noexcept {
  if (!changedKnob(v, settings_.master)) return;
  settings_.masterTaper = potTaper(0.8f * settings_.master);
  state_.fa.stale = true;
}

void HotRodAmp::setParamPresence(float v) noexcept {
  if (!knobInput(v, settings_.presence)) return;
  updateDepthPresence();
}

void HotRodAmp::setParamDepth(float v) noexcept {
  if (!knobInput(v, settings_.depth)) return;
  updateDepthPresence();
}

void HotRodAmp::setParamHz(bool sixtyHz) noexcept {
  settings_.hz = sixtyHz;
  coefficients_.supply.rippleStep = (sixtyHz ? 120.0f : 100.0f) * rate_.period;
}

void HotRodAmp::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyVolts = hotRodSupplyVolts(settings_.variac);
  coefficients_.supply.supplyVolts = settings_.supplyVolts;
  applyBias();
}

void HotRodAmp::setParamSag(float v) noexcept {
  if (!knobInput(v, settings_.sag)) return;
  settings_.sagDb = -40.0f * (settings_.sag - 0.5f);
  updateSag();
}

void HotRodAmp::setParamResponse(float v) noexcept {
  if (!knobInput(v, settings_.response)) return;
  settings_.responseSemitones = 48.0f * settings_.response - 24.0f;
  applyResponse();
}

void HotRodAmp::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  settings_.biasFactor = 2.0f - 2.0f * settings_.bias;
  applyBias();
}

void HotRodAmp::applyNormal() noexcept { write(kNormalTaperLane, settings_.normalTaper); }

void HotRodAmp::applyOverdriveVoicing() noexcept {
  const HotRodOverdriveVoicing v = hotRodOverdriveVoicing(settings_.preampOverdrive, rate_.omegaScale);
  write(kOverdriveCornerLane, v.corner);
  write(kOverdriveShelfLane, v.shelf);
}

void HotRodAmp::applyChannel() noexcept {
  const bool on = settings_.overdriveChannel;
  write(kOverdrivePathLane, on ? kHotRodOverdriveMix : 0.0f);
  write(kNormalPathLane, on ? 0.0f : 1.0f);
}

void HotRodAmp::updateDepthPresence() noexcept {
  const HotRodDepthPresence d = hotRodDepthPresence(settings_.presence, settings_.depth, rate_.omegaScale);
  write(kPresenceCoefLane, d.presenceCoef);
  write(kPresenceGainLane, d.presenceGain);
  write(kDepthCoefALane, d.coefA);
  write(kDepthGainALane, d.gainA);
  write(kFeedbackLowLane, d.coefB);
  write(kDepthCoefCLane, d.coefC);
  write(kDepthGainCLane, d.gainC);
  write(kFeedbackLevelLane, d.level);
}

void HotRodAmp::updateSag() noexcept {
  const HotRodSag c = hotRodSag(settings_.responseSemitones, settings_.sagDb, rate_.period);
  coefficients_.supply.chargeCoef = c.charge;
  coefficients_.supply.loadCoef = c.load;
}

void HotRodAmp::applyResponse() noexcept {
  const HotRodResponse c = hotRodResponse(settings_.responseSemitones, rate_.omegaScale);
  for (int lane = 0; lane < 4; ++lane) coefficients_.supply.response[lane] = c.coef[lane];
  coefficients_.supply.choke = c.choke;
  updateSag();
}

void HotRodAmp::applyBias() noexcept {
  const float bias = hotRodBiasOffset(settings_.supplyVolts, settings_.biasFactor, coefficients_.w3.scale[2]);
  coefficients_.bias[0] = coefficients_.bias[1] = 0.0f;
  coefficients_.bias[2] = coefficients_.bias[3] = bias;
}

void HotRodAmp::rebuildToneStack() noexcept {
  Iir4Coefficients c;
  state_.fa.stale = false;
  const AnaloguePolynomials h =
      hotRodToneStack(settings_.middle, settings_.treble, settings_.bassTaper, settings_.masterTaper);
  if (!bilinearTransform(h, hotRodBilinearK(rate_.rate), 4, c)) return;
  if (state_.fa.rebuild(c, isProcessing(), fadeLength())) ++rebuilds_[0];
}

void HotRodAmp::rebuildOverdriveGainNetwork() noexcept {
  Iir4Coefficients c;
  state_.fb.stale = false;
  if (!bilinearTransform(hotRodOverdriveGainNetwork(settings_.overdriveTaper), hotRodBilinearK(rate_.rate), 4, c))
    return;
  if (state_.fb.rebuild(c, isProcessing(), fadeLength())) ++rebuilds_[1];
}

}  // namespace VL::DSP
