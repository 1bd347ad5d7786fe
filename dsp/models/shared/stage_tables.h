#pragma once

// The wave-shaping stage tables of the amplifier and drive models: one
// class per circuit stage, named after the nodes between which its curve
// is taken (AC30IntoA1a: from the input to node A1a). Each supplies its
// 256-point curve to TableBase, which positions it on the input axis
// (setInputRange) and stores the value and slope pairs the kernels read.
//
// The tables of a model do not depend on the model's settings, so each
// model's set is built once per process, positioned with the model's input
// ranges, and shared read-only by every instance: the first call of the
// accessor builds it (thread-safe; a failed allocation throws out of that
// call and the next call tries again), later calls only return it. A model
// keeps const pointers into the set, so initialising a model allocates
// nothing and releasing it frees nothing, and an image copy of a model
// shares only read-only data.

#include <cstdint>

#include "dsp/base/wave_shaping_table.h"
#include "dsp/models/shared/ac30_stage_ranges.h"
#include "dsp/models/shared/fender_stage_ranges.h"
#include "dsp/models/shared/hot_rod_stage_ranges.h"
#include "dsp/models/shared/hi_watt_stage_ranges.h"
#include "dsp/models/shared/jcm_stage_ranges.h"
#include "dsp/models/shared/jump_stage_ranges.h"
#include "dsp/models/shared/orange_stage_ranges.h"
#include "dsp/models/shared/pedal_stage_ranges.h"
#include "dsp/models/shared/rex51_stage_ranges.h"
#include "dsp/models/shared/plexi_stage_ranges.h"
#include "dsp/models/shared/rectifier_stage_ranges.h"
#include "dsp/models/shared/stage_curve_data.h"
#include "dsp/models/shared/svt_stage_ranges.h"
#include "dsp/models/shared/tweed_lux_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

inline constexpr uint32_t kStagePoints = StageCurveData::kStagePoints;

// Input triode of the AC30 model, grid to plate; falls from 0.849077 to
// 0.260216, flat over both end pairs.
class AC30IntoA1a final : public TableBase {
 public:
  AC30IntoA1a() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kAC30IntoA1a; }
};

// Bright channel of the AC30 model: second triode into its cathode
// follower; falls.
class AC30A1atoK2a final : public TableBase {
 public:
  AC30A1atoK2a() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kAC30A1atoK2a; }
};

// Phase splitter of the AC30 model, the side that follows its input
// (rises).
class AC30MixtoA5B final : public TableBase {
 public:
  AC30MixtoA5B() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kAC30MixtoA5B; }
};

// Phase splitter of the AC30 model, the inverting side (falls).
class AC30MixtoA5A final : public TableBase {
 public:
  AC30MixtoA5A() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kAC30MixtoA5A; }
};

// Output pentodes of the AC30 model, grid to plate current: exactly 0 at
// cut-off, rising to 0.8.
class AC30G89toI89 final : public TableBase {
 public:
  AC30G89toI89() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kAC30G89toI89; }
};

// Input triode of the Plexi family, grid to plate (node A1B); falls from
// 0.87 to 0.22, flat below cut-off.
class PlexiInItoA1B final : public TableBase {
 public:
  PlexiInItoA1B() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kPlexiInItoA1B; }
};

// A gain triode of the Twin family, grid to plate (node A7a); falls, flat
// at both ends.
class TwinG7atoA7a final : public TableBase {
 public:
  TwinG7atoA7a() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kTwinG7atoA7a; }
};

// Preamp triode of the "Sparkle Reverb" model, grid to plate; falls from
// cut-off (1) to the grid-current end.
class TwinA1atoA1b final : public TableBase {
 public:
  TwinA1atoA1b() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kTwinA1atoA1b; }
};

// The following half of the "Sparkle Reverb" model's phase inverter
// (rises).
class TwinG7atoA7b final : public TableBase {
 public:
  TwinG7atoA7b() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kTwinG7atoA7b; }
};

// The combo's output pentodes, control voltage to plate current: the
// rectifier heads' valve law cut off at table position 70 (their
// RectifierR_G7toI67 at 40): exactly 0 there, rising to 1 and still rising
// at the top.
class FenderPowerTube final : public TableBase {
 public:
  FenderPowerTube() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kFenderPowerTube; }
};

// A high-gain triode stage of the bass head family, input to V16; falls.
class SVTIntoV16 final : public TableBase {
 public:
  SVTIntoV16() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kSVTIntoV16; }
};

// Phase splitter of the Plexi family, the driven tube's plate: inverts
// (falls).
class PlexiG3AtoA3A final : public TableBase {
 public:
  PlexiG3AtoA3A() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kPlexiG3AtoA3A; }
};

// Phase splitter of the Plexi family, the other plate: follows its input
// (rises).
class PlexiG3AtoA3B final : public TableBase {
 public:
  PlexiG3AtoA3B() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kPlexiG3AtoA3B; }
};

// Output pentodes of the Plexi family, grid to plate current: exactly 0 at
// cut-off, rising to 1 at the top and still rising there.
class PlexiG4toIA4 final : public TableBase {
 public:
  PlexiG4toIA4() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kPlexiG4toIA4; }
};

// Overdrive clipper of the green pedal family (Scorcher, Demon): bipolar,
// -0.666199 to 0.649353, exactly 0 at point 128, flat over both end pairs.
class TS9 final : public TableBase {
 public:
  TS9() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kTS9; }
};

// Distortion clipper of the Cat: -0.600719 to 0.620545.
class Rat final : public TableBase {
 public:
  Rat() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRat; }
};

// High-gain clipper of the Distortion and the ZeRavu: -0.784210 to
// 0.783752.
class MT2 final : public TableBase {
 public:
  MT2() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kMT2; }
};

// The Zuroruzeduza's two clippers, each -1 to 1.
class JackhammerOverdrive final : public TableBase {
 public:
  JackhammerOverdrive() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kJackhammerOverdrive; }
};
class JackhammerDistortion final : public TableBase {
 public:
  JackhammerDistortion() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kJackhammerDistortion; }
};

// Input triode of the two-channel high-gain head; falls, flat below cut-off.
class Rex51Stage1 final : public TableBase {
 public:
  Rex51Stage1() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Stage1; }
};

// Second triode of its rhythm path; falls.
class Rex51Stage2Rhythm final : public TableBase {
 public:
  Rex51Stage2Rhythm() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Stage2Rhythm; }
};

// Second triode of its lead path; falls.
class Rex51Stage2Lead final : public TableBase {
 public:
  Rex51Stage2Lead() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Stage2Lead; }
};

// Third triode of its rhythm path; falls (the same data as the lead path's).
class Rex51Stage3Rhythm final : public TableBase {
 public:
  Rex51Stage3Rhythm() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Stage3Rhythm; }
};

// Third triode of its lead path; the same data as the rhythm path's.
class Rex51Stage3Lead final : public TableBase {
 public:
  Rex51Stage3Lead() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Stage3Lead; }
};

// Fourth triode (the stage after the channels' mix); falls.
class Rex51Stage4 final : public TableBase {
 public:
  Rex51Stage4() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Stage4; }
};

// Fifth triode; falls.
class Rex51Stage5 final : public TableBase {
 public:
  Rex51Stage5() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Stage5; }
};

// Sixth triode, the power amplifier's driver; falls.
class Rex51Stage6 final : public TableBase {
 public:
  Rex51Stage6() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Stage6; }
};

// The lead path's extra gain triode; falls.
class Rex51Stage8 final : public TableBase {
 public:
  Rex51Stage8() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Stage8; }
};

// Phase splitter, the side that follows its input: rises, folding back slightly at its top.
class Rex51Splitter1 final : public TableBase {
 public:
  Rex51Splitter1() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Splitter1; }
};

// Phase splitter, the inverting side: falls.
class Rex51Splitter2 final : public TableBase {
 public:
  Rex51Splitter2() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51Splitter2; }
};

// Output pentodes of the head, grid to plate current: exactly 0 at cut-off, still rising at the top.
class Rex51PowerTube final : public TableBase {
 public:
  Rex51PowerTube() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRex51PowerTube; }
};

// Single-ended fuzz of the Fuzz: negative throughout, -8.685943 to
// -0.519462, flat over both end pairs.
class FuzzFace final : public TableBase {
 public:
  FuzzFace() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kFuzzFace; }
};

// Transistor stages of the Vov Ozer: exactly odd-symmetric, -0.235159 to
// 0.235159.
class BigFuzz final : public TableBase {
 public:
  BigFuzz() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kBigFuzz; }
};

// Second triode of the Plexi head into its cathode follower (node K2B):
// falls, held by the follower's grid current at the top.
class PlexiA1BtoK2B final : public TableBase {
 public:
  PlexiA1BtoK2B() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kPlexiA1BtoK2B; }
};

// Bright input triode of the Ravirire head, grid to plate (node V11);
// falls, flat below cut-off.
class BassmanBright1toV11 final : public TableBase {
 public:
  BassmanBright1toV11() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kBassmanBright1toV11; }
};

// Second triode of the Ravirire head, grid to plate (node V28); falls.
class BassmanV11toV28 final : public TableBase {
 public:
  BassmanV11toV28() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kBassmanV11toV28; }
};

// Input triode of the "Rerur Izovavi" model, grid to plate; falls, flat
// below cut-off.
class TweedLuxStage1 final : public TableBase {
 public:
  TweedLuxStage1() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kTweedLuxStage1; }
};

// Its second triode, grid to plate; falls, flat below cut-off.
class TweedLuxStage2 final : public TableBase {
 public:
  TweedLuxStage2() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kTweedLuxStage2; }
};

// Its phase inverter, the side that follows the input: rises, still
// rising at the top.
class TweedLuxSplitterP final : public TableBase {
 public:
  TweedLuxSplitterP() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kTweedLuxSplitterP; }
};

// Its phase inverter, the inverting side: falls.
class TweedLuxSplitterN final : public TableBase {
 public:
  TweedLuxSplitterN() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kTweedLuxSplitterN; }
};

// Its output tubes, control voltage to plate current: exactly 0 at
// cut-off, rising to 1 at the top and still rising there.
class TweedLuxPowerTube final : public TableBase {
 public:
  TweedLuxPowerTube() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kTweedLuxPowerTube; }
};

// The modified lead head's boost stage, grid to plate; falls, flat below
// cut-off. Its cathode node feeds back into its own position.
class JCM800BoostStage final : public TableBase {
 public:
  JCM800BoostStage() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kJCM800BoostStage; }
};

// The modified lead head's first gain stage behind the volume network;
// falls, flat below cut-off.
class JCM800Stage1 final : public TableBase {
 public:
  JCM800Stage1() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kJCM800Stage1; }
};

// The modified lead head's second gain stage, resting near grid current;
// falls.
class JCM800Stage2 final : public TableBase {
 public:
  JCM800Stage2() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kJCM800Stage2; }
};

// The modified lead head's phase splitter, the side that follows its
// input (rises, folds back slightly at its top).
class JCM800SplitterP final : public TableBase {
 public:
  JCM800SplitterP() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kJCM800SplitterP; }
};

// The modified lead head's phase splitter, the inverting side (falls).
class JCM800SplitterN final : public TableBase {
 public:
  JCM800SplitterN() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kJCM800SplitterN; }
};

// The modified lead head's output pentodes, grid to plate current:
// exactly 0 at cut-off, rising to 1 at the top and still rising there.
class JCM800PowerTube final : public TableBase {
 public:
  JCM800PowerTube() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kJCM800PowerTube; }
};

// Input triode of the hot-rod head, with its cathode feedback; falls, flat
// below cut-off.
class HotRodStage1 final : public TableBase {
 public:
  HotRodStage1() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHotRodStage1; }
};

// Its normal channel's second triode; falls, flat below cut-off.
class HotRodStage2 final : public TableBase {
 public:
  HotRodStage2() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHotRodStage2; }
};

// Its overdrive channel's first gain triode; falls, flat below cut-off.
class HotRodStage3 final : public TableBase {
 public:
  HotRodStage3() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHotRodStage3; }
};

// Its triode after the normal channel's divider; falls, and rests beyond
// its top on the continued last segment.
class HotRodStage4 final : public TableBase {
 public:
  HotRodStage4() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHotRodStage4; }
};

// Its overdrive channel's second gain triode, with its cathode feedback:
// falls, folding back slightly at its top (grid current).
class HotRodStage5 final : public TableBase {
 public:
  HotRodStage5() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHotRodStage5; }
};

// Its overdrive channel's third gain triode; falls, flat below cut-off.
class HotRodStage7 final : public TableBase {
 public:
  HotRodStage7() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHotRodStage7; }
};

// Its phase splitter, the side that follows its input: rises.
class HotRodSplitter1 final : public TableBase {
 public:
  HotRodSplitter1() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHotRodSplitter1; }
};

// Its phase splitter, the inverting side: falls.
class HotRodSplitter2 final : public TableBase {
 public:
  HotRodSplitter2() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHotRodSplitter2; }
};

// Its output pentodes, grid to plate current: exactly 0 at cut-off, still
// rising at the top.
class HotRodPowerTube final : public TableBase {
 public:
  HotRodPowerTube() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHotRodPowerTube; }
};

// First gain triode of the "Zedazi" model, grid to plate; falls, flat
// below cut-off.
class OrangeStage1 final : public TableBase {
 public:
  OrangeStage1() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kOrangeStage1; }
};

// Its second gain triode (after the grid clipper); falls.
class OrangeStage2 final : public TableBase {
 public:
  OrangeStage2() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kOrangeStage2; }
};

// Its third gain triode (inside the global feedback); falls.
class OrangeStage3 final : public TableBase {
 public:
  OrangeStage3() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kOrangeStage3; }
};

// Its phase splitter's output that follows the input: rises.
class OrangeSplitterP final : public TableBase {
 public:
  OrangeSplitterP() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kOrangeSplitterP; }
};

// Its phase splitter's inverting output: falls.
class OrangeSplitterN final : public TableBase {
 public:
  OrangeSplitterN() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kOrangeSplitterN; }
};

// Second triode of the bass head, grid to plate (node V11); falls.
class SVTV16toV11 final : public TableBase {
 public:
  SVTV16toV11() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kSVTV16toV11; }
};

// Drive triode of the bass head, grid (behind R35) to plate (node V33);
// falls.
class SVTR35toV33 final : public TableBase {
 public:
  SVTR35toV33() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kSVTR35toV33; }
};

// First and fourth gain triode of the four-mode high-gain head ("Devavivaz"),
// grid to plate, its cathode bypass the model's feedback path; falls, flat
// below cut-off.
class RectifierA2btoA3a final : public TableBase {
 public:
  RectifierA2btoA3a() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierA2btoA3a; }
};

// Second gain triode of the same head, behind its grid stopper; falls.
class RectifierR_G2atoA2a final : public TableBase {
 public:
  RectifierR_G2atoA2a() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierR_G2atoA2a; }
};

// Third gain triode of the same head, a low-gain stage on a large load;
// falls.
class RectifierG2btoA2b final : public TableBase {
 public:
  RectifierG2btoA2b() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierG2btoA2b; }
};

// Phase splitter of the same head, the driven plate: inverts (falls).
class RectifierG5batoA5a final : public TableBase {
 public:
  RectifierG5batoA5a() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierG5batoA5a; }
};

// Phase splitter of the same head, the other plate: follows (rises).
class RectifierG5batoA5b final : public TableBase {
 public:
  RectifierG5batoA5b() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierG5batoA5b; }
};

// Output pentodes of the same head, grid (behind its stopper) to plate
// current: exactly 0 at cut-off, rising to 1 at the top.
class RectifierR_G7toI67 final : public TableBase {
 public:
  RectifierR_G7toI67() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierR_G7toI67; }
};

// First gain triode of the signature head ("Cindral"), its cathode the model's
// feedback path; falls.
class RectifierRmStnStage1 final : public TableBase {
 public:
  RectifierRmStnStage1() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierRmStnStage1; }
};

// Second gain triode of the signature head; falls.
class RectifierRmStnStage2 final : public TableBase {
 public:
  RectifierRmStnStage2() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierRmStnStage2; }
};

// Third gain triode of the signature head, a low-gain stage; falls.
class RectifierRmStnStage3 final : public TableBase {
 public:
  RectifierRmStnStage3() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierRmStnStage3; }
};

// Fourth gain triode of the signature head; falls.
class RectifierRmStnStage4 final : public TableBase {
 public:
  RectifierRmStnStage4() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierRmStnStage4; }
};

// Phase splitter of the signature head, the following plate (rises).
class RectifierRmStnSplitterP final : public TableBase {
 public:
  RectifierRmStnSplitterP() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierRmStnSplitterP; }
};

// Phase splitter of the signature head, the driven plate (falls).
class RectifierRmStnSplitterN final : public TableBase {
 public:
  RectifierRmStnSplitterN() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierRmStnSplitterN; }
};

// Output pentodes of the signature head, grid to plate current: exactly 0
// at cut-off, rising to 1 at the top.
class RectifierRmStnPowerTube final : public TableBase {
 public:
  RectifierRmStnPowerTube() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kRectifierRmStnPowerTube; }
};

// The two-channel head's Normal first stage; falls, flat below cut-off.
class HiWattStage1Norm final : public TableBase {
 public:
  HiWattStage1Norm() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHiWattStage1Norm; }
};

// The two-channel head's Brilliant first stage; falls, flat below cut-off.
class HiWattStage1Bril final : public TableBase {
 public:
  HiWattStage1Bril() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHiWattStage1Bril; }
};

// The two-channel head's second gain stage, resting near grid current; falls.
class HiWattStage2 final : public TableBase {
 public:
  HiWattStage2() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHiWattStage2; }
};

// The two-channel head's third gain stage, resting low; falls.
class HiWattStage3 final : public TableBase {
 public:
  HiWattStage3() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHiWattStage3; }
};

// The two-channel head's phase splitter, the side that follows its input
// (rises, folds back slightly at its top).
class HiWattSplitterP final : public TableBase {
 public:
  HiWattSplitterP() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHiWattSplitterP; }
};

// The two-channel head's phase splitter, the inverting side (falls).
class HiWattSplitterN final : public TableBase {
 public:
  HiWattSplitterN() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHiWattSplitterN; }
};

// The two-channel head's output pentodes, grid to plate current: exactly 0
// at cut-off, rising to 1 at the top.
class HiWattPowerTube final : public TableBase {
 public:
  HiWattPowerTube() : TableBase(kStagePoints) {}
  const double* curve() const override { return StageCurveData::kHiWattPowerTube; }
};

// Positions a table with the arguments of one stage.
inline void applyInputRange(TableBase& table, const InputRange& range) {
  table.setInputRange(range.findOperatingPoint, range.zeroPosition, range.gain, range.feedback, range.useFeedback);
}

// The AC30 model's five tables, positioned with its input ranges
// (ac30_stage_ranges.h).
struct AC30StageTables {
  AC30StageTables();
  AC30StageTables(const AC30StageTables&) = delete;
  AC30StageTables& operator=(const AC30StageTables&) = delete;

  AC30IntoA1a intoA1a;    // preamp lane 0
  AC30A1atoK2a a1aToK2a;  // preamp lane 1
  AC30MixtoA5B mixToA5B;  // preamp lane 2, push side
  AC30MixtoA5A mixToA5A;  // preamp lane 3, pull side
  AC30G89toI89 g89ToI89;  // both power lanes
};

// The process-wide set, built on first use.
const AC30StageTables& ac30StageTables();

// The lead amplifier model's six tables, positioned with its input ranges
// (jcm_stage_ranges.h).
struct JCMStageTables {
  JCMStageTables();
  JCMStageTables(const JCMStageTables&) = delete;
  JCMStageTables& operator=(const JCMStageTables&) = delete;

  PlexiInItoA1B input;      // input stage A
  TwinG7atoA7a stageB;      // stage lane B
  SVTIntoV16 stageC;        // stage lane C
  PlexiG3AtoA3A splitterP;  // stage lane D
  PlexiG3AtoA3B splitterN;  // stage lane E
  PlexiG4toIA4 power;       // both power sides
};

// The process-wide set, built on first use.
const JCMStageTables& jcmStageTables();

// The "Sparkle Reverb" model's five tables (fender_stage_ranges.h).
struct FenderStageTables {
  FenderStageTables();
  FenderStageTables(const FenderStageTables&) = delete;
  FenderStageTables& operator=(const FenderStageTables&) = delete;

  TwinA1atoA1b stage1a;    // lane 0, the first triode
  TwinA1atoA1b stage1b;    // lane 1, the second triode
  TwinG7atoA7a inverterA;  // lane 2, the inverting half
  TwinG7atoA7b inverterB;  // lane 3, the following half
  FenderPowerTube power;   // both power sides
};
const FenderStageTables& fenderStageTables();

// The drive pedals' tables, each positioned with its pedal's input range
// (pedal_stage_ranges.h). Demon and Distortion, like every model, use this
// shared set rather than a table of their own.
struct PedalStageTables {
  PedalStageTables();
  PedalStageTables(const PedalStageTables&) = delete;
  PedalStageTables& operator=(const PedalStageTables&) = delete;
  TS9 scorcher;
  TS9 demon;
  Rat cat;
  MT2 distortion;
  MT2 zone;
  JackhammerDistortion jackhammerDistortion;
  JackhammerOverdrive jackhammerOverdrive;
  FuzzFace fuzzAce;
  BigFuzz bigFuzzPsi;
};

// The process-wide set, built on first use.
const PedalStageTables& pedalStageTables();

// The two-channel high-gain head's twelve tables, positioned with its
// input ranges (rex51_stage_ranges.h).
struct Rex51StageTables {
  Rex51StageTables();
  Rex51StageTables(const Rex51StageTables&) = delete;
  Rex51StageTables& operator=(const Rex51StageTables&) = delete;

  Rex51Stage1 stage1;
  Rex51Stage2Rhythm stage2Rhythm;
  Rex51Stage2Lead stage2Lead;
  Rex51Stage3Rhythm stage3Rhythm;
  Rex51Stage3Lead stage3Lead;
  Rex51Stage4 stage4;
  Rex51Stage5 stage5;
  Rex51Stage6 stage6;
  Rex51Stage8 stage8;
  Rex51Splitter1 splitter1;
  Rex51Splitter2 splitter2;
  Rex51PowerTube powerTube;
};

// The process-wide set, built on first use.
const Rex51StageTables& rex51StageTables();

// The "Devavivaz" model's seven tables (rectifier_stage_ranges.h).
struct RectifierStageTables {
  RectifierStageTables();
  RectifierStageTables(const RectifierStageTables&) = delete;
  RectifierStageTables& operator=(const RectifierStageTables&) = delete;

  RectifierA2btoA3a stage1;      // preamp lane 0
  RectifierR_G2atoA2a stage2;    // lane 1
  RectifierG2btoA2b stage3;      // lane 2
  RectifierA2btoA3a stage4;      // lane 3
  RectifierG5batoA5b splitterB;  // splitter lane 0
  RectifierG5batoA5a splitterA;  // splitter lane 1
  RectifierR_G7toI67 power;      // both power sides
};
const RectifierStageTables& rectifierStageTables();

// The "Cindral" model's seven tables (rectifier_stage_ranges.h).
struct SignatureStageTables {
  SignatureStageTables();
  SignatureStageTables(const SignatureStageTables&) = delete;
  SignatureStageTables& operator=(const SignatureStageTables&) = delete;

  RectifierRmStnStage1 stage1;        // group A lane 0
  RectifierRmStnStage3 stage3;        // group A lane 1
  RectifierRmStnSplitterP splitterP;  // group A lane 2
  RectifierRmStnSplitterN splitterN;  // group A lane 3
  RectifierRmStnStage2 stage2;        // group B lane 0
  RectifierRmStnStage4 stage4;        // group B lane 1
  RectifierRmStnPowerTube power;      // group B lanes 2 and 3
};
const SignatureStageTables& signatureStageTables();

// The "Plex" model's five tables (plexi_stage_ranges.h).
struct PlexiStageTables {
  PlexiStageTables();
  PlexiStageTables(const PlexiStageTables&) = delete;
  PlexiStageTables& operator=(const PlexiStageTables&) = delete;

  PlexiInItoA1B input;      // lane 0
  PlexiA1BtoK2B follower;   // lane 1
  PlexiG3AtoA3A splitterA;  // lane 2, push side
  PlexiG3AtoA3B splitterB;  // lane 3, pull side
  PlexiG4toIA4 power;       // both power sides
};
const PlexiStageTables& plexiStageTables();

// The "Ravirire" model's five tables (plexi_stage_ranges.h).
struct BassmanStageTables {
  BassmanStageTables();
  BassmanStageTables(const BassmanStageTables&) = delete;
  BassmanStageTables& operator=(const BassmanStageTables&) = delete;

  BassmanBright1toV11 input;  // lane 0
  BassmanV11toV28 second;     // lane 1
  PlexiG3AtoA3A splitterA;    // lane 2
  PlexiG3AtoA3B splitterB;    // lane 3
  PlexiG4toIA4 power;         // both power sides
};
const BassmanStageTables& bassmanStageTables();

// The "Rerur Izovavi" model's five tables (tweed_lux_stage_ranges.h).
struct TweedLuxStageTables {
  TweedLuxStageTables();
  TweedLuxStageTables(const TweedLuxStageTables&) = delete;
  TweedLuxStageTables& operator=(const TweedLuxStageTables&) = delete;

  TweedLuxStage1 stage1;        // lane 0
  TweedLuxStage2 stage2;        // lane 1
  TweedLuxSplitterN splitterN;  // lane 2
  TweedLuxSplitterP splitterP;  // lane 3
  TweedLuxPowerTube power;      // both power sides
};
const TweedLuxStageTables& tweedLuxStageTables();

// The modified lead head's six tables, positioned with its input ranges
// (jump_stage_ranges.h).
struct JumpStageTables {
  JumpStageTables();
  JumpStageTables(const JumpStageTables&) = delete;
  JumpStageTables& operator=(const JumpStageTables&) = delete;

  JCM800BoostStage boost;     // group A lanes 0 and 1
  JCM800Stage1 stage1;        // group A lane 2
  JCM800Stage2 stage2;        // group A lane 3
  JCM800SplitterP splitterP;  // group B lane 2
  JCM800SplitterN splitterN;  // group B lane 3
  JCM800PowerTube power;      // group B lanes 0 and 1
};
const JumpStageTables& jumpStageTables();

// The two-channel head's seven tables, positioned with its input ranges
// (hi_watt_stage_ranges.h).
struct HiWattStageTables {
  HiWattStageTables();
  HiWattStageTables(const HiWattStageTables&) = delete;
  HiWattStageTables& operator=(const HiWattStageTables&) = delete;

  HiWattStage1Norm stage1Normal;     // group A lane 0
  HiWattStage1Bril stage1Brilliant;  // group A lane 1
  HiWattStage2 stage2;               // group A lane 2
  HiWattStage3 stage3;               // group A lane 3
  HiWattSplitterP splitterP;         // group B lane 0
  HiWattSplitterN splitterN;         // group B lane 1
  HiWattPowerTube power;             // group B lanes 2 and 3
};
const HiWattStageTables& hiWattStageTables();

// The hot-rod head's nine tables (hot_rod_stage_ranges.h).
struct HotRodStageTables {
  HotRodStageTables();
  HotRodStageTables(const HotRodStageTables&) = delete;
  HotRodStageTables& operator=(const HotRodStageTables&) = delete;

  HotRodStage1 stage1;
  HotRodStage2 stage2;
  HotRodStage3 stage3;
  HotRodStage4 stage4;
  HotRodStage5 stage5;
  HotRodStage7 stage7;
  HotRodSplitter1 splitter1;
  HotRodSplitter2 splitter2;
  HotRodPowerTube powerTube;  // both power sides
};
const HotRodStageTables& hotRodStageTables();

// The "Zedazi" model's six tables (orange_stage_ranges.h), in the order of
// its kernel's table lanes: the three gain triodes (lane 0 the second, lane
// 1 the first, lane 2 the third), the splitter's two outputs and the power
// tubes (the "Rerur Izovavi"'s curve on this head's range).
struct OrangeStageTables {
  OrangeStageTables();
  OrangeStageTables(const OrangeStageTables&) = delete;
  OrangeStageTables& operator=(const OrangeStageTables&) = delete;

  OrangeStage2 stage2;
  OrangeStage1 stage1;
  OrangeStage3 stage3;
  OrangeSplitterP splitterP;
  OrangeSplitterN splitterN;
  TweedLuxPowerTube power;
};
const OrangeStageTables& orangeStageTables();

// The bass head's three tables (svt_stage_ranges.h); the input stage is
// the lead amplifier's third-stage curve at its own position.
struct SVTStageTables {
  SVTStageTables();
  SVTStageTables(const SVTStageTables&) = delete;
  SVTStageTables& operator=(const SVTStageTables&) = delete;

  SVTIntoV16 input;    // lane 2
  SVTV16toV11 second;  // lane 0
  SVTR35toV33 third;   // lane 1
};
const SVTStageTables& svtStageTables();

}  // namespace VL::DSP::WaveShapingTables
