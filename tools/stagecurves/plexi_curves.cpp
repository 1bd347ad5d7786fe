#include "tools/stagecurves/plexi_curves.h"

#include "dsp/models/shared/plexi_stage_ranges.h"
#include "tools/stagecurves/tube_stages.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::InputRange;

// The preamp triodes: mu 100, the three-halves law with the fitted
// exponent 1.4 (as the other heads' preamps).
constexpr Triode kPreampTriode{100.0, 1.4, 1.0 / 1060.0};
constexpr double kPreampSupply = 300.0;

double zeroOf(const InputRange& r) { return double(kPoints) * double(r.zeroPosition); }

// A common-cathode gain stage on `load` whose grid sits at `grid` volts
// where a zero input lands; its plate over the supply, cut off (1) at the
// low end, held by grid current at the top.
CurveDefinition gainStage(const char* name, const InputRange& range, double load, double step, double grid) {
  CurveDefinition s;
  s.name = name;
  s.stage = [load, grid](double input) {
    return gainStagePlate(kPreampTriode, input + grid, 0.0, kPreampSupply, load) / kPreampSupply;
  };
  s.step = step;
  s.zeroAt = zeroOf(range);
  s.first = {false, 1.0, 1.0};
  s.last = {false, 0.0, 0.0};
  s.direction = -1;
  return s;
}

}  // namespace

std::vector<CurveDefinition> plexiCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> definitions;

  // "Plex" second triode (470 kOhm load, grid at -0.5 V at rest, its plate
  // near 110 V) driving the cathode follower (100 kOhm cathode load); the
  // follower's cathode over the supply. Where the plate rises above about
  // 156 V the follower's grid current holds its cathode there, so the
  // curve is flat on that side: the rest sits below that knee, or small
  // signals would be cut in half.
  {
    CurveDefinition s;
    s.name = "PlexiA1BtoK2B";
    s.stage = [](double input) {
      const double plate = gainStagePlate(kPreampTriode, input - 0.5, 0.0, kPreampSupply, 470e3);
      return followerCathode(kPreampTriode, plate, kPreampSupply, 100e3) / kPreampSupply;
    };
    s.step = 0.03;
    s.zeroAt = zeroOf(kPlexiA1BtoK2BRange);
    s.first = {false, 0.0, 0.0};
    s.last = {false, 1.0, 1.0};
    s.direction = -1;
    s.lowest = -1.0;
    s.highest = 2.0;
    definitions.push_back(std::move(s));
  }

  // "Ravirire" bright input triode (100 kOhm load), its cathode bypass the
  // model's feedback path; flat below cut-off.
  {
    CurveDefinition s = gainStage("BassmanBright1toV11", kBassmanBright1toV11Range, 100e3, 0.02, -1.5);
    s.flatStart = true;
    s.lowest = -1.0;
    s.highest = 2.0;
    definitions.push_back(std::move(s));
  }
  // "Ravirire" second triode (100 kOhm load, grid at -1.2 V at rest).
  {
    CurveDefinition s = gainStage("BassmanV11toV28", kBassmanV11toV28Range, 100e3, 0.025, -1.2);
    s.lowest = -1.0;
    s.highest = 2.0;
    definitions.push_back(std::move(s));
  }
  return definitions;
}

std::vector<TableCheck> plexiTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"PlexiA1BtoK2B", kPlexiA1BtoK2BRange, zeroOf(kPlexiA1BtoK2BRange)},
      {"BassmanBright1toV11", kBassmanBright1toV11Range, -1.0},
      {"BassmanV11toV28", kBassmanV11toV28Range, zeroOf(kBassmanV11toV28Range)},
  };
}

}  // namespace StageCurves
