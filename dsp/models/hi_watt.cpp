#include "dsp/models/hi_watt.h"

#include <algorithm>
#include <type_traits>

#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraHiWatt>, "the two-channel head model is copied as an image");
static_assert(std::is_trivially_copyable_v<HiWattKernelState> && std::is_trivially_copyable_v<HiWattKernelCoefficients>,
              "the model's state and coefficients are plain data");

namespace {

using WaveShapingTables::StageLookup;

void setLane(amp_frame::StageTableGroup& group, int lane, const WaveShapingTables::TableBase& table) {
  const StageLookup s = StageLookup::of(table);
  group.tables[lane] = s.table;
  group.scale[lane] = s.scale;
  group.fraction[lane] = s.fraction;
  group.lower[lane] = s.lower;
  group.upper[lane] = s.upper;
  group.cathode[lane] = table.feedbackGain();
}

// The supply at rest for the default "VAC" (489 V): the reservoir, the
// nodes N0..N3 (all scaled by the supply over 489) and the ripple phase.
constexpr float kRestReservoir = 433.25204f;
constexpr float kRestNodes[4] = {431.076f, 426.826f, 324.285f, 291.857f};
constexpr float kRestRipplePhase = -0.2279855f;

}  // namespace

bool OraHiWatt::onInitialize() {
  ramp_ = ParameterRamp<28>{};
  refresh_ = RampRefresh{};
  coefficients_ = Coefficients{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  speakerLoad_ = KeptSpeakerLoad{};
  kernel_ = HiWattKernelCoefficients{};
  state_ = HiWattKernelState{};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::HiWattStageTables& t = WaveShapingTables::hiWattStageTables();
  coefficients_.powerScale = StageLookup::of(t.power).scale;
  setLane(kernel_.a, 0, t.stage1Normal);
  setLane(kernel_.a, 1, t.stage1Brilliant);
  setLane(kernel_.a, 2, t.stage2);
  setLane(kernel_.a, 3, t.stage3);
  setLane(kernel_.b, 0, t.splitterP);
  setLane(kernel_.b, 1, t.splitterN);
  setLane(kernel_.b, 2, t.power);
  setLane(kernel_.b, 3, t.power);
  buildFrameWeights(kernel_.interpolation, kernel_.decimation);
  kernel_.plateSupply = kHiWattPlateSupply;
  kernel_.plateReciprocal = 1.0f / kHiWattPlateSupply;

  write(kNormalLane, hiWattNormalVolume(settings_.normal));
  write(kBrilliantLane, hiWattBrilliantVolume(settings_.brilliant));
  updateToneStack();
  updatePresence();
  updateMasterPresence();
  settings_.supplyVoltage = hiWattSupplyVoltage(settings_.variac);
  settings_.biasScale = hiWattBiasScale(settings_.bias);
  applyResponse();
  applyPowerBias();
  ramp_.snapToTargets();
  ramp_.pending = false;
  ramp_.rampState = ParameterRamp<28>::kIdle;
  for (int l = 0; l < 12; ++l) state_.filters[l] = ramp_.current[16 + l];
  applySpeakerLoad();
  applyKernelFields();
  onReset();
  return true;
}

// The tables are shared process-wide data: nothing to free.
void OraHiWatt::onRelease() {}

void OraHiWatt::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rate_ = internalRate(sampleRate, kHiWattOversampling);
  const int32_t subSamples = blockSize > INT32_MAX / kHiWattOversampling ? INT32_MAX : blockSize * kHiWattOversampling;
  ramp_.setRampLength(double(rate_.rate), subSamples);
  coefficients_.fixed = hiWattFixedCoefficients(rate_.omegaScale);
  applyResponse();
  updateToneStack();
  updatePresence();
  coefficients_.rippleStep = (settings_.sixtyHz ? 120.0f : 100.0f) * rate_.period;
  applySpeakerLoad();
  applyKernelFields();
  refresh_.due = true;
}

void OraHiWatt::onReset() {
  const SpeakerLoadBank bank = state_.bank;
  float filters[12];
  for (int l = 0; l < 12; ++l) filters[l] = state_.filters[l];
  state_ = HiWattKernelState{};
  state_.bank = bank;
  state_.bank.clearState();
  for (int l = 0; l < 12; ++l) state_.filters[l] = filters[l];

  const float x = settings_.supplyVoltage * (1.0f / 489.0f);
  state_.ripplePhase = kRestRipplePhase;
  state_.reservoir = kRestReservoir * x;
  for (int l = 0; l < 4; ++l) {
    state_.nodes[l] = kRestNodes[l] * x;
    state_.reciprocals[l] = 1.0f / std::max(state_.nodes[l], kAmpMinimumSupply);
  }
}

void OraHiWatt::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || kernel_.a.tables[0] == nullptr) return;
  processHiWattBlock(state_, kernel_, ramp_, refresh_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraHiWatt::applyKernelFields() noexcept {
  const HiWattFixedCoefficients& f = coefficients_.fixed;
  kernel_.inputCoupling[0] = f.pair1[0];
  kernel_.inputCoupling[1] = f.pair1[1];
  kernel_.inputCoupling[2] = f.pair2[0];
  kernel_.inputCoupling[3] = f.pair2[1];
  for (int l = 0; l < 4; ++l) {
    kernel_.plateHigh[l] = f.bank1[l];
    kernel_.plateLow[l] = f.bank2[l];
    kernel_.response[l] = coefficients_.response.pole[l];
    kernel_.bias[l] = coefficients_.powerBias[l];
  }
  kernel_.cathodeLow[0] = f.bank3[0];
  kernel_.cathodeLow[1] = f.bank3[1];
  kernel_.gridLow = f.bank3[2];
  kernel_.correctionLow = f.bank4[2];
  kernel_.trebleHigh = f.bank4[1];
  kernel_.feedbackLow2 = f.bank5[0];
  kernel_.rippleStep = coefficients_.rippleStep;
  kernel_.supplyVoltage = settings_.supplyVoltage;
  kernel_.chargeCoef = coefficients_.sag.charge;
  kernel_.loadCoef = coefficients_.sag.load;
}

void OraHiWatt::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }

void OraHiWatt::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void OraHiWatt::advanceBypassFade() noexcept { EffectBase::advanceBypassFade(ramp_, refresh_); }

void OraHiWatt::setParamVolNorm(float v) noexcept {
  if (!knobInput(v, settings_.normal)) return;
  write(kNormalLane, hiWattNormalVolume(settings_.normal));
}

void OraHiWatt::setParamVolBril(float v) noexcept {
  if (!knobInput(v, settings_.brilliant)) return;
  write(kBrilliantLane, hiWattBrilliantVolume(settings_.brilliant));
}

void OraHiWatt::setParamBass(float v) noexcept {
  if (!knobInput(v, settings_.bass)) return;
  updateToneStack();
}

void OraHiWatt::setParamMiddle(float v) noexcept {
  if (!knobInput(v, settings_.mid)) return;
  updateToneStack();
}

void OraHiWatt::setParamTreble(float v) noexcept {
  if (!knobInput(v, settings_.treble)) return;
  updateToneStack();
}

void OraHiWatt::setParamMaster(float v) noexcept {
  if (!knobInput(v, settings_.master)) return;
  updateToneStack();
  updateMasterPresence();
}

void OraHiWatt::setParamPresence(float v) noexcept {
  if (!knobInput(v, settings_.presence)) return;
  updatePresence();
  updateMasterPresence();
}

void OraHiWatt::setParamHz(bool sixtyHz) noexcept {
  settings_.sixtyHz = sixtyHz;
  coefficients_.rippleStep = (sixtyHz ? 120.0f : 100.0f) * rate_.period;
  kernel_.rippleStep = coefficients_.rippleStep;
}

void OraHiWatt::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyVoltage = hiWattSupplyVoltage(settings_.variac);
  kernel_.supplyVoltage = settings_.supplyVoltage;
  applyPowerBias();
}

void OraHiWatt::setParamSag(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.sagDb = (knob - 0.5f) * -40.0f;
  updateSag();
}

void OraHiWatt::setParamResponse(float v) noexcept {
  float knob = 0.0f;
  if (!knobInput(v, knob)) return;
  settings_.responseSemitones = knob * 48.0f - 24.0f;
  applyResponse();
}

void OraHiWatt::setParamBias(float v) noexcept {
  if (!knobInput(v, settings_.bias)) return;
  settings_.biasScale = hiWattBiasScale(settings_.bias);
  applyPowerBias();
}

void OraHiWatt::setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept {
  speakerLoad_.keep(speakerIndex, record);
  applySpeakerLoad();
}

void OraHiWatt::updateToneStack() noexcept {
  const HiWattToneStack c =
      hiWattToneStack(settings_.bass, settings_.mid, settings_.treble, settings_.master, rate_.omegaScale);
  write(2, c.treblePath);
  write(3, c.lowPath);
  write(4, c.trebleHighPath);
  write(5, c.differencePath);
  write(6, c.secondLowGain);
  for (int k = 0; k < 3; ++k) {
    write(8 + k, c.mix[k]);
    write(20 + k, c.frequency[k]);
    write(24 + k, c.damping[k]);
  }
  write(17, c.pole[0]);
  write(18, c.pole[1]);
  coefficients_.toneCornerNote = c.cornerNote;
}

void OraHiWatt::updatePresence() noexcept {
  const HiWattPresence p = hiWattPresence(settings_.presence, rate_.omegaScale);
  write(kPresenceBoostLane, p.boost);
  write(kPresencePoleMidLane, p.poleMid);
  write(kPresencePoleHighLane, p.poleHigh);
  write(kPresencePoleLowLane, p.poleLow);
  write(kPresenceBlendALane, p.blendA);
  write(kPresenceBlendBLane, p.blendB);
  // Off, every lane takes its target (a ramp left by an earlier setter
  // lands with it).
  if (snaps()) ramp_.snapToTargets();
}

void OraHiWatt::updateMasterPresence() noexcept {
  const float x = hiWattMasterPresence(settings_.presence, settings_.master);
  write(kMasterPresenceLaneA, x);
  write(kMasterPresenceLaneB, x);
}

void OraHiWatt::updateSag() noexcept {
  coefficients_.sag = hiWattSag(settings_.responseSemitones, settings_.sagDb, rate_.period);
  kernel_.chargeCoef = coefficients_.sag.charge;
  kernel_.loadCoef = coefficients_.sag.load;
}

void OraHiWatt::applyResponse() noexcept {
  coefficients_.response = hiWattResponse(settings_.responseSemitones, rate_.omegaScale);
  for (int l = 0; l < 4; ++l) kernel_.response[l] = coefficients_.response.pole[l];
  updateSag();
}

void OraHiWatt::applyPowerBias() noexcept {
  const float bias = hiWattPowerBias(settings_.supplyVoltage, settings_.biasScale, coefficients_.powerScale);
  coefficients_.powerBias[0] = coefficients_.powerBias[1] = 0.0f;
  coefficients_.powerBias[2] = coefficients_.powerBias[3] = bias;
  for (int l = 0; l < 4; ++l) kernel_.bias[l] = coefficients_.powerBias[l];
}

void OraHiWatt::applySpeakerLoad() noexcept {
  bank_ = speakerLoad_.coefficients(rate_.rate, kSpeakerLoadLayout);
  state_.bank.setCoefficients(bank_);
  kernel_.outputFactor = bank_.outputFactor;
}

}  // namespace VL::DSP
