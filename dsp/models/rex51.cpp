#include "dsp/models/rex51.h"

#include <cmath>
#include <type_traits>

#include "dsp/models/shared/rex51_stage_ranges.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<Rex51Amp>, "the two-channel head model is copied as an image");
static_assert(std::is_trivially_copyable_v<Rex51KernelState> && std::is_trivially_copyable_v<Rex51KernelCoefficients>,
              "the model's state and coefficients are plain data");

namespace {

using WaveShapingTables::Rex51Rest;
using WaveShapingTables::setGroupLane;

}  // namespace

bool Rex51Amp::onInitialize() {
  ramp_ = ParameterRamp<28>{};
  coefficients_ = Rex51KernelCoefficients{};
  state_ = Rex51KernelState{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  for (int32_t& count : rebuilds_) count = 0;

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::Rex51StageTables& t = WaveShapingTables::rex51StageTables();
  setGroupLane(coefficients_.w1, 0, t.stage1);
  setGroupLane(coefficients_.w1, 1, t.stage8);
  setGroupLane(coefficients_.w1, 2, t.stage3Lead);
  setGroupLane(coefficients_.w1, 3, t.stage3Rhythm);
  setGroupLane(coefficients_.w2, 0, t.stage4);
  setGroupLane(coefficients_.w3, 0, t.stage2Lead);
  setGroupLane(coefficients_.w3, 1, t.stage5);
  setGroupLane(coefficients_.w3, 2, t.splitter1);
  setGroupLane(coefficients_.w3, 3, t.splitter2);
  setGroupLane(coefficients_.w4, 0, t.stage2Rhythm);
  setGroupLane(coefficients_.w4, 1, t.stage6);
  setGroupLane(coefficients_.w4, 2, t.powerTube);
  setGroupLane(coefficients_.w4, 3, t.powerTube);
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);
  coefficients_.outputLevel = kRex51OutputLevel;
  coefficients_.outputScale = kRex51OutputScale;
  coefficients_.plateFactor = kRex51PlateFactor;
  coefficients_.powerReciprocal = kRex51PowerReciprocal;

  // The crossfade rest lanes.
  for (int lane : {int(kToneStackRestLane), int(kLeadNetworkRestLane), int(kPresenceNetworkRestLane)})
    ramp_.setTarget(lane, 1.0f, true);

  // Every knob at 0.5 with its derived values, the switches off.
  Settings& st = settings_;
  st.preGainLeadTaper = interpolate11(kRex51PotTaper1, st.preGainLead);
  st.bassTaper = interpolate11(kRex51PotTaper1, st.bass);
  st.postGainTaper = interpolate11(kRex51PotTaper2, st.postGain);
  st.presenceTaper = interpolate11(kRex51PotTaper3, st.presence);
  st.resonanceTaper = interpolate11(kRex51PotTaper1, st.resonance);
  st.sagDb = (st.sag - 0.5f) * -40.0f;
  st.responseSemitones = 48.0f * st.response - 24.0f;
  st.biasFactor = 2.0f - 2.0f * st.bias;
  st.supplyVolts = rex51SupplyVolts(st.variac);
  coefficients_.supplyVolts = st.supplyVolts;
  updateRhythmPreamp();
  applyChannel();
  write(kInputLevelLane, kRex51LowInputLevel);
  applyPresence();
  applyResponse();
  applyBias();
  setParamHz(false);
  ramp_.snapToTargets();
  ramp_.pending = false;
  ramp_.rampState = ParameterRamp<28>::kIdle;

  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void Rex51Amp::onRelease() {}

int32_t Rex51Amp::fadeLength() const noexcept {
  const int64_t length = int64_t(ramp_.rampBlocks) * int64_t(blockSize()) * kRex51Oversampling;
  return length > INT32_MAX ? INT32_MAX : int32_t(length);
}

void Rex51Amp::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = rex51InternalRate(sampleRate);
  const int32_t subSamples = blockSize > INT32_MAX / kRex51Oversampling ? INT32_MAX : blockSize * kRex51Oversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);

  const Rex51FixedCoefficients fixed = rex51FixedCoefficients(rate_.omegaScale);
  write(kCathodeLane, fixed.preampCathode);
  coefficients_.rhythmStage2Cathode = fixed.rhythmStage2Cathode;
  coefficients_.stage4Low = fixed.stage4Low;
  coefficients_.stage8Plate = fixed.stage8Plate;
  coefficients_.stage3Plate = fixed.stage3Plate;
  coefficients_.leadHighPass = fixed.leadHighPass;
  coefficients_.rhythmHighPass = fixed.rhythmHighPass;
  coefficients_.leadHighGain = fixed.leadHighGain;
  coefficients_.rhythmHighGain = fixed.rhythmHighGain;
  coefficients_.stage5Low = fixed.stage5Low;
  coefficients_.splitter1Low = fixed.splitter1Low;
  coefficients_.splitter2Low = fixed.splitter2Low;

  applyResponse();
  const double K = rex51BilinearK(rate_.rate);
  coefficients_.n1 = rex51ClampBank(1, K);
  coefficients_.n2 = rex51ClampBank(2, K);
  coefficients_.n3 = rex51ClampBank(3, K);
  setParamHz(settings_.hz);
  updateSag();
  updateLeadPreamp();
  rebuildLeadGainNetwork();
  updateRhythmPreamp();
  rebuildPresenceNetwork();
  rebuildToneStack();
  // The rate-dependent lanes of the channel and of Presence.
  applyChannel();
  applyPresence();
  Iir4Coefficients output;
  if (bilinearTransform(rex51OutputSection(), K, 3, output)) {
    state_.f4.setCoefficients(output);
    state_.f4.clearHistory();
  }
}

void Rex51Amp::onReset() {
  const CrossfadedIir4 f1 = state_.f1, f2 = state_.f2, f3 = state_.f3;
  const DoubleFilterSet f4 = state_.f4;
  state_ = Rex51KernelState{};
  state_.f1 = f1;
  state_.f2 = f2;
  state_.f3 = f3;
  state_.f4 = f4;
  state_.f1.clear();
  state_.f2.clear();
  state_.f3.clear();
  state_.f4.clearHistory();

  // The supply at rest, scaled by the supply voltage.
  const float x = settings_.supplyVolts * (1.0f / Rex51Rest::kSupply);
  state_.ripplePhase = Rex51Rest::kRipplePhase;
  state_.rectifier = Rex51Rest::kRectifier * x;
  for (int lane = 0; lane < 4; ++lane) {
    state_.nodes[lane] = Rex51Rest::kNodes[lane] * x;
    const float n = state_.nodes[lane];
    state_.reciprocals[lane] = 1.0f / (std::fabs(n) < kAmpMinimumSupply ? kAmpMinimumSupply : n);
  }
}

void Rex51Amp::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }

void Rex51Amp::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void Rex51Amp::advanceBypassFade() noexcept {
  // While Off a stale filter is replaced at once, whatever fade it left.
  const bool off = !isProcessing();
  if (state_.f2.stale && (off || !state_.f2.fading())) rebuildToneStack();
  if (state_.f1.stale && (off || !state_.f1.fading())) rebuildLeadGainNetwork();
  if (state_.f3.stale && (off || !state_.f3.fading())) rebuildPresenceNetwork();
  EffectBase::advanceBypassFade(ramp_);
}

void Rex51Amp::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.w4.tables[2] == nullptr) return;
  processRex51Block(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void Rex51Amp::setParamPreGainRhythm(float v) noexcept {
  if (!knobInput(v, settings_.preGainRhythm)) return;
  updateRhythmPreamp();
}

void Rex51Amp::setParamPreGainLead(float v) noexcept {
  if (!changedKnob(v, settings_.preGainLead)) return;
  settings_.preGainLeadTaper = interpolate11(kRex51PotTaper1, settings_.preGainLead);
  state_.f1.stale = true;
  updateLeadPreamp();
}

void Rex51Amp::setParamBass(float v) noexcept {
  if (!changedKnob(v, settings_.bass)) return;
  settings_.bassTaper = interpolate11(kRex51PotTaper1, settings_.bass);
  state_.f2.stale = true;
}

void Rex51Amp::setParamMiddle(float v) noexcept {
  if (!changedKnob(v, settings_.middle)) return;
  state_.f2.stale = true;
}

void Rex51Amp::setParamTreble(float v) noexcept {
  if (!changedKnob(v, settings_.treble)) return;
  state_.f2.stale = true;
}

void Rex51Amp::setParamPostGain(float v) noexcept {
  if (!changedKnob(v, settings_.postGain)) return;
  settings_.postGainTaper = interpolate11(kRex51PotTaper2, settings_.postGain);
  state_.f2.stale = true;
}

void Rex51Amp::setParamResonance(float v) noexcept {
  if (!knobInput(v, settings_.resonance)) return;
  settings_.resonanceTaper = interpolate11(kRex51PotTaper1, settings_.resonance);
  state_.f3.stale = true;
}

void Rex51Amp::setParamPresence(float v) noexcept {
  if (!knobInput(v, settings_.presence)) return;
  settings_.presenceTaper = interpolate11(kRex51PotTaper3, settings_.presence);
  applyPresence();
  state_.f3.stale = true;
}

void Rex51Amp::setParamHz(bool sixtyHz) noexcept {
  settings_.hz = sixtyHz;
  coefficients_.rippleStep = (sixtyHz ? 120.0f : 100.0f) * rate_.period;
}

void Rex51Amp::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyVolts = rex51SupplyVolts(settings_.variac);
  coefficients_.supplyVolts = settings_.supplyVolts;
  applyBias();
}

void Rex51Amp::setParamSag(float v) noexcept {
  if (!knobInput(v, settings_.sag)) return;
  settings_.sagDb = (settings_.sag - 0.5f) * -40.0f;
  updateSag();
}

void Rex51Amp::setParamResponse(float v) noexcept {
  if (!knobInput(v, settings_.response)) return;
  settings_.responseSemitones = 48.0f * settings_.response - 24.0f;
  applyResponse();
}

void Rex51Amp::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  settings_.biasFactor = 2.0f - 2.0f * settings_.bias;
  applyBias();
}

void Rex51Amp::setParamLeadChannel(bool on) noexcept {
  settings_.leadChannel = on;
  updateLeadPreamp();
  applyChannel();
}

void Rex51Amp::setParamHiGainInput(bool on) noexcept {
  settings_.hiGainInput = on;
  write(kInputLevelLane, on ? 1.0f : kRex51LowInputLevel);
}

void Rex51Amp::setParamBright(bool on) noexcept {
  settings_.bright = on;
  updateLeadPreamp();
  updateRhythmPreamp();
}

void Rex51Amp::setParamCrunch(bool on) noexcept {
  settings_.crunch = on;
  updateRhythmPreamp();
}

void Rex51Amp::updateLeadPreamp() noexcept {
  const Rex51LeadPreamp p =
      rex51LeadPreamp(settings_.preGainLead, settings_.leadChannel, settings_.bright, rate_.omegaScale);
  write(12, p.plateLow);
  write(18, p.highPass);
  write(22, p.brightGain);
}

void Rex51Amp::updateRhythmPreamp() noexcept {
  const Rex51RhythmPreamp p =
      rex51RhythmPreamp(settings_.preGainRhythm, settings_.crunch, settings_.bright, rate_.omegaScale);
  write(3, p.highPass);
  write(6, p.lowB);
  write(10, p.shelfB);
  write(4, p.lowC);
  write(8, p.shelfC);
  write(9, p.lowD);
  write(kRhythmLevelLane, p.level);
}

void Rex51Amp::applyChannel() noexcept {
  const Rex51Channel c = rex51Channel(settings_.leadChannel, rate_.omegaScale);
  write(kLeadMixLane, c.leadMix);
  write(kRhythmMixLane, c.rhythmMix);
  write(7, c.coupling);
  write(11, c.gain);
}

void Rex51Amp::applyPresence() noexcept {
  const Rex51Presence p = rex51Presence(settings_.presenceTaper, rate_.omegaScale);
  write(kPresenceHighPassLane, p.highPass);
  write(kPresenceGainLane, p.gain);
}

void Rex51Amp::updateSag() noexcept {
  const Rex51Sag c = rex51Sag(settings_.responseSemitones, settings_.sagDb, rate_.period);
  coefficients_.chargeCoef = c.charge;
  coefficients_.loadCoef = c.load;
}

void Rex51Amp::applyResponse() noexcept {
  const Rex51Response c = rex51Response(settings_.responseSemitones, rate_.omegaScale);
  for (int lane = 0; lane < 4; ++lane) coefficients_.response[lane] = c.coef[lane];
  updateSag();
}

void Rex51Amp::applyBias() noexcept {
  const float bias = rex51BiasOffset(settings_.supplyVolts, settings_.biasFactor, coefficients_.w4.scale[2]);
  coefficients_.bias[0] = coefficients_.bias[1] = 0.0f;
  coefficients_.bias[2] = coefficients_.bias[3] = bias;
}

void Rex51Amp::rebuildLeadGainNetwork() noexcept {
  Iir4Coefficients c;
  state_.f1.stale = false;
  if (!bilinearTransform(rex51LeadGainNetwork(settings_.preGainLeadTaper), rex51BilinearK(rate_.rate), 4, c)) return;
  if (state_.f1.rebuild(c, isProcessing(), fadeLength())) ++rebuilds_[0];
}

void Rex51Amp::rebuildToneStack() noexcept {
  Iir4Coefficients c;
  state_.f2.stale = false;
  const AnaloguePolynomials h =
      rex51ToneStack(settings_.bassTaper, settings_.middle, settings_.treble, settings_.postGainTaper);
  if (!bilinearTransform(h, rex51BilinearK(rate_.rate), 4, c)) return;
  if (state_.f2.rebuild(c, isProcessing(), fadeLength())) ++rebuilds_[1];
}

void Rex51Amp::rebuildPresenceNetwork() noexcept {
  Iir4Coefficients c;
  state_.f3.stale = false;
  const AnaloguePolynomials h = rex51PresenceNetwork(settings_.presenceTaper, settings_.resonanceTaper);
  if (!bilinearTransform(h, rex51BilinearK(rate_.rate), 3, c)) return;
  if (state_.f3.rebuild(c, isProcessing(), fadeLength())) ++rebuilds_[2];
}

}  // namespace VL::DSP
