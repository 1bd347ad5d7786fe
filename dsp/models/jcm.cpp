#include "dsp/models/jcm.h"

#include <cmath>
#include <type_traits>

#include "dsp/models/shared/jcm_stage_ranges.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraJCM>, "the lead amplifier model is copied as an image");
static_assert(std::is_trivially_copyable_v<JCMKernelState> && std::is_trivially_copyable_v<JCMKernelCoefficients> &&
                  std::is_trivially_copyable_v<KeptSpeakerLoad>,
              "the model's state, coefficients and kept speaker load are plain data");

namespace {

using WaveShapingTables::JCMRest;
using WaveShapingTables::StageLookup;

}  // namespace

bool OraJCM::onInitialize() {
  ramp_ = ParameterRamp<12>{};
  coefficients_ = JCMKernelCoefficients{};
  state_ = JCMKernelState{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  speakerLoad_ = KeptSpeakerLoad{};
  aq4Switch_ = {};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::JCMStageTables& tables = WaveShapingTables::jcmStageTables();
  const StageLookup input = StageLookup::of(tables.input);
  coefficients_.inputTable = input.table;
  coefficients_.inputScale = input.scale * JCMRest::kInputGain;
  coefficients_.inputFraction = input.fraction;
  coefficients_.inputLower = input.lower;
  coefficients_.inputUpper = input.upper;
  coefficients_.inputCathodeScale = input.feedback;
  const StageLookup stages[4] = {StageLookup::of(tables.stageB), StageLookup::of(tables.stageC),
                                 StageLookup::of(tables.splitterP), StageLookup::of(tables.splitterN)};
  const float bias[4] = {JCMRest::kBiasB, JCMRest::kBiasC, 0.0f, 0.0f};
  for (int lane = 0; lane < 4; ++lane) {
    coefficients_.stageTables[lane] = stages[lane].table;
    coefficients_.stageScale[lane] = stages[lane].scale;
    coefficients_.stageFraction[lane] = stages[lane].fraction;
    coefficients_.stageLower[lane] = stages[lane].lower;
    coefficients_.stageUpper[lane] = stages[lane].upper;
    coefficients_.bias[lane] = bias[lane];
  }
  const StageLookup power = StageLookup::of(tables.power);
  coefficients_.powerTable = power.table;
  for (int lane = 0; lane < 2; ++lane) {
    coefficients_.powerScale[lane] = power.scale;
    coefficients_.powerFraction[lane] = power.fraction;
    coefficients_.powerLower[lane] = power.lower;
    coefficients_.powerUpper[lane] = power.upper;
  }
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);

  // Every knob at its middle, the switches off.
  setParamPreVolume(0.5f);
  setParamMaster(0.5f);
  setParamBass(0.5f);
  setParamMid(0.5f);
  setParamTreble(0.5f);
  setParamPresence(0.5f);
  ramp_.snapToTargets();
  setParamVariac(0.5f);
  setParamSag(0.5f);
  setParamResponse(0.5f);
  setParamBias(0.5f);
  setParamHz(false);
  setParamHiGain(false);
  ramp_.snapToTargets();
  settings_.aq4Mode = false;

  applySpeakerLoad();
  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void OraJCM::onRelease() {}

void OraJCM::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kJCMOversampling);
  const int32_t subSamples = blockSize > INT32_MAX / kJCMOversampling ? INT32_MAX : blockSize * kJCMOversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);

  const JCMFixedCoefficients fixed = jcmFixedCoefficients(rate_.omegaScale);
  coefficients_.inputHigh = fixed.inputHigh;
  coefficients_.inputCathode = fixed.inputCathode;
  coefficients_.inputPlate = fixed.inputPlate;
  coefficients_.bankA[0] = fixed.feedbackHigh;
  coefficients_.bankA[2] = fixed.trebleLow;
  coefficients_.bankA[3] = fixed.stageBLow;
  coefficients_.bankB[0] = fixed.feedbackBand;
  coefficients_.bankB[2] = fixed.volumeHigh;
  for (int lane = 1; lane < 4; ++lane) coefficients_.coupling[lane] = fixed.coupling[lane];
  for (int lane = 0; lane < 4; ++lane) coefficients_.plate[lane] = fixed.plate[lane];
  coefficients_.powerCoupling[0] = fixed.powerCoupling;
  coefficients_.powerCoupling[1] = fixed.powerCoupling;
  coefficients_.feedbackSense = fixed.feedbackSense;
  applyResponsePoles();
  updateSag();
  coefficients_.rippleStep = jcmRippleStep(settings_.sixtyHz, rate_.period);
  // The corners that depend on the rate and a setting, "Boost"'s coupling
  // among them (it would otherwise keep the rate of its last change).
  setParamPreVolume(settings_.preVolume);
  setParamBass(settings_.bass);
  coefficients_.coupling[0] = jcmHiGainPole(settings_.hiGain, rate_.omegaScale);
  applySpeakerLoad();
}

void OraJCM::onReset() {
  // The signal state is cleared; the bank's coefficients are settings and
  // stay.
  const SpeakerLoadBank bank = state_.bank;
  state_ = JCMKernelState{};
  state_.bank = bank;
  state_.bank.clearState();

  // The supply at its resting point.
  state_.ripplePhase = JCMRest::kRipplePhase;
  state_.reservoir = settings_.supplyVoltage * JCMRest::kReservoir;
  state_.screenNode = JCMRest::kScreenNode;
  const float chain[4] = {JCMRest::kChokeCurrent, JCMRest::kNode2, JCMRest::kNode3, JCMRest::kNode4};
  const float supply[4] = {JCMRest::kNode4, JCMRest::kNode3, JCMRest::kNode2, JCMRest::kNode2};
  for (int lane = 0; lane < 4; ++lane) {
    state_.supplyChain[lane] = chain[lane];
    state_.supply[lane] = supply[lane];
    state_.supplyReciprocal[lane] = 1.0f / supply[lane];
    // Both power sides on the reservoir, as every step leaves them: sides
    // on different supplies would draw different currents at rest.
    state_.plateSupply[lane] = state_.reservoir;
    state_.plateReciprocal[lane] = 1.0f / state_.reservoir;
  }

  // The stages at rest on those supplies: each output is its table's value
  // for the resting input (the bias alone) times its supply, every filter
  // after it holds that value, so the first sub-sample changes nothing.
  if (coefficients_.stageTables[0] == nullptr) return;
  alignas(16) float rest[4];
  for (int lane = 0; lane < 4; ++lane) {
    StageLookup stage;
    stage.table = coefficients_.stageTables[lane];
    stage.lower = coefficients_.stageLower[lane];
    stage.upper = coefficients_.stageUpper[lane];
    const float position =
        WaveShapingTables::gainStagePosition(0.0f, coefficients_.bias[lane], state_.supply[lane],
                                             coefficients_.stageScale[lane], coefficients_.stageFraction[lane]);
    rest[lane] = stage.at(position) * state_.supply[lane];
  }
  for (int lane = 0; lane < 4; ++lane) state_.stage[lane] = rest[lane];

  // The input side at rest, with the 1e-12 the guarded states add on every
  // update: the input coupling, stage A with its cathode (solved on the
  // segment it rests on: the cathode feeds back about as much as the stage
  // gives, so a plain iteration would barely converge), A1's two
  // high-passes and the feedback sense and its high-pass hold their
  // resting values.
  const auto guarded = [](float coefficient) { return coefficient > 0.0f ? 1e-12f / coefficient : 0.0f; };
  state_.inputState = guarded(coefficients_.inputHigh);
  const float* table = coefficients_.inputTable;
  const float lower = coefficients_.inputLower;
  const float upper = coefficients_.inputUpper;
  const float base =
      -state_.inputState * state_.supplyReciprocal[0] * coefficients_.inputScale + coefficients_.inputFraction;
  const float cs = coefficients_.inputCathodeScale;
  const float offset = guarded(coefficients_.inputCathode);
  float cathode = offset, v = 0.0f;
  for (int round = 0; round < 4; ++round) {
    const float p = base + cathode;
    const float c = p > lower ? (p < upper ? p : upper) : lower;
    const int32_t i = int32_t(c - lower);
    const float value = table[2 * i], slope = table[2 * i + 1];
    const float denominator = 1.0f - slope * cs;
    if (!(denominator != 0.0f)) break;
    v = (value + slope * (base + offset - (float(i) + lower))) / denominator;
    cathode = v * cs + offset;
  }
  state_.inputCathode = cathode;
  state_.inputPlate = v * state_.supply[0] + guarded(coefficients_.inputPlate);
  state_.bankB[2] = state_.inputPlate;
  state_.bankB[3] = state_.inputPlate;
  state_.feedback = guarded(coefficients_.feedbackSense);
  state_.bankA[0] = state_.feedback;
  // B's low-pass, C's input coupling, C's two paths, the inverter couplings.
  state_.bankA[1] = rest[1];
  state_.bankA[2] = rest[1];
  state_.bankA[3] = rest[0];
  state_.coupling[1] = rest[0] - 0.369f * rest[0];
  state_.powerCoupling[0] = rest[2];
  state_.powerCoupling[1] = rest[3];
}

void OraJCM::onActivate(bool fade) noexcept {
  aq4Switch_.activate(ramp_, fade, [this] { finishAq4Switch(); });
}

void OraJCM::onDeactivate(bool fade) noexcept {
  aq4Switch_.deactivate(ramp_, fade, [this] { finishAq4Switch(); });
}

void OraJCM::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  aq4Switch_.afterStep(*this, ramp_, [this] { finishAq4Switch(); });
}

void OraJCM::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.stageTables[0] == nullptr || coefficients_.powerTable == nullptr) return;
  processJCMBlock(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraJCM::setParamPreVolume(float v) noexcept {
  if (!knobInput(v, settings_.preVolume)) return;
  const JCMPreVolume c = jcmPreVolume(settings_.preVolume, rate_.omegaScale);
  coefficients_.bankB[3] = c.pole;
  settings_.preGain = c.gain;
  settings_.preBoost = c.boost;
  applyPreampLanes(snaps());
}

void OraJCM::setParamMaster(float v) noexcept {
  if (!knobInput(v, settings_.master)) return;
  settings_.masterGain = jcmMasterGain(settings_.master);
  updateToneStack();
}

void OraJCM::setParamBass(float b) noexcept {
  if (!knobInput(b, settings_.bass)) return;
  const JCMBass c = jcmBass(settings_.bass, rate_.omegaScale);
  coefficients_.bankA[1] = c.pole;
  settings_.bassGain = c.gain;
  ramp_.setTarget(kBassBandLane, c.bandPole);
  updateToneStack();
}

void OraJCM::setParamMid(float m) noexcept {
  if (!knobInput(m, settings_.mid)) return;
  settings_.midShape = jcmMidShape(settings_.mid);
  updateToneStack();
}

void OraJCM::setParamTreble(float t) noexcept {
  if (!knobInput(t, settings_.treble)) return;
  updateToneStack();
}

void OraJCM::setParamPresence(float p) noexcept {
  if (!knobInput(p, settings_.presence)) return;
  ramp_.setTarget(kPresenceHighLane, settings_.presence * kJCMPresenceWeight);
  ramp_.setTarget(kPresenceLowLane, (1.0f - settings_.presence) * kJCMPresenceWeight);
  if (snaps()) ramp_.snapToTargets();
}

void OraJCM::setParamHiGain(bool on) noexcept {
  settings_.hiGain = on;
  settings_.hiGainFactor = jcmHiGainFactor(on);
  coefficients_.coupling[0] = jcmHiGainPole(on, rate_.omegaScale);
  // The gain lanes ramp even while the model is off.
  applyPreampLanes(false);
}

void OraJCM::setParamHz(bool sixtyHz) noexcept {
  settings_.sixtyHz = sixtyHz;
  coefficients_.rippleStep = jcmRippleStep(sixtyHz, rate_.period);
}

void OraJCM::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyVoltage = jcmSupplyVoltage(settings_.variac);
  coefficients_.supplyVoltage = settings_.supplyVoltage;
  applyPowerBias();
}

void OraJCM::setParamSag(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.sagDb = jcmSagDb(knob);
  updateSag();
}

void OraJCM::setParamResponse(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.responseSemitones = jcmResponseSemitones(knob);
  updateSag();
  applyResponsePoles();
}

void OraJCM::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  settings_.biasScale = jcmBiasScale(settings_.bias);
  applyPowerBias();
}

void OraJCM::setParamAQ4Mode(bool on) noexcept {
  settings_.aq4Mode = on;
  // While playing: to the dry signal first, the bank switched where the
  // fade lands, then back in.
  aq4Switch_.request(*this, ramp_, [this] {
    speakerLoad_.aq4Mode = settings_.aq4Mode;
    applySpeakerLoad();
  });
}

void OraJCM::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void OraJCM::updateToneStack() noexcept {
  const JCMToneStack c = jcmToneStack(settings_.masterGain, settings_.midShape, settings_.bassGain, settings_.treble);
  ramp_.setTarget(kToneMidLane, c.mid);
  ramp_.setTarget(kToneBassLane, c.bass);
  ramp_.setTarget(kToneTrebleLane, c.treble);
  if (snaps()) ramp_.snapToTargets();
}

void OraJCM::updateSag() noexcept {
  const JCMSag c = jcmSag(settings_.responseSemitones, settings_.sagDb, rate_.period);
  coefficients_.chargeCoef = c.charge;
  coefficients_.loadCoef = c.load;
}

void OraJCM::applyPreampLanes(bool snap) noexcept {
  ramp_.setTarget(kPreampGainLane, settings_.preGain * settings_.hiGainFactor);
  ramp_.setTarget(kPreampBoostLane, settings_.hiGainFactor * settings_.preBoost);
  if (snap) ramp_.snapToTargets();
}

void OraJCM::applyPowerBias() noexcept {
  const float bias = jcmPowerBias(settings_.supplyVoltage, settings_.biasScale, coefficients_.powerScale[0]);
  coefficients_.powerBias[0] = bias;
  coefficients_.powerBias[1] = bias;
}

void OraJCM::applyResponsePoles() noexcept {
  const JCMResponsePoles c = jcmResponsePoles(settings_.responseSemitones, rate_.omegaScale);
  for (int lane = 0; lane < 4; ++lane) coefficients_.supplyPoles[lane] = c.pole[lane];
}

void OraJCM::applySpeakerLoad() noexcept {
  const SpeakerLoadCoefficients c = speakerLoad_.coefficients(rate_.rate, kSpeakerLoadLayout);
  state_.bank.setCoefficients(c);
  coefficients_.outputFactor = c.outputFactor;
}

void OraJCM::finishAq4Switch() noexcept {
  // The bank's states follow its feed-forward scale (G moves into or out
  // of the bank), so its output goes on from where it was.
  const float before = state_.bank.b0[2];
  speakerLoad_.aq4Mode = settings_.aq4Mode;
  applySpeakerLoad();
  const float ratio = before != 0.0f ? state_.bank.b0[2] / before : 1.0f;
  if (!std::isfinite(ratio)) return;
  for (int lane = 0; lane < 4; ++lane) {
    state_.bank.s1[lane] *= ratio;
    state_.bank.s2[lane] *= ratio;
  }
}

}  // namespace VL::DSP
