#include "dsp/models/svt.h"

#include <cmath>
#include <type_traits>

#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraSVT>, "the bass head model is copied as an image");
static_assert(std::is_trivially_copyable_v<SVTKernelState> && std::is_trivially_copyable_v<SVTKernelCoefficients>,
              "the model's state and coefficients are plain data");

namespace {

using WaveShapingTables::StageLookup;

// Cascade band of graphic band k: lane 3 of section 0, then sections 1, 2.
constexpr int graphicCascadeBand(int k) { return 3 + k; }

}  // namespace

bool OraSVT::onInitialize() {
  gains_ = ParameterRamp<12>{};
  eq_ = ParameterRamp<28>{};
  coefficients_ = SVTKernelCoefficients{};
  state_ = SVTKernelState{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  hostRate_ = 0.0f;
  speakerLoad_ = KeptSpeakerLoad{};
  pendingSections_ = 1;
  aq4Switch_ = {};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::SVTStageTables& tables = WaveShapingTables::svtStageTables();
  const StageLookup stages[3] = {StageLookup::of(tables.second), StageLookup::of(tables.third),
                                 StageLookup::of(tables.input)};
  const float supply[3] = {WaveShapingTables::kSVTSecondSupply, WaveShapingTables::kSVTThirdSupply,
                           WaveShapingTables::kSVTInputSupply};
  for (int lane = 0; lane < 3; ++lane) {
    coefficients_.stageTables[lane] = stages[lane].table;
    coefficients_.stageScale[lane] = stages[lane].scale / supply[lane];
    coefficients_.stageFraction[lane] = stages[lane].fraction;
    coefficients_.stageLower[lane] = stages[lane].lower;
    coefficients_.stageUpper[lane] = stages[lane].upper;
    coefficients_.feedbackScale[lane] = stages[lane].feedback;
    coefficients_.plateScale[lane] = supply[lane];
    coefficients_.stageRest[lane] = stages[lane].at(stages[lane].fraction);
  }
  // The empty lane reads the first point of a real table and is masked.
  coefficients_.stageTables[3] = stages[0].table;
  coefficients_.scoop = kSVTMidScoop;
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);

  gains_.setTarget(kSVTInputLane, kSVTInputGain, true);
  setParamVolume(0.5f);
  setParamGain(0.5f);
  setParamDrive(0.5f);
  setParamMid(0.5f);
  setParamMidFreq(0.5f);
  setParamUltraLo(false);
  setParamUltraHi(false);
  setParamBright(false);
  setParamGraphicOn(true);
  for (int band = 0; band < kSVTGraphicBands; ++band) setGraphicBand(band, 0.5f);
  setParamBass(0.5f);
  setParamTreble(0.5f);
  setParamGraphicVolume(0.5f);
  gains_.snapToTargets();
  eq_.snapToTargets();
  settings_.aq4Mode = false;

  applySpeakerLoad();
  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void OraSVT::onRelease() {}

void OraSVT::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kSVTOversampling);
  hostRate_ = rate_.rate > 0.0f ? sampleRate : 0.0f;
  const int32_t subSamples = blockSize > INT32_MAX / kSVTOversampling ? INT32_MAX : blockSize * kSVTOversampling;
  gains_.setRampLength(double(rate_.rate), subSamples);
  eq_.setRampLength(double(hostRate_), blockSize);

  const SVTFixedCoefficients fixed = svtFixedCoefficients(rate_.omegaScale);
  for (int lane = 0; lane < 4; ++lane) coefficients_.coupling[lane] = fixed.coupling[lane];
  for (int lane = 0; lane < 3; ++lane) coefficients_.cathode[lane] = fixed.cathode[lane];
  coefficients_.plate[0] = fixed.secondPlate;
  coefficients_.plate[2] = fixed.inputPlate;
  coefficients_.voicing = fixed.voicing;

  // The host-rate bands: their frequency terms, the mid band's and the
  // shelves' rate.
  state_.cascade.hostRate = hostRate_;
  for (int k = 0; k < kSVTGraphicBands; ++k)
    state_.cascade.bandTerm[graphicCascadeBand(k)] = svtBandTerm(svtGraphicFrequency(k), hostRate_);
  applyMidFrequency();
  // The third stage's plate corner follows the rate.
  applyDrive();
  applySpeakerLoad();
  state_.refresh = true;
}

void OraSVT::onReset() {
  // The signal state is cleared; the cascade's and the bank's coefficients
  // are settings and stay. There is no resting point to load: every stage
  // output is measured from its operating point.
  state_.clear();
  state_.refresh = true;
}

void OraSVT::onActivate(bool fade) noexcept {
  state_.refresh = true;
  aq4Switch_.activate(gains_, fade, [this] { finishAq4Switch(); });
  if (!fade) eq_.snapToTargets();
}

void OraSVT::onDeactivate(bool fade) noexcept {
  aq4Switch_.deactivate(gains_, fade, [this] { finishAq4Switch(); });
  if (!fade) {
    eq_.snapToTargets();
    state_.refresh = true;
  }
}

void OraSVT::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(gains_);
  eq_.advance();
  if (eq_.rampState == ParameterRamp<28>::kStarted || eq_.rampState == ParameterRamp<28>::kFinished)
    state_.refresh = true;
  // Graphic sections switched off leave once their bands have landed on
  // 0 dB and what they still ring with has died away.
  if (!eq_.pending && !eq_.ramping && pendingSections_ < state_.cascade.sections &&
      state_.cascade.settled(pendingSections_))
    state_.cascade.sections = pendingSections_;
  aq4Switch_.afterStep(*this, gains_, [this] { finishAq4Switch(); });
}

void OraSVT::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.stageTables[0] == nullptr) return;
  processSVTBlock(state_, coefficients_, gains_, eq_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraSVT::setParamVolume(float v) noexcept {
  if (!knobInput(v, settings_.volume)) return;
  settings_.volumeLevel = svtVolume(settings_.volume);
  updateGains();
}

void OraSVT::setParamGain(float v) noexcept {
  if (!knobInput(v, settings_.gain)) return;
  settings_.gainLinear = svtGainLinear(settings_.gain);
  gains_.setTarget(kSVTGainLane, settings_.gainLinear * (settings_.bright ? kSVTBrightCut : 1.0f), snaps());
}

void OraSVT::setParamDrive(float v) noexcept {
  if (!knobInput(v, settings_.drive)) return;
  applyDrive();
}

void OraSVT::setParamBass(float v) noexcept {
  if (!knobInput(v, settings_.bass)) return;
  settings_.bassGain = svtBassGain(settings_.bass);
  eq_.setTarget(kSVTBassLane, std::sqrt(settings_.bassGain));
  snapEq();
}

void OraSVT::setParamTreble(float v) noexcept {
  if (!knobInput(v, settings_.treble)) return;
  settings_.trebleGain = svtTrebleGain(settings_.treble);
  eq_.setTarget(kSVTTrebleLane, std::sqrt(settings_.trebleGain));
  snapEq();
}

void OraSVT::setParamMid(float v) noexcept {
  if (!knobInput(v, settings_.mid)) return;
  settings_.midBand = svtMid(settings_.mid);
  eq_.setTarget(kSVTMidGainLane, settings_.midBand.peak.gain);
  eq_.setTarget(kSVTMidDampingLane, settings_.midBand.peak.damping);
  snapEq();
}

void OraSVT::setParamMidFreq(float v) noexcept {
  if (!knobInput(v, settings_.midFrequency)) return;
  applyMidFrequency();
}

void OraSVT::setParamUltraLo(bool on) noexcept {
  settings_.ultraLo = on;
  settings_.ultraLoFactor = on ? kSVTUltraLoFactorOn : kSVTUltraLoFactorOff;
  gains_.setTarget(kSVTUltraLoCutLane, on ? 1.0f : 0.0f);
  gains_.setTarget(kSVTUltraLoBoostLane, on ? kSVTUltraLoBoost : 0.0f);
  gains_.setTarget(kSVTDriveLane, settings_.ultraLoFactor * settings_.driveTerms.gain);
  if (snaps()) gains_.snapToTargets();
}

void OraSVT::setParamBright(bool on) noexcept {
  settings_.bright = on;
  gains_.setTarget(kSVTBrightLane, on ? 1.0f : 0.0f);
  gains_.setTarget(kSVTBrightBoostLane, on ? kSVTBrightCut : 0.0f);
  gains_.setTarget(kSVTGainLane, settings_.gainLinear * (on ? kSVTBrightCut : 1.0f));
  if (snaps()) gains_.snapToTargets();
}

void OraSVT::setParamUltraHi(bool on) noexcept {
  settings_.ultraHi = on;
  gains_.setTarget(kSVTUltraHiLane, on ? kSVTUltraHiBoost : 0.0f, snaps());
}

void OraSVT::setParamGraphicOn(bool on) noexcept {
  if (on == settings_.graphicOn) return;
  settings_.graphicOn = on;
  for (int band = 0; band < kSVTGraphicBands; ++band) updateGraphicEq(band);
  if (on) {
    // The graphic sections join at once: their bands start at 0 dB, which
    // passes the signal unchanged, and ramp to their gains.
    if (state_.cascade.sections < kSVTCascadeSections) state_.cascade.clearSections(1);
    state_.cascade.sections = kSVTCascadeSections;
    pendingSections_ = kSVTCascadeSections;
  } else {
    pendingSections_ = 1;
    if (snaps()) state_.cascade.sections = 1;
  }
  updateGains();
}

void OraSVT::setParamGraphicVolume(float v) noexcept {
  if (!knobInput(v, settings_.graphicVolumeKnob)) return;
  settings_.graphicVolume = svtGraphicVolume(settings_.graphicVolumeKnob);
  updateGains();
}

void OraSVT::setParamAQ4Mode(bool on) noexcept {
  settings_.aq4Mode = on;
  // While playing: to the dry signal first, the load and the level applied
  // where the fade lands, then back in.
  aq4Switch_.request(*this, gains_, [this] { finishAq4Switch(); });
}

void OraSVT::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void OraSVT::setGraphicBand(int band, float v) noexcept {
  if (band < 0 || band >= kSVTGraphicBands || !knobInput(v, settings_.graphic[band])) return;
  settings_.graphicBand[band] = svtGraphicBand(band, settings_.graphic[band]);
  updateGraphicEq(band);
}

void OraSVT::updateGraphicEq(int band) noexcept {
  const SVTGraphicBand& b = settings_.graphicBand[band];
  const SVTPeak peak = svtPeak(settings_.graphicOn ? b.db : 0.0f, b.bandwidth);
  eq_.setTarget(kSVTGraphicGainLane + band, peak.gain);
  eq_.setTarget(kSVTGraphicDampingLane + band, peak.damping);
  snapEq();
}

void OraSVT::updateGains() noexcept {
  gains_.setTarget(kSVTLevelLane, svtOutputLevel(settings_.volumeLevel, settings_.driveTerms.level,
                                                 speakerLoad_.aq4Mode, settings_.graphicOn, settings_.graphicVolume));
  if (snaps()) gains_.snapToTargets();
}

void OraSVT::applyDrive() noexcept {
  settings_.driveTerms = svtDrive(settings_.drive, rate_.omegaScale);
  coefficients_.plate[1] = settings_.driveTerms.plateCorner;
  gains_.setTarget(kSVTDriveLane, settings_.driveTerms.gain * settings_.ultraLoFactor);
  gains_.setTarget(kSVTShapingLane, settings_.driveTerms.shaping);
  updateGains();
}

void OraSVT::applyMidFrequency() noexcept {
  eq_.setTarget(kSVTMidFrequencyLane, svtBandTerm(svtMidFrequency(settings_.midFrequency), hostRate_));
  snapEq();
}

void OraSVT::applySpeakerLoad() noexcept {
  state_.bank.setCoefficients(speakerLoad_.coefficients(hostRate_, kSpeakerLoadLayout));
  // The level depends on the mode the load was formed under.
  updateGains();
}

void OraSVT::finishAq4Switch() noexcept {
  speakerLoad_.aq4Mode = settings_.aq4Mode;
  applySpeakerLoad();
  // The output is dry here: the new level is taken at once.
  gains_.setTarget(kSVTLevelLane, gains_.target[kSVTLevelLane], true);
}

void OraSVT::snapEq() noexcept {
  if (!snaps()) return;
  eq_.snapToTargets();
  state_.refresh = true;
}

}  // namespace VL::DSP
