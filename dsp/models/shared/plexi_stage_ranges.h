#pragma once

// Where the stage curves of the two non-master-volume heads sit on their
// input axes: OraPlexi ("Plex") and OraBassman ("Ravirire"). Both share
// the phase splitter and the power stage of the lead amplifier's curves
// (jcm_stage_ranges.h) with their own positions; the stage-curve generator
// (tools/stagecurves) checks the curves against these values and the
// process-wide tables (stage_tables.h) are built with them.
//
// Header only, constants only: the generator includes it without linking
// the model library.

#include "dsp/models/shared/ac30_stage_ranges.h"

namespace VL::DSP::WaveShapingTables {

// "Plex": input triode (cathode feedback), second triode into the cathode
// follower, both splitter sides, the power tubes.
inline constexpr InputRange kPlexiInputRange{true, 0.62f, 40.2717018f, 0.0164f, true};
inline constexpr InputRange kPlexiA1BtoK2BRange{true, 0.6029455f, 13.3352003f, 0.0f, true};
inline constexpr InputRange kPlexiSplitterARange{true, 0.718f, 43.1519012f, 0.0f, true};
inline constexpr InputRange kPlexiSplitterBRange{true, 0.482f, 47.3151016f, 0.0f, true};
inline constexpr InputRange kPlexiPowerRange{false, 0.31f, 15.3108997f, 0.0f, true};

// "Ravirire": bright input triode (cathode feedback), second triode, the
// same splitter and power curves.
inline constexpr InputRange kBassmanBright1toV11Range{true, 0.672f, 22.3871994f, 0.0164f, true};
inline constexpr InputRange kBassmanV11toV28Range{true, 0.5113978f, 21.8775997f, 0.0f, true};
inline constexpr InputRange kBassmanSplitterBRange{true, 0.482f, 47.3149986f, 0.0f, true};
inline constexpr InputRange kBassmanPowerRange{false, 0.308f, 15.3108997f, 0.0f, true};

}  // namespace VL::DSP::WaveShapingTables
