#include "dsp/models/tweed_lux.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/coefficients/plexi_coefficients.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraTweedLux>, "the model is copied as an image");
static_assert(std::is_trivially_copyable_v<TweedLuxKernelState> &&
                  std::is_trivially_copyable_v<TweedLuxKernelCoefficients> &&
                  std::is_trivially_copyable_v<TweedLuxNetworkCache>,
              "the model's state, coefficients and network cache are plain data");

namespace {

using WaveShapingTables::StageLookup;

// The power stage and supply around the tables: the cathode node per unit
// of total current (the shared cathode resistor), the supply's load per
// unit of plate and screen current and that of the preamp and heaters, the
// screen node's drop per unit of screen current, the screen and plate
// supplies as shares of their filter nodes, and the grids' bias per unit
// of the bias value.
constexpr float kCathodeGain = -1.0f;
constexpr float kPlateGain = 1.5f;
constexpr float kScreenGain = 0.5f;
constexpr float kLoadOffset = 29.0f;
constexpr float kScreenDrawGain = 0.5f;
constexpr float kScreenScale = 0.9f;
constexpr float kPlateScale = 1.0f;
constexpr float kBiasVoltsPerUnit = 10.0f;
// Where the ripple starts after a reset.
constexpr float kRestRipplePhase = -0.238928f;
// How long a reset lets the chain settle on silence.
constexpr float kSettleSeconds = 0.25f;

// The supply's resting point: the reservoir where the mean charge over a
// ripple arch meets the load the tubes draw at rest, the cathode node where
// the tubes' current sets it.
struct Rest {
  float reservoir = 0.0f;
  float screenNode = 0.0f;
  float cathode = 0.0f;
  float push = 0.0f;
  float pull = 0.0f;
};

struct RestLoad {
  float load = 0.0f;
  float draw = 0.0f;
  float cathode = 0.0f;
  float push = 0.0f;
  float pull = 0.0f;
};

RestLoad restLoad(const TweedLuxKernelCoefficients& k, float reservoir) noexcept {
  RestLoad r;
  for (int pass = 0; pass < 4; ++pass) {
    const float v2 = (reservoir - r.draw) * k.screenScale + k.screenOffset;
    const float v3 = reservoir * k.plateScale + k.plateOffset;
    // The cathode node: where it equals the gain times the current it
    // draws (the difference rises with the node).
    float lo = -(std::fabs(v2) * kTweedLuxScreenShare + std::fabs(k.biasVolts) + 400.0f);
    float hi = 0.0f;
    for (int step = 0; step < 60; ++step) {
      const float mid = 0.5f * (lo + hi);
      float push = 0.0f;
      float pull = 0.0f;
      tweedLuxPowerCurrents(k, mid, mid, v2, v3, push, pull);
      if (mid - k.cathodeGain * (push + pull) > 0.0f)
        hi = mid;
      else
        lo = mid;
    }
    r.cathode = 0.5f * (lo + hi);
    tweedLuxPowerCurrents(k, r.cathode, r.cathode, v2, v3, r.push, r.pull);
    const float screens = std::max(r.push - kTweedLuxScreenKnee, 0.0f) + std::max(r.pull - kTweedLuxScreenKnee, 0.0f);
    r.load = (r.push + r.pull) * k.plateGain + screens * k.screenGain + k.loadOffset;
    r.draw = screens * k.screenDrawGain + k.screenDrawOffset;
  }
  return r;
}

Rest restOf(const TweedLuxKernelCoefficients& k) noexcept {
  Rest rest;
  const float peak = k.supplyVoltage;
  // The mean charge over an arch: the part of peak (1 - p^2) above the
  // reservoir, averaged over p in -1..1.
  const auto meanCharge = [peak](float reservoir) {
    const float a = std::sqrt(std::max(0.0f, 1.0f - reservoir / peak));
    return a * (peak - reservoir) - peak * a * a * a / 3.0f;
  };
  float lo = 0.0f;
  float hi = peak;
  if (k.chargeCoef > 0.0f && k.loadCoef < 0.0f) {
    for (int step = 0; step < 60; ++step) {
      const float mid = 0.5f * (lo + hi);
      if (k.chargeCoef * meanCharge(mid) + k.loadCoef * restLoad(k, mid).load > 0.0f)
        lo = mid;
      else
        hi = mid;
    }
    rest.reservoir = 0.5f * (lo + hi);
  } else {
    // No rate yet: a plausible point; the first prepare places it.
    rest.reservoir = 0.57f * peak;
  }
  const RestLoad r = restLoad(k, rest.reservoir);
  rest.screenNode = rest.reservoir - r.draw;
  rest.cathode = r.cathode;
  rest.push = r.push;
  rest.pull = r.pull;
  return rest;
}

}  // namespace

bool OraTweedLux::onInitialize() {
  ramp_ = ParameterRamp<20>{};
  coefficients_ = TweedLuxKernelCoefficients{};
  state_ = TweedLuxKernelState{};
  settings_ = Settings{};
  cache_ = TweedLuxNetworkCache{};
  rate_ = InternalRate{};
  speakerLoad_ = KeptSpeakerLoad{};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::TweedLuxStageTables& tables = WaveShapingTables::tweedLuxStageTables();
  const StageLookup stages[4] = {StageLookup::of(tables.stage1), StageLookup::of(tables.stage2),
                                 StageLookup::of(tables.splitterN), StageLookup::of(tables.splitterP)};
  WaveShapingTables::placeStageLanes(coefficients_, stages);
  coefficients_.stageScale[0] *= kTweedLuxInputGain;
  coefficients_.cathodeFeedback[0] = stages[0].feedback;
  coefficients_.cathodeFeedback[1] = stages[1].feedback;
  const StageLookup power = StageLookup::of(tables.power);
  WaveShapingTables::placePowerLanes(coefficients_, power);
  // The pull tube rests slightly hotter.
  coefficients_.powerFraction[1] =
      (power.fraction - power.lower) * WaveShapingTables::kTweedLuxPullOffsetFactor + power.lower;
  coefficients_.cathodeGain = kCathodeGain;
  coefficients_.plateGain = kPlateGain;
  coefficients_.screenGain = kScreenGain;
  coefficients_.loadOffset = kLoadOffset;
  coefficients_.screenDrawGain = kScreenDrawGain;
  coefficients_.screenScale = kScreenScale;
  coefficients_.plateScale = kPlateScale;
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);

  // Every knob at its middle, the switches off.
  setParamVolBright(0.5f);
  setParamVolNormal(0.5f);
  setParamTone(0.5f);
  setParamVariac(0.5f);
  setParamSag(0.5f);
  setParamResponse(0.5f);
  setParamBias(0.5f);
  setParamHz(false);
  updateToneStack(kTweedLuxWholeNetwork);
  ramp_.snapToTargets();

  applySpeakerLoad();
  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void OraTweedLux::onRelease() {}

void OraTweedLux::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kTweedLuxOversampling);
  const int32_t subSamples =
      blockSize > INT32_MAX / kTweedLuxOversampling ? INT32_MAX : blockSize * kTweedLuxOversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);

  const TweedLuxFixedCoefficients fixed = tweedLuxFixedCoefficients(rate_.omegaScale, rate_.period);
  coefficients_.nodePoles[0] = fixed.inputCoupling;
  coefficients_.nodePoles[1] = fixed.cathodeNode;
  coefficients_.nodePoles[3] = 1.0f;
  coefficients_.cathodePoles[0] = fixed.cathode0;
  coefficients_.cathodePoles[1] = fixed.cathode1;
  coefficients_.interstage = fixed.interstage;
  coefficients_.biasCharge = fixed.biasCharge;
  coefficients_.biasDischarge = fixed.biasDischarge;
  coefficients_.transformerLow = fixed.transformerLow;
  coefficients_.transformerHigh = fixed.transformerHigh;
  applyResponsePoles();
  updateToneStack(kTweedLuxWholeNetwork);
  updateSag();
  coefficients_.rippleStep = plexiRippleStep(settings_.sixtyHz, rate_.period);
  applySpeakerLoad();
}

void OraTweedLux::onReset() {
  // The signal state is cleared; the sections' coefficients are settings.
  const SpeakerLoadBank bank = state_.bank;
  state_ = TweedLuxKernelState{};
  state_.bank = bank;
  state_.bank.clearState();

  // The resting point for the present supply, so a reset amplifier starts
  // without a power-on transient.
  const Rest rest = restOf(coefficients_);
  const TweedLuxKernelCoefficients& k = coefficients_;
  state_.reservoir = rest.reservoir;
  state_.screenNode = rest.screenNode;
  state_.plateNode = rest.reservoir;
  state_.ripplePhase = kRestRipplePhase;
  const float v2 = rest.screenNode * k.screenScale + k.screenOffset;
  const float v3 = rest.reservoir * k.plateScale + k.plateOffset;
  state_.nodes[1] = state_.nodeStates[1] = rest.cathode;
  state_.nodes[2] = state_.nodeStates[2] = v2;
  state_.nodes[3] = state_.nodeStates[3] = v3;
  state_.stageInputs[2] = state_.stageInputs[3] = k.inverterOffset;
  state_.transformer[0] = state_.transformer[1] = rest.pull - rest.push;

  // The mains ripple moves that point a little over each arch, and the
  // mean above is a close estimate only: the chain settles on silence for a
  // while (on a copy of the ramp, with the fade at 0 and nothing moving),
  // so that it starts where it would rest.
  if (rate_.rate <= 0.0f) return;
  ParameterRamp<20> resting = ramp_;
  for (int lane = 0; lane < 20; ++lane) {
    resting.current[lane] = resting.target[lane];
    resting.increment[lane] = 0.0f;
  }
  resting.current[kFadeLane] = 0.0f;
  constexpr int32_t kChunk = 64;
  float silence[kChunk] = {};
  float discard[kChunk];
  const int32_t frames = int32_t(rate_.rate / float(kTweedLuxOversampling) * kSettleSeconds);
  for (int32_t done = 0; done < frames; done += kChunk)
    processTweedLuxBlock(state_, coefficients_, resting, silence, silence, discard, discard, kChunk);
}

void OraTweedLux::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }

void OraTweedLux::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void OraTweedLux::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  if (settings_.supply != settings_.supplyTarget) {
    settings_.supply = tweedLuxSlewedSupply(settings_.supply, settings_.supplyTarget);
    applySupply();
  }
}

void OraTweedLux::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.stageTables[0] == nullptr || coefficients_.powerTable == nullptr) return;
  processTweedLuxBlock(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraTweedLux::setParamVolBright(float v) noexcept {
  if (!knobInput(v, settings_.brightVolume)) return;
  updateToneStack(kTweedLuxBrightVolume | kTweedLuxBrightTone);
}

void OraTweedLux::setParamVolNormal(float v) noexcept {
  if (!knobInput(v, settings_.normalVolume)) return;
  updateToneStack(kTweedLuxNormalVolume | kTweedLuxNormalTone);
}

void OraTweedLux::setParamTone(float v) noexcept {
  if (!knobInput(v, settings_.tone)) return;
  updateToneStack(kTweedLuxBrightTone | kTweedLuxNormalTone);
}

void OraTweedLux::setParamHz(bool sixtyHz) noexcept {
  settings_.sixtyHz = sixtyHz;
  coefficients_.rippleStep = plexiRippleStep(sixtyHz, rate_.period);
}

void OraTweedLux::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyTarget = tweedLuxSupplyVoltage(settings_.variac);
  // While the model runs the supply follows block by block.
  if (!isProcessing()) {
    settings_.supply = settings_.supplyTarget;
    applySupply();
  }
}

void OraTweedLux::setParamSag(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.sagDb = plexiSagDb(knob);
  updateSag();
}

void OraTweedLux::setParamResponse(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.responseSemitones = plexiResponseSemitones(knob);
  updateSag();
  applyResponsePoles();
}

void OraTweedLux::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  settings_.biasOffset = tweedLuxBiasOffset(settings_.bias);
  coefficients_.biasVolts = settings_.biasOffset * kBiasVoltsPerUnit;
}

void OraTweedLux::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void OraTweedLux::updateToneStack(int32_t flags) noexcept {
  float targets[kTweedLuxNetworkLanes];
  for (int lane = 0; lane < kTweedLuxNetworkLanes; ++lane) targets[lane] = ramp_.target[lane];
  tweedLuxToneNetwork(flags, settings_.brightVolume, settings_.normalVolume, settings_.tone, rate_.period, cache_,
                      targets);
  for (int lane = 0; lane < kTweedLuxNetworkLanes; ++lane)
    if (lane != kFadeLane && lane != 5) ramp_.setTarget(lane, targets[lane]);
  if (!isProcessing()) ramp_.snapToTargets();
}

void OraTweedLux::updateSag() noexcept {
  const TweedLuxSag c = tweedLuxSag(settings_.responseSemitones, settings_.sagDb, rate_.period);
  coefficients_.chargeCoef = c.charge;
  coefficients_.loadCoef = c.load;
}

void OraTweedLux::applySupply() noexcept {
  settings_.currentScale = tweedLuxCurrentScale(settings_.supply);
  coefficients_.supplyVoltage = settings_.supply;
  coefficients_.currentScale = settings_.currentScale;
}

void OraTweedLux::applyResponsePoles() noexcept {
  const TweedLuxResponsePoles p = tweedLuxResponsePoles(settings_.responseSemitones, rate_.omegaScale);
  coefficients_.nodePoles[2] = p.preampSupply;
  coefficients_.screenNodePole = p.screenNode;
  coefficients_.plateNodePole = p.plateNode;
}

void OraTweedLux::applySpeakerLoad() noexcept {
  // The output sections run at the host rate.
  const float hostRate = rate_.rate / float(kTweedLuxOversampling);
  state_.bank.setCoefficients(speakerLoad_.coefficients(hostRate, kSpeakerLoadLayout));
}

}  // namespace VL::DSP
