#include "dsp/models/ac30.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/models/shared/ac30_stage_ranges.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraAC30>, "the AC30 model is copied as an image");
static_assert(std::is_trivially_copyable_v<AC30KernelState> && std::is_trivially_copyable_v<AC30KernelCoefficients> &&
                  std::is_trivially_copyable_v<ParameterRamp<12>> && std::is_trivially_copyable_v<SpeakerLoadRecord>,
              "the model's state, coefficients, ramp and speaker record are plain data");

namespace {

using WaveShapingTables::AC30PowerRest;
using WaveShapingTables::StageLookup;

// The supply's resting point after a reset, as fractions of the rectifier's
// peak voltage (the power stage's own fractions are AC30PowerRest's).
constexpr float kRestNode1 = 0.6052f;
constexpr float kRestNode2 = 0.5457f;
constexpr float kRestChokeCurrent = 1.0f;

}  // namespace

bool OraAC30::onInitialize() {
  ramp_ = ParameterRamp<12>{};
  coefficients_ = AC30KernelCoefficients{};
  state_ = AC30KernelState{};
  settings_ = Settings{};
  // Until a prepare the rate fields are 0, and with them every coefficient
  // that depends on the rate.
  rate_ = InternalRate{};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::AC30StageTables& tables = WaveShapingTables::ac30StageTables();
  const StageLookup stages[4] = {StageLookup::of(tables.intoA1a), StageLookup::of(tables.a1aToK2a),
                                 StageLookup::of(tables.mixToA5B), StageLookup::of(tables.mixToA5A)};
  for (int lane = 0; lane < 4; ++lane) {
    coefficients_.stageTables[lane] = stages[lane].table;
    coefficients_.stageScale[lane] = stages[lane].scale;
    coefficients_.stageFraction[lane] = stages[lane].fraction;
    coefficients_.stageFeedback[lane] = stages[lane].feedback;
    coefficients_.stageLower[lane] = stages[lane].lower;
    coefficients_.stageUpper[lane] = stages[lane].upper;
  }
  const StageLookup power = StageLookup::of(tables.g89ToI89);
  coefficients_.powerTable = power.table;
  for (int lane = 0; lane < 2; ++lane) {
    coefficients_.powerScale[lane] = power.scale;
    coefficients_.powerBias[lane] = power.scale * AC30PowerRest::kGridOffset;
    coefficients_.powerFraction[lane] = power.fraction;
    coefficients_.powerLower[lane] = power.lower;
    coefficients_.powerUpper[lane] = power.upper;
  }

  // Every knob at its middle, the switches off.
  setParamNormalVolume(0.5f);
  setParamBrilliantVolume(0.5f);
  setParamBass(0.5f);
  setParamTreble(0.5f);
  setParamToneCut(0.5f);
  ramp_.snapToTargets();
  setParamTremoloSpeed(0.5f);
  setParamTremoloDepth(0.5f);
  setParamVariac(0.5f);
  setParamSag(0.5f);
  setParamResponse(0.5f);
  setParamBias(0.5f);
  setParamHz(false);
  setParamAQ5Mode(false);
  coefficients_.networkB[3] = 1.0f;  // the plain copy of the previous input-triode plate

  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);

  hasSpeakerLoad_ = false;
  applySpeakerLoad();
  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void OraAC30::onRelease() {}

void OraAC30::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kAC30Oversampling);
  // The ramp advances once per sub-sample, four per host frame.
  const int32_t subSamples = blockSize > INT32_MAX / kAC30Oversampling ? INT32_MAX : blockSize * kAC30Oversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);

  const AC30FixedCoefficients fixed = ac30FixedCoefficients(rate_.omegaScale);
  for (int lane = 0; lane < 4; ++lane) {
    coefficients_.coupling[lane] = fixed.coupling[lane];
    coefficients_.plate[lane] = fixed.plate[lane];
    coefficients_.cathode[lane] = fixed.cathode[lane];
  }
  coefficients_.networkA[0] = fixed.networkHigh;
  coefficients_.networkA[2] = fixed.normalHigh;
  coefficients_.networkB[0] = fixed.brightHigh;
  coefficients_.powerCoupling[0] = fixed.powerCoupling;
  coefficients_.powerCoupling[1] = fixed.powerCoupling;
  coefficients_.powerCurrent[0] = fixed.cathodeCurrent;
  coefficients_.powerCurrent[2] = fixed.outputCurrent;
  coefficients_.supplyPoles[1] = fixed.outputTracker;
  applyResponsePoles();

  // The tone corners depend on the rate.
  setParamBass(settings_.bass);
  setParamTreble(settings_.treble);
  coefficients_.rippleStep = ac30RippleStep(settings_.sixtyHz, rate_.period);
  updateSag();
  updateTremoloSpeed();
  applySpeakerLoad();
}

void OraAC30::onReset() {
  // The signal state is cleared; the tremolo's amplitude and switch and the
  // bank's coefficients are settings and stay. The tremolo starts its wave
  // again from phase 0 in the positive half, so every reset model starts
  // alike (a stereo pair's two models among them).
  const bool tremoloOn = state_.tremoloOn;
  const float tremoloAmplitude = std::fabs(state_.tremoloAmplitude);
  const SpeakerLoadBank bank = state_.bank;
  state_ = AC30KernelState{};
  state_.tremoloOn = tremoloOn;
  state_.tremoloAmplitude = tremoloAmplitude;
  state_.bank = bank;
  state_.bank.clearState();

  // The supply at its resting point for the present peak voltage, so a
  // reset amplifier starts without a power-on transient.
  const float v0 = coefficients_.supplyVoltage;
  state_.supplyChain[0] = kRestChokeCurrent;
  state_.supplyChain[2] = kRestNode1 * v0;
  state_.supplyChain[3] = kRestNode2 * v0;
  state_.chokeNode = AC30PowerRest::kChokeNode * v0;
  state_.reservoir = AC30PowerRest::kReservoir * v0;
  state_.reservoirReciprocal = 1.0f / state_.reservoir;
  const float supply[4] = {state_.supplyChain[2], state_.supplyChain[3], state_.chokeNode, state_.chokeNode};
  for (int lane = 0; lane < 4; ++lane) {
    state_.supply[lane] = supply[lane];
    state_.supplyReciprocal[lane] = 1.0f / supply[lane];
  }
  state_.powerCurrent[0] = AC30PowerRest::kCathodeCurrent * v0;
}

void OraAC30::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }

void OraAC30::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void OraAC30::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.stageTables[0] == nullptr || coefficients_.powerTable == nullptr) return;
  processAC30Block(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraAC30::setParamNormalVolume(float v) noexcept {
  if (!knobInput(v, settings_.normalVolume)) return;
  ramp_.setTarget(kNormalGainLane, ac30NormalGain(settings_.normalVolume), snaps());
}

void OraAC30::setParamBrilliantVolume(float v) noexcept {
  if (!knobInput(v, settings_.brilliantVolume)) return;
  ramp_.setTarget(kBrilliantGainLane, ac30BrilliantGain(settings_.brilliantVolume), snaps());
  ramp_.setTarget(kBrilliantCurveLane, ac30BrilliantCurve(settings_.brilliantVolume), snaps());
}

void OraAC30::setParamTreble(float t) noexcept {
  if (!knobInput(t, settings_.treble)) return;
  const AC30Treble c = ac30Treble(settings_.treble, settings_.bass, rate_.omegaScale);
  ramp_.setTarget(kTrebleCoefLane, c.trebleCoef);
  ramp_.setTarget(kBassCoefLane, c.bassCoef);
  ramp_.setTarget(kTrebleCubeLane, c.trebleCube);
  coefficients_.networkB[1] = c.treblePole;
  if (snaps()) ramp_.snapToTargets();
}

void OraAC30::setParamBass(float b) noexcept {
  if (!knobInput(b, settings_.bass)) return;
  const AC30Bass c = ac30Bass(settings_.bass, ramp_.target[kTrebleCoefLane], rate_.omegaScale);
  ramp_.setTarget(kBassCoefLane, c.bassCoef, snaps());
  coefficients_.networkA[1] = c.bassPoleLow;
  coefficients_.networkB[2] = c.bassPoleHigh;
}

void OraAC30::setParamToneCut(float v) noexcept {
  if (!knobInput(v, settings_.toneCut)) return;
  const AC30ToneCut c = ac30ToneCut(settings_.toneCut);
  ramp_.setTarget(kToneCutDirectPush, c.direct);
  ramp_.setTarget(kToneCutDirectPull, c.direct);
  ramp_.setTarget(kToneCutPush, c.cut);
  ramp_.setTarget(kToneCutPull, c.cut);
  if (snaps()) ramp_.snapToTargets();
}

void OraAC30::setParamTremoloSpeed(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.tremoloSpeedHz = ac30TremoloSpeedHz(knob);
  updateTremoloSpeed();
}

void OraAC30::setParamTremoloDepth(float v) noexcept {
  if (!knobInput(v, settings_.tremoloDepth)) return;
  const float amplitude = ac30TremoloAmplitude(settings_.tremoloDepth, settings_.aq5Mode, state_.tremoloAmplitude);
  state_.tremoloAmplitude = amplitude;
  if (amplitude != 0.0f) {
    // A tremolo switched on starts at the beginning of its wave.
    if (!state_.tremoloOn) state_.tremoloPhase = 0.0f;
    state_.tremoloOn = true;
  } else {
    state_.tremoloOn = false;
  }
}

void OraAC30::setParamAQ5Mode(bool on) noexcept {
  settings_.aq5Mode = on;
  setParamTremoloDepth(settings_.tremoloDepth);
}

void OraAC30::setParamHz(bool sixtyHz) noexcept {
  settings_.sixtyHz = sixtyHz;
  coefficients_.rippleStep = ac30RippleStep(sixtyHz, rate_.period);
}

void OraAC30::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  // A change while running moves the rectifier's peak only; the supply
  // follows through the reservoir.
  coefficients_.supplyVoltage = ac30SupplyVoltage(settings_.variac);
}

void OraAC30::setParamSag(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.sagDb = ac30SagDb(knob);
  updateSag();
}

void OraAC30::setParamResponse(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.responseSemitones = ac30ResponseSemitones(knob);
  updateSag();
  applyResponsePoles();
}

void OraAC30::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  coefficients_.biasFactor = ac30BiasFactor(settings_.bias);
}

void OraAC30::updateSag() noexcept {
  const AC30Sag c = ac30Sag(settings_.responseSemitones, settings_.sagDb, rate_.period);
  coefficients_.chargeCoef = c.charge;
  coefficients_.loadCoef = c.load;
}

void OraAC30::updateTremoloSpeed() noexcept {
  settings_.cyclesPerBeat = ac30TremoloCyclesPerBeat(settings_.tremoloSpeedHz);
  applyTremoloStep();
}

void OraAC30::setTremoloSync(bool on) noexcept {
  settings_.tremoloSync = on;
  applyTremoloStep();
}

void OraAC30::tempoChanged(double bpm) noexcept {
  const float beatsPerSecond = float(bpm) / 60.0f;
  if (!(beatsPerSecond > 0.0f) || !std::isfinite(beatsPerSecond)) return;
  settings_.beatsPerSecond = beatsPerSecond;
  if (settings_.tremoloSync) applyTremoloStep();
}

void OraAC30::positionChanged(double quarterNotes, bool playing) noexcept {
  if (!settings_.tremoloSync || !playing || !std::isfinite(quarterNotes)) return;
  // The fractional part of the position in tremolo cycles.
  const double cycles = double(settings_.cyclesPerBeat) * quarterNotes + 100.0;
  const double phase = cycles - std::nearbyint(cycles - 0.5);
  if (std::isfinite(phase)) state_.tremoloPhase = float(std::clamp(phase, -1.0, 1.0));
}

void OraAC30::applyTremoloStep() noexcept {
  coefficients_.tremoloStep = ac30TremoloStep(rate_.period, settings_.tremoloSpeedHz, settings_.tremoloSync,
                                              settings_.beatsPerSecond, settings_.cyclesPerBeat);
}

void OraAC30::applyResponsePoles() noexcept {
  const AC30ResponsePoles poles = ac30ResponsePoles(settings_.responseSemitones, rate_.omegaScale);
  coefficients_.supplyPoles[0] = poles.choke;
  coefficients_.supplyPoles[2] = poles.node1;
  coefficients_.supplyPoles[3] = poles.node2;
}

void OraAC30::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  hasSpeakerLoad_ = record != nullptr && speakerIndex >= 0 && speakerIndex < kNoSpeakerLoad;
  if (hasSpeakerLoad_) speakerLoad_ = *record;
  applySpeakerLoad();
}

void OraAC30::applySpeakerLoad() noexcept {
  SpeakerLoadCoefficients c = noSpeakerLoad(kSpeakerLoadLayout);
  // A record that gives no usable bank (or no rate yet) plays no load.
  if (hasSpeakerLoad_) speakerLoadCoefficients(speakerLoad_, rate_.rate, kSpeakerLoadLayout, c);
  state_.bank.setCoefficients(c);
  coefficients_.outputFactor = c.outputFactor;
}

}  // namespace VL::DSP
