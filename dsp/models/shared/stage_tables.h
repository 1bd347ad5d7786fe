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
#include "dsp/models/shared/jcm_stage_ranges.h"
#include "dsp/models/shared/plexi_stage_ranges.h"
#include "dsp/models/shared/stage_curve_data.h"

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

}  // namespace VL::DSP::WaveShapingTables
