#include "dsp/models/plexi.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/coefficients/bassman_coefficients.h"
#include "dsp/coefficients/plexi_coefficients.h"
#include "dsp/models/bassman.h"
#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraPlexi> && isImageCopyable<OraBassman>, "the heads are copied as an image");
static_assert(std::is_trivially_copyable_v<PlexiKernelState> && std::is_trivially_copyable_v<PlexiKernelCoefficients>,
              "the heads' state and coefficients are plain data");

namespace {

using WaveShapingTables::StageLookup;

struct FiveStages {
  StageLookup lanes[4];
  StageLookup power;
};

FiveStages stagesOf(PlexiVariant variant) {
  FiveStages s;
  if (variant == PlexiVariant::Bassman) {
    const WaveShapingTables::BassmanStageTables& t = WaveShapingTables::bassmanStageTables();
    s.lanes[0] = StageLookup::of(t.input);
    s.lanes[1] = StageLookup::of(t.second);
    s.lanes[2] = StageLookup::of(t.splitterA);
    s.lanes[3] = StageLookup::of(t.splitterB);
    s.power = StageLookup::of(t.power);
  } else {
    const WaveShapingTables::PlexiStageTables& t = WaveShapingTables::plexiStageTables();
    s.lanes[0] = StageLookup::of(t.input);
    s.lanes[1] = StageLookup::of(t.follower);
    s.lanes[2] = StageLookup::of(t.splitterA);
    s.lanes[3] = StageLookup::of(t.splitterB);
    s.power = StageLookup::of(t.power);
  }
  return s;
}

// Input gains multiplied into the first lane's input scale.
constexpr float kPlexiInputGain = 1.0f;
constexpr float kBassmanInputGain = 2.5f;

}  // namespace

SpeakerLoadLayout PlexiFamilyModel::speakerLoadLayout() const noexcept {
  return bassman() ? OraBassman::kSpeakerLoadLayout : OraPlexi::kSpeakerLoadLayout;
}

bool PlexiFamilyModel::onInitialize() {
  ramp_ = ParameterRamp<12>{};
  coefficients_ = PlexiKernelCoefficients{};
  state_ = PlexiKernelState{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  speakerLoad_ = KeptSpeakerLoad{};
  aq4Switch_ = {};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const FiveStages stages = stagesOf(variant_);
  for (int lane = 0; lane < 4; ++lane) {
    const StageLookup& l = stages.lanes[lane];
    coefficients_.stageTables[lane] = l.table;
    coefficients_.stageScale[lane] = l.scale;
    coefficients_.stageFraction[lane] = l.fraction;
    coefficients_.stageLower[lane] = l.lower;
    coefficients_.stageUpper[lane] = l.upper;
    coefficients_.cathode[lane] = 1.0f;
  }
  coefficients_.stageScale[0] *= bassman() ? kBassmanInputGain : kPlexiInputGain;
  coefficients_.cathodeScale[0] = stages.lanes[0].feedback;
  coefficients_.powerTable = stages.power.table;
  for (int lane = 0; lane < 2; ++lane) {
    coefficients_.powerScale[lane] = stages.power.scale;
    coefficients_.powerFraction[lane] = stages.power.fraction;
    coefficients_.powerLower[lane] = stages.power.lower;
    coefficients_.powerUpper[lane] = stages.power.upper;
  }
  coefficients_.screenWeight = bassman() ? 0.14f : 0.12f;
  const float share[4] = {0.0f, bassman() ? 0.9f : 0.73f, bassman() ? 0.84f : 0.86f, bassman() ? 0.0f : 0.94f};
  for (int lane = 0; lane < 4; ++lane) coefficients_.supplyShare[lane] = share[lane];
  buildFrameWeights(coefficients_.interpolation, coefficients_.decimation);

  // Every knob at its middle, the switches off.
  setVolumeA(0.5f);
  setVolumeB(0.5f);
  setParamBass(0.5f);
  setParamMid(0.5f);
  setParamTreble(0.5f);
  setParamPresence(0.5f);
  setParamVariac(0.5f);
  setParamSag(0.5f);
  setParamResponse(0.5f);
  setParamBias(0.5f);
  setParamHz(false);
  ramp_.snapToTargets();
  settings_.aq4Mode = false;

  applySpeakerLoad();
  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void PlexiFamilyModel::onRelease() {}

void PlexiFamilyModel::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kPlexiOversampling);
  const int32_t subSamples = blockSize > INT32_MAX / kPlexiOversampling ? INT32_MAX : blockSize * kPlexiOversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);

  const float w = rate_.omegaScale;
  const PlexiFixedCoefficients fixed = plexiFixedCoefficients(w);
  for (int lane = 0; lane < 4; ++lane) {
    coefficients_.coupling[lane] = fixed.coupling[lane];
    coefficients_.plate[lane] = fixed.plate[lane];
  }
  coefficients_.cathode[0] = fixed.cathode;
  coefficients_.bankA[0] = fixed.feedbackHigh;
  coefficients_.bankB[0] = fixed.feedbackBand;
  coefficients_.powerCoupling[0] = fixed.powerCoupling;
  coefficients_.powerCoupling[1] = fixed.powerCoupling;
  if (bassman()) {
    const BassmanFixedCoefficients b = bassmanFixedCoefficients(w);
    for (int lane = 0; lane < 4; ++lane) coefficients_.plate[lane] = b.plate[lane];
    coefficients_.cathode[0] = b.cathode;
    coefficients_.bankA[2] = b.trebleHigh;
    coefficients_.bankA[3] = fixed.volumeHigh;
    coefficients_.bankB[2] = b.brightLow;
    coefficients_.driveHigh = b.driveHigh;
    coefficients_.feedbackSense = b.feedbackSense;
  } else {
    coefficients_.bankA[2] = fixed.trebleHigh;
    coefficients_.bankA[3] = fixed.volumeLow;
    coefficients_.bankB[2] = fixed.darkLow;
    coefficients_.bankB[3] = fixed.volumeHigh;
    coefficients_.driveHigh = 0.0f;
    coefficients_.feedbackSense = fixed.feedbackSense;
  }
  // Every coefficient that depends on the rate and a setting: the supply
  // (the sag coefficients among them, which would otherwise keep the rate
  // of their last change), the ripple and the two bass corners.
  applyResponsePoles();
  updateSag();
  coefficients_.rippleStep = plexiRippleStep(settings_.sixtyHz, rate_.period);
  setParamBass(settings_.bass);
  applySpeakerLoad();
}

void PlexiFamilyModel::onReset() {
  // The signal state is cleared; the bank's coefficients are settings.
  const SpeakerLoadBank bank = state_.bank;
  state_ = PlexiKernelState{};
  state_.bank = bank;
  state_.bank.clearState();

  // The supply at its resting point for the present nominal voltage.
  const float v = settings_.supplyVoltage;
  float chain[4];
  if (bassman()) {
    const float k = v / 470.0f;
    state_.ripplePhase = 0.25170195f;
    state_.reservoir = 456.27853f * k;
    state_.screenNode = 445.34753f * k;
    chain[0] = -0.2934546f * k;
    chain[1] = 400.8617f * k;
    chain[2] = 336.31088f * k;
    chain[3] = 0.0f;
  } else {
    state_.ripplePhase = 0.0f;
    state_.reservoir = 0.9162f * v;
    state_.screenNode = 0.9169f * v;
    chain[0] = 1.0f;
    chain[1] = 0.6691f * v;
    chain[2] = 0.5754f * v;
    chain[3] = 0.5409f * v;
  }
  const float supply[4] = {bassman() ? chain[2] : chain[3], chain[2], chain[1], chain[1]};
  for (int lane = 0; lane < 4; ++lane) {
    state_.supplyChain[lane] = chain[lane];
    state_.supply[lane] = supply[lane];
    state_.supplyReciprocal[lane] = 1.0f / std::max(supply[lane], kAmpMinimumSupply);
    state_.plateSupply[lane] = state_.reservoir;
    state_.plateReciprocal[lane] = 1.0f / std::max(state_.reservoir, kAmpMinimumSupply);
  }
}

void PlexiFamilyModel::onActivate(bool fade) noexcept {
  aq4Switch_.activate(ramp_, fade, [this] { finishAq4Switch(); });
}

void PlexiFamilyModel::onDeactivate(bool fade) noexcept {
  aq4Switch_.deactivate(ramp_, fade, [this] { finishAq4Switch(); });
}

void PlexiFamilyModel::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  aq4Switch_.afterStep(*this, ramp_, [this] { finishAq4Switch(); });
}

void PlexiFamilyModel::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || coefficients_.stageTables[0] == nullptr || coefficients_.powerTable == nullptr) return;
  if (bassman())
    processPlexiBlock<PlexiVariant::Bassman>(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1],
                                             frames);
  else
    processPlexiBlock<PlexiVariant::Plexi>(state_, coefficients_, ramp_, inputs[0], inputs[1], outputs[0], outputs[1],
                                           frames);
}

void PlexiFamilyModel::setVolumeA(float v) noexcept {
  if (!knobInput(v, settings_.volumeA)) return;
  if (bassman()) {
    ramp_.setTarget(kLane6, bassmanBrightGain(settings_.volumeA));
    ramp_.setTarget(kLane7, bassmanBrightBoost(settings_.volumeA));
  } else {
    const float gain = plexiVolumeGain(settings_.volumeA) * 2.0f;
    ramp_.setTarget(kLane6, gain);
    ramp_.setTarget(kLane2, 2.0f * (gain * 0.4f));
  }
  if (snaps()) ramp_.snapToTargets();
}

void PlexiFamilyModel::setVolumeB(float v) noexcept {
  if (!knobInput(v, settings_.volumeB)) return;
  if (bassman()) {
    // "Normal" takes its own lane at once while off, and only that lane.
    ramp_.setTarget(kLane2, bassmanNormalGain(settings_.volumeB), snaps());
    return;
  }
  ramp_.setTarget(kLane7, 2.0f * plexiVolumeGain(settings_.volumeB));
  if (snaps()) ramp_.snapToTargets();
}

void PlexiFamilyModel::setParamBass(float b) noexcept {
  if (!knobInput(b, settings_.bass)) return;
  const PlexiBass c = plexiBass(settings_.bass, rate_.omegaScale);
  settings_.bassShape = c.shape;
  coefficients_.bankA[1] = c.pole;
  coefficients_.bankB[1] = c.shapePole;
  if (bassman()) {
    // "Ravirire": the bass weight alone (against the mid weight's target),
    // taken at once while off, and only that lane.
    ramp_.setTarget(kBassLane, bassmanBassWeight(settings_.bassShape, settings_.midShape, settings_.trebleFactor),
                    snaps());
    return;
  }
  applyToneWeights();
}

void PlexiFamilyModel::setParamMid(float m) noexcept {
  if (!knobInput(m, settings_.mid)) return;
  settings_.midShape = bassmanMidShape(settings_.mid);
  applyToneWeights();
}

void PlexiFamilyModel::setParamTreble(float t) noexcept {
  if (!knobInput(t, settings_.treble)) return;
  settings_.trebleFactor = bassman() ? bassmanTrebleFactor(settings_.treble) : 1.0f;
  applyToneWeights();
}

void PlexiFamilyModel::setParamPresence(float p) noexcept {
  if (!knobInput(p, settings_.presence)) return;
  const float weight = bassman() ? kBassmanPresenceWeight : kPlexiPresenceWeight;
  ramp_.setTarget(kPresenceHighLane, settings_.presence * weight);
  ramp_.setTarget(kPresenceLowLane, (1.0f - settings_.presence) * weight);
  if (snaps()) ramp_.snapToTargets();
}

void PlexiFamilyModel::setParamHz(bool sixtyHz) noexcept {
  settings_.sixtyHz = sixtyHz;
  coefficients_.rippleStep = plexiRippleStep(sixtyHz, rate_.period);
}

void PlexiFamilyModel::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyVoltage = bassman() ? bassmanSupplyVoltage(settings_.variac) : plexiSupplyVoltage(settings_.variac);
  coefficients_.supplyVoltage = settings_.supplyVoltage;
  applyPowerBias();
}

void PlexiFamilyModel::setParamSag(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.sagDb = plexiSagDb(knob);
  updateSag();
}

void PlexiFamilyModel::setParamResponse(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.responseSemitones = plexiResponseSemitones(knob);
  updateSag();
  applyResponsePoles();
}

void PlexiFamilyModel::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  settings_.biasScale = plexiBiasScale(settings_.bias);
  applyPowerBias();
}

void PlexiFamilyModel::setParamAQ4Mode(bool on) noexcept {
  settings_.aq4Mode = on;
  // While playing: to the dry signal first, the bank switched where the
  // fade lands, then back in.
  aq4Switch_.request(*this, ramp_, [this] {
    speakerLoad_.aq4Mode = settings_.aq4Mode;
    applySpeakerLoad();
  });
}

void PlexiFamilyModel::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void PlexiFamilyModel::applyToneWeights() noexcept {
  if (bassman()) {
    const float tau = settings_.trebleFactor;
    ramp_.setTarget(kMidLane, bassmanMidWeight(settings_.midShape, tau));
    ramp_.setTarget(kBassLane, bassmanBassWeight(settings_.bassShape, settings_.midShape, tau));
    ramp_.setTarget(kTrebleLane, bassmanTrebleWeight(settings_.treble));
  } else {
    const float mid = plexiMidWeight(settings_.mid);
    ramp_.setTarget(kMidLane, mid);
    ramp_.setTarget(kBassLane, plexiBassWeight(settings_.bassShape, mid));
    ramp_.setTarget(kTrebleLane, plexiTrebleWeight(settings_.treble));
  }
  if (snaps()) ramp_.snapToTargets();
}

void PlexiFamilyModel::updateSag() noexcept {
  if (bassman()) {
    const BassmanSag c = bassmanSag(settings_.responseSemitones, settings_.sagDb, rate_.period);
    coefficients_.chargeCoef = c.charge;
    coefficients_.loadCoef = c.load;
  } else {
    const PlexiSag c = plexiSag(settings_.responseSemitones, settings_.sagDb, rate_.period);
    coefficients_.chargeCoef = c.charge;
    coefficients_.loadCoef = c.load;
  }
}

void PlexiFamilyModel::applyPowerBias() noexcept {
  const float scale = coefficients_.powerScale[0];
  const float bias = bassman() ? bassmanPowerBias(settings_.supplyVoltage, settings_.biasScale, scale)
                               : plexiPowerBias(settings_.supplyVoltage, settings_.biasScale, scale);
  coefficients_.powerBias[0] = bias;
  coefficients_.powerBias[1] = bias;
}

void PlexiFamilyModel::applyResponsePoles() noexcept {
  if (bassman()) {
    const BassmanResponsePoles c = bassmanResponsePoles(settings_.responseSemitones, rate_.omegaScale);
    for (int lane = 0; lane < 3; ++lane) coefficients_.supplyPoles[lane] = c.pole[lane];
    coefficients_.supplyPoles[3] = 0.0f;
  } else {
    const PlexiResponsePoles c = plexiResponsePoles(settings_.responseSemitones, rate_.omegaScale);
    for (int lane = 0; lane < 4; ++lane) coefficients_.supplyPoles[lane] = c.pole[lane];
  }
}

void PlexiFamilyModel::applySpeakerLoad() noexcept {
  const SpeakerLoadCoefficients c = speakerLoad_.coefficients(rate_.rate, speakerLoadLayout());
  state_.bank.setCoefficients(c);
  coefficients_.outputFactor = c.outputFactor;
}

void PlexiFamilyModel::finishAq4Switch() noexcept {
  // The bank's states follow its feed-forward scale, so its output goes on
  // from where it was.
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
