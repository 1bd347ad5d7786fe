#include "dsp/models/fender.h"

#include <cmath>
#include <type_traits>

#include "dsp/coefficients/plexi_coefficients.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraFender>, "the combo model, its tank included, is copied as an image");
static_assert(std::is_trivially_copyable_v<FenderKernelState> && std::is_trivially_copyable_v<FenderKernelCoefficients>,
              "the model's state and coefficients are plain data");

namespace {

using WaveShapingTables::StageLookup;

// The supply at rest, per volt of nominal supply over 485 V: reservoir,
// screen node N1, choke, N2 and N3, and where the mains ripple starts.
constexpr float kRestReservoir = 439.38458f;
constexpr float kRestScreen = 435.96164f;
constexpr float kRestChoke = 0.41538808f;
constexpr float kRestNode2 = 422.91852f;
constexpr float kRestNode3 = 386.87732f;
constexpr float kRestRipple = 0.5088718f;
constexpr float kNominalSupply = 485.0f;
// The tank's damping and bass in this amplifier.
constexpr float kSpringTone = 0.5f;

}  // namespace

bool OraFender::onInitialize() {
  ramp_ = ParameterRamp<8>{};
  coefficients_ = FenderKernelCoefficients{};
  state_ = FenderKernelState{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  speakerLoad_ = KeptSpeakerLoad{};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::FenderStageTables& tables = WaveShapingTables::fenderStageTables();
  const StageLookup stages[4] = {StageLookup::of(tables.stage1a), StageLookup::of(tables.stage1b),
                                 StageLookup::of(tables.inverterA), StageLookup::of(tables.inverterB)};
  WaveShapingTables::placeStageLanes(coefficients_, stages);
  for (int lane = 0; lane < 2; ++lane) coefficients_.cathodeScale[lane] = stages[lane].feedback;
  const StageLookup power = StageLookup::of(tables.power);
  WaveShapingTables::placePowerLanes(coefficients_, power);
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);

  if (!spring_.initialize()) return false;
  spring_.setParamHighDamping(kSpringTone);
  spring_.setParamLowDamping(kSpringTone);
  spring_.setParamBass(kSpringTone);

  // Every knob at its middle, the switches off.
  ramp_.setTarget(kFeedbackLane, kFenderFeedbackGain, true);
  setParamVolume(0.5f);
  setParamBright(false);
  setParamBass(0.5f);
  setParamMid(0.5f);
  setParamTreble(0.5f);
  setParamVariac(0.5f);
  setParamBias(0.5f);
  setParamSag(0.5f);
  setParamResponse(0.5f);
  setParamHz(false);
  setParamReverbLevel(0.5f);
  setParamReverbOn(false);
  setParamReverbTime(0.5f);
  setParamReverbSize(0.5f);
  setParamVibIntens(0.5f);
  setParamVibSpeed(0.5f);
  setParamVibratoOn(false);
  ramp_.snapToTargets();

  applySpeakerLoad();
  onReset();
  return true;
}

void OraFender::onRelease() { spring_.release(); }

void OraFender::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kFenderOversampling);
  const int32_t subSamples = blockSize > INT32_MAX / kFenderOversampling ? INT32_MAX : blockSize * kFenderOversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);
  spring_.prepare(sampleRate, blockSize, 1);
  spring_.setParamHighDamping(kSpringTone);
  spring_.setParamLowDamping(kSpringTone);
  spring_.setParamBass(kSpringTone);

  const FenderFixedCoefficients fixed = fenderFixedCoefficients(rate_.omegaScale);
  for (int lane = 0; lane < 4; ++lane) {
    coefficients_.coupling[lane] = fixed.coupling[lane];
    coefficients_.plate[lane] = fixed.plate[lane];
    coefficients_.cathodePole[lane] = fixed.cathode[lane];
  }
  coefficients_.powerCoupling[0] = coefficients_.powerCoupling[1] = fixed.powerCoupling;
  coefficients_.midSplit = fixed.midSplit;
  coefficients_.feedbackHigh = fixed.feedbackHigh;
  coefficients_.feedbackBand = fixed.feedbackBand;
  coefficients_.trebleSplit = fixed.trebleSplit;
  coefficients_.volumeLow = fixed.volumeLow;
  coefficients_.cellOff = fixed.cellOff;
  coefficients_.cellOn = fixed.cellOn;
  coefficients_.feedbackSense = fixed.feedbackSense;
  applyResponsePoles();
  updateSag();
  setParamHz(settings_.sixtyHz);
  setParamVibratoOn(settings_.vibratoOn);
  setParamVibSpeed(settings_.vibratoSpeed);
  setParamVolume(settings_.volume);
  setParamBass(settings_.bass);
  applySpeakerLoad();
}

void OraFender::onReset() {
  resetMember(spring_);
  // The signal state is cleared; the bank's coefficients are settings.
  const SpeakerLoadBank bank = state_.bank;
  state_ = FenderKernelState{};
  state_.bank = bank;
  state_.bank.clearState();

  // The supply at its resting point for the present nominal voltage.
  const float x = settings_.supplyVoltage / kNominalSupply;
  state_.ripplePhase = kRestRipple;
  state_.reservoir = kRestReservoir * x;
  state_.screenNode = kRestScreen * x;
  const float chain[4] = {kRestChoke * x, kRestNode2 * x, kRestNode3 * x, 0.0f};
  const float supply[4] = {kRestNode3 * x, kRestNode3 * x, kRestNode2 * x, kRestNode2 * x};
  for (int lane = 0; lane < 4; ++lane) {
    state_.supplyChain[lane] = chain[lane];
    state_.supply[lane] = supply[lane];
    state_.supplyReciprocal[lane] = 1.0f / supply[lane];
    state_.plateSupply[lane] = state_.reservoir;
    state_.plateReciprocal[lane] = 1.0f / state_.reservoir;
  }
  // A wanted tremolo starts again from phase 0 with the cell at 1.
  state_.tremolo = settings_.vibratoOn && coefficients_.tremoloDepth > 0.0f ? kFenderTremoloRunning : kFenderTremoloOff;
}

void OraFender::onActivate(bool fade) noexcept {
  if (reverbWanted()) {
    if (spring_.isProcessing())
      spring_.activate(true);
    else
      startSpring();
  }
  ramp_.applyBypassGain(kFadeLane, 1.0f, fade);
}

void OraFender::onDeactivate(bool fade) noexcept {
  ramp_.applyBypassGain(kFadeLane, 0.0f, fade);
  // With fade the tank plays on until the fade has landed.
  if (!fade) spring_.deactivate(false);
}

void OraFender::advanceBypassFade() noexcept {
  if (spring_.isProcessing()) spring_.advanceBypassFade();
  EffectBase::advanceBypassFade(ramp_);
  if (state_.tremolo == kFenderTremoloSettling && state_.cell >= 1.0f) {
    state_.tremolo = kFenderTremoloOff;
    state_.cell = 1.0f;
  }
  if (!isProcessing()) {
    // The output is the dry input by now: the tank and the cell stop.
    if (spring_.isProcessing()) spring_.deactivate(false);
    if (state_.tremolo == kFenderTremoloSettling) {
      state_.tremolo = kFenderTremoloOff;
      state_.cell = 1.0f;
    }
  }
}

void OraFender::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr) return;
  if (coefficients_.stageTables[0] == nullptr || coefficients_.powerTable == nullptr) return;
  processFenderBlock(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames,
                     spring_.isProcessing(), [this](float send) noexcept { return spring_.processSend(send); });
}

void OraFender::setLane(int lane, float value) noexcept {
  ramp_.setTarget(lane, value);
  if (snaps()) ramp_.snapToTargets();
}

void OraFender::setParamVolume(float v) noexcept {
  if (!knobInput(v, settings_.volume)) return;
  const FenderVolume c = fenderVolume(settings_.volume, rate_.omegaScale);
  coefficients_.brightPole = c.pole;
  settings_.volumeShape = c.shape;
  ramp_.setTarget(kVolumeLane, c.gain);
  setLane(kBrightLane, fenderBrightGain(c.shape, settings_.bright));
}

void OraFender::setParamBright(bool on) noexcept {
  settings_.bright = on;
  setLane(kBrightLane, fenderBrightGain(settings_.volumeShape, on));
}

void OraFender::setParamBass(float b) noexcept {
  if (!knobInput(b, settings_.bass)) return;
  const FenderBass c = fenderBass(settings_.bass, rate_.omegaScale);
  coefficients_.bassPole = c.pole;
  setLane(kBassLane, c.gain);
}

void OraFender::setParamMid(float m) noexcept {
  if (!knobInput(m, settings_.mid)) return;
  setLane(kMidLane, fenderMidGain(settings_.mid));
}

void OraFender::setParamTreble(float t) noexcept {
  if (!knobInput(t, settings_.treble)) return;
  setLane(kTrebleLane, fenderTrebleGain(settings_.treble));
}

void OraFender::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyVoltage = plexiSupplyVoltage(settings_.variac);
  coefficients_.supplyVoltage = settings_.supplyVoltage;
  applyPowerBias();
}

void OraFender::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  settings_.biasScale = fenderBiasScale(settings_.bias);
  applyPowerBias();
}

void OraFender::setParamSag(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.sagDb = plexiSagDb(knob);
  updateSag();
}

void OraFender::setParamResponse(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.responseSemitones = plexiResponseSemitones(knob);
  updateSag();
  applyResponsePoles();
}

void OraFender::setParamHz(bool sixtyHz) noexcept {
  settings_.sixtyHz = sixtyHz;
  coefficients_.rippleStep = plexiRippleStep(sixtyHz, rate_.period);
}

void OraFender::setParamReverbLevel(float v) noexcept {
  if (!knobInput(v, settings_.reverbLevel)) return;
  // The tank plays the square of its Reverb: the level itself.
  spring_.setParamReverb(std::sqrt(settings_.reverbLevel));
  updateReverb();
}

void OraFender::setParamReverbOn(bool on) noexcept {
  settings_.reverbOn = on;
  updateReverb();
}

void OraFender::setParamReverbTime(float v) noexcept {
  if (!knobInput(v, settings_.reverbTime)) return;
  spring_.setParamReverbTime(settings_.reverbTime);
}

void OraFender::setParamReverbSize(float v) noexcept {
  if (!knobInput(v, settings_.reverbSize)) return;
  spring_.setParamSpringLength(settings_.reverbSize);
}

void OraFender::setParamVibIntens(float v) noexcept {
  if (!knobInput(v, settings_.vibratoIntensity)) return;
  coefficients_.tremoloDepth = settings_.vibratoIntensity * kFenderVibratoDepth;
  updateTremolo();
}

void OraFender::setParamVibSpeed(float v) noexcept {
  if (!knobInput(v, settings_.vibratoSpeed)) return;
  settings_.vibratoHz = fenderVibratoHz(settings_.vibratoSpeed);
  coefficients_.tremoloStep = settings_.vibratoHz * rate_.period;
}

void OraFender::setParamVibratoOn(bool on) noexcept {
  settings_.vibratoOn = on;
  coefficients_.drivePole = fenderVibratoPole(on, rate_.omegaScale);
  updateTremolo();
}

void OraFender::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void OraFender::updateReverb() noexcept {
  if (!reverbWanted()) {
    // Level and input ramp to 0; the tank stops where they land.
    spring_.deactivate(true);
    return;
  }
  if (!isProcessing()) return;  // the amplifier's activation starts it
  if (spring_.isProcessing())
    spring_.activate(true);  // back up from a fade-out, or nothing
  else
    startSpring();
}

void OraFender::startSpring() noexcept {
  resetMember(spring_);
  spring_.activate(false);
}

void OraFender::updateTremolo() noexcept {
  const bool wanted = settings_.vibratoOn && coefficients_.tremoloDepth > 0.0f;
  if (wanted) {
    if (state_.tremolo == kFenderTremoloOff) {
      state_.tremoloPhase = 0.0f;
      state_.cell = 1.0f;
    }
    state_.tremolo = kFenderTremoloRunning;
    return;
  }
  if (state_.tremolo == kFenderTremoloOff) return;
  if (isProcessing()) {
    state_.tremolo = kFenderTremoloSettling;
  } else {
    state_.tremolo = kFenderTremoloOff;
    state_.cell = 1.0f;
  }
}

void OraFender::updateSag() noexcept {
  const FenderSag c = fenderSag(settings_.responseSemitones, settings_.sagDb, rate_.period);
  coefficients_.chargeCoef = c.charge;
  coefficients_.loadCoef = c.load;
}

void OraFender::applyPowerBias() noexcept {
  const float bias = fenderPowerBias(settings_.supplyVoltage, settings_.biasScale, coefficients_.powerScale[0]);
  coefficients_.powerBias[0] = bias;
  coefficients_.powerBias[1] = bias;
}

void OraFender::applyResponsePoles() noexcept {
  const FenderResponsePoles c = fenderResponsePoles(settings_.responseSemitones, rate_.omegaScale);
  for (int lane = 0; lane < 4; ++lane) coefficients_.supplyPoles[lane] = c.pole[lane];
}

void OraFender::applySpeakerLoad() noexcept {
  const SpeakerLoadCoefficients c = speakerLoad_.coefficients(rate_.rate, kSpeakerLoadLayout);
  state_.bank.setCoefficients(c);
  coefficients_.outputFactor = c.outputFactor;
}

}  // namespace VL::DSP
