#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP::WaveShapingTables {

AC30StageTables::AC30StageTables() {
  applyInputRange(intoA1a, kAC30IntoA1aRange);
  applyInputRange(a1aToK2a, kAC30A1atoK2aRange);
  applyInputRange(mixToA5B, kAC30MixtoA5BRange);
  applyInputRange(mixToA5A, kAC30MixtoA5ARange);
  applyInputRange(g89ToI89, kAC30G89toI89Range);
}

const AC30StageTables& ac30StageTables() {
  static const AC30StageTables tables;
  return tables;
}

JCMStageTables::JCMStageTables() {
  applyInputRange(input, kPlexiInItoA1BRange);
  applyInputRange(stageB, kTwinG7atoA7aRange);
  applyInputRange(stageC, kSVTIntoV16Range);
  applyInputRange(splitterP, kPlexiG3AtoA3ARange);
  applyInputRange(splitterN, kPlexiG3AtoA3BRange);
  applyInputRange(power, kPlexiG4toIA4Range);
}

const JCMStageTables& jcmStageTables() {
  static const JCMStageTables tables;
  return tables;
}

FenderStageTables::FenderStageTables() {
  applyInputRange(stage1a, kFenderStage1aRange);
  applyInputRange(stage1b, kFenderStage1bRange);
  applyInputRange(inverterA, kFenderInverterARange);
  applyInputRange(inverterB, kFenderInverterBRange);
  applyInputRange(power, kFenderPowerRange);
}

const FenderStageTables& fenderStageTables() {
  static const FenderStageTables tables;
  return tables;
}

PedalStageTables::PedalStageTables() {
  applyInputRange(scorcher, kScorcherTS9Range);
  applyInputRange(demon, kDemonTS9Range);
  applyInputRange(cat, kCatRatRange);
  applyInputRange(distortion, kDistortionMT2Range);
  applyInputRange(zone, kZoneMT2Range);
  applyInputRange(jackhammerDistortion, kJackhammerDistortionRange);
  applyInputRange(jackhammerOverdrive, kJackhammerOverdriveRange);
  applyInputRange(fuzzAce, kFuzzAceFuzzFaceRange);
  applyInputRange(bigFuzzPsi, kBigFuzzPsiRange);
}

const PedalStageTables& pedalStageTables() {
  static const PedalStageTables tables;
  return tables;
}

Rex51StageTables::Rex51StageTables() {
  applyInputRange(stage1, kRex51Stage1Range);
  applyInputRange(stage2Rhythm, kRex51Stage2RhythmRange);
  applyInputRange(stage2Lead, kRex51Stage2LeadRange);
  applyInputRange(stage3Rhythm, kRex51Stage3RhythmRange);
  applyInputRange(stage3Lead, kRex51Stage3LeadRange);
  applyInputRange(stage4, kRex51Stage4Range);
  applyInputRange(stage5, kRex51Stage5Range);
  applyInputRange(stage6, kRex51Stage6Range);
  applyInputRange(stage8, kRex51Stage8Range);
  applyInputRange(splitter1, kRex51Splitter1Range);
  applyInputRange(splitter2, kRex51Splitter2Range);
  applyInputRange(powerTube, kRex51PowerTubeRange);
}

const Rex51StageTables& rex51StageTables() {
  static const Rex51StageTables tables;
  return tables;
}

PlexiStageTables::PlexiStageTables() {
  applyInputRange(input, kPlexiInputRange);
  applyInputRange(follower, kPlexiA1BtoK2BRange);
  applyInputRange(splitterA, kPlexiSplitterARange);
  applyInputRange(splitterB, kPlexiSplitterBRange);
  applyInputRange(power, kPlexiPowerRange);
}

const PlexiStageTables& plexiStageTables() {
  static const PlexiStageTables tables;
  return tables;
}

BassmanStageTables::BassmanStageTables() {
  applyInputRange(input, kBassmanBright1toV11Range);
  applyInputRange(second, kBassmanV11toV28Range);
  applyInputRange(splitterA, kPlexiSplitterARange);
  applyInputRange(splitterB, kBassmanSplitterBRange);
  applyInputRange(power, kBassmanPowerRange);
}

const BassmanStageTables& bassmanStageTables() {
  static const BassmanStageTables tables;
  return tables;
}

TweedLuxStageTables::TweedLuxStageTables() {
  applyInputRange(stage1, kTweedLuxStage1Range);
  applyInputRange(stage2, kTweedLuxStage2Range);
  applyInputRange(splitterN, kTweedLuxSplitterNRange);
  applyInputRange(splitterP, kTweedLuxSplitterPRange);
  applyInputRange(power, kTweedLuxPowerTubeRange);
}

const TweedLuxStageTables& tweedLuxStageTables() {
  static const TweedLuxStageTables tables;
  return tables;
}

JumpStageTables::JumpStageTables() {
  applyInputRange(boost, kJCM800BoostStageRange);
  applyInputRange(stage1, kJCM800Stage1Range);
  applyInputRange(stage2, kJCM800Stage2Range);
  applyInputRange(splitterP, kJCM800SplitterPRange);
  applyInputRange(splitterN, kJCM800SplitterNRange);
  applyInputRange(power, kJCM800PowerTubeRange);
}

const JumpStageTables& jumpStageTables() {
  static const JumpStageTables tables;
  return tables;
}

HiWattStageTables::HiWattStageTables() {
  applyInputRange(stage1Normal, kHiWattStage1NormRange);
  applyInputRange(stage1Brilliant, kHiWattStage1BrilRange);
  applyInputRange(stage2, kHiWattStage2Range);
  applyInputRange(stage3, kHiWattStage3Range);
  applyInputRange(splitterP, kHiWattSplitterPRange);
  applyInputRange(splitterN, kHiWattSplitterNRange);
  applyInputRange(power, kHiWattPowerTubeRange);
}

const HiWattStageTables& hiWattStageTables() {
  static const HiWattStageTables tables;
  return tables;
}

HotRodStageTables::HotRodStageTables() {
  applyInputRange(stage1, kHotRodStage1Range);
  applyInputRange(stage2, kHotRodStage2Range);
  applyInputRange(stage3, kHotRodStage3Range);
  applyInputRange(stage4, kHotRodStage4Range);
  applyInputRange(stage5, kHotRodStage5Range);
  applyInputRange(stage7, kHotRodStage7Range);
  applyInputRange(splitter1, kHotRodSplitter1Range);
  applyInputRange(splitter2, kHotRodSplitter2Range);
  applyInputRange(powerTube, kHotRodPowerTubeRange);
}

const HotRodStageTables& hotRodStageTables() {
  static const HotRodStageTables tables;
  return tables;
}

OrangeStageTables::OrangeStageTables() {
  applyInputRange(stage2, kOrangeStage2Range);
  applyInputRange(stage1, kOrangeStage1Range);
  applyInputRange(stage3, kOrangeStage3Range);
  applyInputRange(splitterP, kOrangeSplitterPRange);
  applyInputRange(splitterN, kOrangeSplitterNRange);
  applyInputRange(power, kOrangePowerTubeRange);
}

const OrangeStageTables& orangeStageTables() {
  static const OrangeStageTables tables;
  return tables;
}

SVTStageTables::SVTStageTables() {
  applyInputRange(input, kSVTInputRange);
  applyInputRange(second, kSVTV16toV11Range);
  applyInputRange(third, kSVTR35toV33Range);
}

const SVTStageTables& svtStageTables() {
  static const SVTStageTables tables;
  return tables;
}

RectifierStageTables::RectifierStageTables() {
  applyInputRange(stage1, kRectifierStage1Range);
  applyInputRange(stage2, kRectifierStage2Range);
  applyInputRange(stage3, kRectifierStage3Range);
  applyInputRange(stage4, kRectifierStage4Range);
  applyInputRange(splitterB, kRectifierSplitterBRange);
  applyInputRange(splitterA, kRectifierSplitterARange);
  applyInputRange(power, kRectifierPowerTubeRange);
}

const RectifierStageTables& rectifierStageTables() {
  static const RectifierStageTables tables;
  return tables;
}

SignatureStageTables::SignatureStageTables() {
  applyInputRange(stage1, kSignatureStage1Range);
  applyInputRange(stage3, kSignatureStage3Range);
  applyInputRange(splitterP, kSignatureSplitterPRange);
  applyInputRange(splitterN, kSignatureSplitterNRange);
  applyInputRange(stage2, kSignatureStage2Range);
  applyInputRange(stage4, kSignatureStage4Range);
  applyInputRange(power, kSignaturePowerTubeRange);
}

const SignatureStageTables& signatureStageTables() {
  static const SignatureStageTables tables;
  return tables;
}

}  // namespace VL::DSP::WaveShapingTables
