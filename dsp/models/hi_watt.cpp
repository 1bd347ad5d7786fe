#include "dsp/models/hi_watt.h"

#include "dsp/models/shared/stage_lookup.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

bool OraHiWatt::onInitialize() {
  ramp_ = ParameterRamp<28>{};
  refresh_ = RampRefresh{};
  coefficients_ = Coefficients{};
  settings_ = Settings{};
  rate_ = InternalRate{};
  speakerLoad_ = KeptSpeakerLoad{};

  // The process-wide tables; the first use builds them (and may throw a
  // failed allocation, which fails the initialisation).
  const WaveShapingTables::HiWattStageTables& t = WaveShapingTables::hiWattStageTables();
  coefficients_.powerScale = WaveShapingTables::StageLookup::of(t.power).scale;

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
  applySpeakerLoad();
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
  refresh_.due = true;
}

void OraHiWatt::onReset() {}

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
}

void OraHiWatt::setParamVariac(float v) noexcept {
  if (!knobInput(v, settings_.variac)) return;
  settings_.supplyVoltage = hiWattSupplyVoltage(settings_.variac);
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
}

void OraHiWatt::applyResponse() noexcept {
  coefficients_.response = hiWattResponse(settings_.responseSemitones, rate_.omegaScale);
  updateSag();
}

void OraHiWatt::applyPowerBias() noexcept {
  const float bias = hiWattPowerBias(settings_.supplyVoltage, settings_.biasScale, coefficients_.powerScale);
  coefficients_.powerBias[0] = coefficients_.powerBias[1] = 0.0f;
  coefficients_.powerBias[2] = coefficients_.powerBias[3] = bias;
}

void OraHiWatt::applySpeakerLoad() noexcept { bank_ = speakerLoad_.coefficients(rate_.rate, kSpeakerLoadLayout); }

}  // namespace VL::DSP
