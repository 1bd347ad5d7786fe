#pragma once

// The sampled transfer curves of the stage tables: 256 doubles per stage,
// point i being the stage's output for the input that maps to table
// position i. The data is computed at build time by tools/stagecurves from
// circuit models of the stages and compiled from the build tree; it is
// constant for the life of the program.

#include <cstdint>

namespace VL::DSP::WaveShapingTables::StageCurveData {

inline constexpr uint32_t kStagePoints = 256;

extern const double kAC30IntoA1a[kStagePoints];
extern const double kAC30A1atoK2a[kStagePoints];
extern const double kAC30MixtoA5B[kStagePoints];
extern const double kAC30MixtoA5A[kStagePoints];
extern const double kAC30G89toI89[kStagePoints];
extern const double kPlexiInItoA1B[kStagePoints];
extern const double kTwinG7atoA7a[kStagePoints];
extern const double kTwinA1atoA1b[kStagePoints];
extern const double kTwinG7atoA7b[kStagePoints];
extern const double kFenderPowerTube[kStagePoints];
extern const double kSVTIntoV16[kStagePoints];
extern const double kPlexiG3AtoA3A[kStagePoints];
extern const double kPlexiG3AtoA3B[kStagePoints];
extern const double kPlexiG4toIA4[kStagePoints];
extern const double kTS9[kStagePoints];
extern const double kRat[kStagePoints];
extern const double kMT2[kStagePoints];
extern const double kJackhammerOverdrive[kStagePoints];
extern const double kJackhammerDistortion[kStagePoints];
extern const double kRex51Stage1[kStagePoints];
extern const double kRex51Stage2Rhythm[kStagePoints];
extern const double kRex51Stage2Lead[kStagePoints];
extern const double kRex51Stage3Rhythm[kStagePoints];
extern const double kRex51Stage3Lead[kStagePoints];
extern const double kRex51Stage4[kStagePoints];
extern const double kRex51Stage5[kStagePoints];
extern const double kRex51Stage6[kStagePoints];
extern const double kRex51Stage8[kStagePoints];
extern const double kRex51Splitter1[kStagePoints];
extern const double kRex51Splitter2[kStagePoints];
extern const double kRex51PowerTube[kStagePoints];
extern const double kFuzzFace[kStagePoints];
extern const double kBigFuzz[kStagePoints];
extern const double kPlexiA1BtoK2B[kStagePoints];
extern const double kBassmanBright1toV11[kStagePoints];
extern const double kBassmanV11toV28[kStagePoints];
extern const double kTweedLuxStage1[kStagePoints];
extern const double kTweedLuxStage2[kStagePoints];
extern const double kTweedLuxSplitterP[kStagePoints];
extern const double kTweedLuxSplitterN[kStagePoints];
extern const double kTweedLuxPowerTube[kStagePoints];
extern const double kJCM800BoostStage[kStagePoints];
extern const double kJCM800Stage1[kStagePoints];
extern const double kJCM800Stage2[kStagePoints];
extern const double kJCM800SplitterP[kStagePoints];
extern const double kJCM800SplitterN[kStagePoints];
extern const double kJCM800PowerTube[kStagePoints];
extern const double kHiWattStage1Norm[kStagePoints];
extern const double kHiWattStage1Bril[kStagePoints];
extern const double kHiWattStage2[kStagePoints];
extern const double kHiWattStage3[kStagePoints];
extern const double kHiWattSplitterP[kStagePoints];
extern const double kHiWattSplitterN[kStagePoints];
extern const double kHiWattPowerTube[kStagePoints];
extern const double kHotRodStage1[kStagePoints];
extern const double kHotRodStage2[kStagePoints];
extern const double kHotRodStage3[kStagePoints];
extern const double kHotRodStage4[kStagePoints];
extern const double kHotRodStage5[kStagePoints];
extern const double kHotRodStage7[kStagePoints];
extern const double kHotRodSplitter1[kStagePoints];
extern const double kHotRodSplitter2[kStagePoints];
extern const double kHotRodPowerTube[kStagePoints];
extern const double kOrangeStage1[kStagePoints];
extern const double kOrangeStage2[kStagePoints];
extern const double kOrangeStage3[kStagePoints];
extern const double kOrangeSplitterP[kStagePoints];
extern const double kOrangeSplitterN[kStagePoints];
extern const double kSVTV16toV11[kStagePoints];
extern const double kSVTR35toV33[kStagePoints];
extern const double kRectifierA2btoA3a[kStagePoints];
extern const double kRectifierR_G2atoA2a[kStagePoints];
extern const double kRectifierG2btoA2b[kStagePoints];
extern const double kRectifierG5batoA5a[kStagePoints];
extern const double kRectifierG5batoA5b[kStagePoints];
extern const double kRectifierR_G7toI67[kStagePoints];
extern const double kRectifierRmStnStage1[kStagePoints];
extern const double kRectifierRmStnStage2[kStagePoints];
extern const double kRectifierRmStnStage3[kStagePoints];
extern const double kRectifierRmStnStage4[kStagePoints];
extern const double kRectifierRmStnSplitterP[kStagePoints];
extern const double kRectifierRmStnSplitterN[kStagePoints];
extern const double kRectifierRmStnPowerTube[kStagePoints];

}  // namespace VL::DSP::WaveShapingTables::StageCurveData
