#include "tools/stagecurves/jcm_curves.h"

#include <array>

#include "dsp/base/wave_shaping_table.h"
#include "dsp/models/shared/jcm_stage_ranges.h"
#include "tools/stagecurves/tube_stages.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::InputRange;
using VL::DSP::WaveShapingTables::JCMRest;

// The preamp triodes: mu 100, the three-halves law with the fitted
// exponent 1.4 (as the combo model's).
constexpr Triode kPreampTriode{100.0, 1.4, 1.0 / 1060.0};
// The output pentodes.
constexpr Pentode kPowerPentode{1.5, 1.0};
constexpr double kPreampSupply = 300.0;

// A table whose curve is not needed: only the input mapping of a range.
class MappingOnly : public VL::DSP::WaveShapingTables::TableBase {
 public:
  MappingOnly() : TableBase(kPoints) {}
  const double* curve() const override { return zeros_.data(); }

 private:
  std::array<double, kPoints> zeros_{};
};

// Where a zero input lands in a table without feedback, and where the
// resting input of a gain stage (its bias alone, over its supply node)
// lands: absolute table positions, in the block loop's arithmetic.
struct RestPositions {
  double zero = 0.0;
  double rest = 0.0;
};
RestPositions restPositions(const InputRange& r, float bias, float supply) {
  MappingOnly table;
  table.setInputRange(r.findOperatingPoint, r.zeroPosition, r.gain, r.feedback, r.useFeedback);
  RestPositions p;
  p.zero = double(kPoints) * double(r.zeroPosition);
  p.rest = double(table.indexOffset()) + double(VL::DSP::WaveShapingTables::gainStagePosition(
                                             0.0f, bias, supply, table.inputGain(), table.fractionOffset()));
  return p;
}

// A common-cathode gain stage on `load` whose grid sits at `grid` volts at
// table position `at`; its plate over the supply. Cut off (plate at the
// supply) at the low end; held by grid current at the top.
CurveDefinition gainStage(const char* name, double load, double step, double at, double grid) {
  CurveDefinition s;
  s.name = name;
  s.stage = [load](double g) { return gainStagePlate(kPreampTriode, g, 0.0, kPreampSupply, load) / kPreampSupply; };
  s.step = step;
  s.zeroAt = at - grid / step;
  s.first = {false, 1.0, 1.0};
  s.last = {false, 0.0, 0.0};
  s.direction = -1;
  s.flatStart = true;
  return s;
}

}  // namespace

std::vector<CurveDefinition> jcmCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> definitions;

  // Input stage, grid to plate (node A1B) on a 100 kOhm load; its cathode
  // bypass is the model's feedback path. Cut off at the low end, the grid
  // at 0 V at the top; from 0.87 down to 0.22.
  {
    CurveDefinition s = gainStage("PlexiInItoA1B", 100e3, 0.016, 255.0, 0.0);
    s.first = {false, kPreampSupply / kPreampSupply, 0.87};
    s.last = {true, 0.0, 0.22};
    s.exactEnds = true;
    definitions.push_back(std::move(s));
  }

  // Second stage (lane B), 100 kOhm load, biased so that a zero input sits
  // at -1.5 V; scaled so that its resting input (the bias of 2.9 V over
  // supply node N4) gives the resting plate of 20.135 V over N4.
  {
    const RestPositions p = restPositions(kTwinG7atoA7aRange, JCMRest::kBiasB, JCMRest::kNode4);
    CurveDefinition s = gainStage("TwinG7atoA7a", 100e3, 0.03, p.zero, -1.5);
    s.spanAnchored = true;
    s.spanBase = p.zero;
    s.spanPosition = p.rest;
    s.spanValue = double(JCMRest::kOutputB) / double(JCMRest::kNode4);
    s.flatEnd = true;
    definitions.push_back(std::move(s));
  }

  // Third stage (lane C), 100 kOhm load, a zero input at -1 V; its resting
  // input (1.05 V over N3) gives 21.6873 V over N3.
  {
    const RestPositions p = restPositions(kSVTIntoV16Range, JCMRest::kBiasC, JCMRest::kNode3);
    CurveDefinition s = gainStage("SVTIntoV16", 100e3, 0.02, p.zero, -1.0);
    s.spanAnchored = true;
    s.spanBase = p.zero;
    s.spanPosition = p.rest;
    s.spanValue = double(JCMRest::kOutputC) / double(JCMRest::kNode3);
    definitions.push_back(std::move(s));
  }

  // Phase splitter: a self-biased long-tailed pair (100 kOhm plate loads,
  // 1 kOhm bias and 22 kOhm tail) driven on grid A, balanced where the
  // table puts a zero input. The plate of the driven tube (A3A) inverts the
  // input, the other plate (A3B) follows it; both over the supply, so the
  // feedback through the output stage is negative.
  const auto splitterSide = [](bool followingSide) {
    return [followingSide](double input) {
      const PairPlates p = longTailedPair(kPreampTriode, input, kPreampSupply, 100e3, 1e3, 22e3);
      return (followingSide ? p.plateB : p.plateA) / kPreampSupply;
    };
  };
  {
    CurveDefinition s;
    s.name = "PlexiG3AtoA3A";
    s.stage = splitterSide(false);
    s.step = 0.02;
    s.zeroAt = double(kPoints) * double(kPlexiG3AtoA3ARange.zeroPosition);
    s.first = {false, 0.0, 0.0};
    s.last = {false, 1.0, 1.0};
    s.direction = -1;
    definitions.push_back(std::move(s));
  }
  {
    CurveDefinition s;
    s.name = "PlexiG3AtoA3B";
    s.stage = splitterSide(true);
    s.step = 0.02;
    s.zeroAt = double(kPoints) * double(kPlexiG3AtoA3BRange.zeroPosition);
    s.first = {false, 0.0, 0.0};
    s.last = {false, 1.0, 1.0};
    s.direction = 1;
    definitions.push_back(std::move(s));
  }

  // Output pair, grid to plate current (IA4) of one pentode: exactly 0 at
  // cut-off (table position 100 and below), rising to 1 at the top and
  // still rising there, so a grid driven beyond the table draws more.
  {
    CurveDefinition s;
    s.name = "PlexiG4toIA4";
    s.stage = [](double control) { return kPowerPentode.plateCurrent(control); };
    s.step = 1.0;
    s.zeroAt = 100.0;
    s.first = {false, 0.0, 0.0};
    s.last = {true, 0.0, 1.0};
    s.direction = 1;
    s.flatStart = s.exactEnds = s.risingEnd = true;
    definitions.push_back(std::move(s));
  }
  return definitions;
}

std::vector<TableCheck> jcmTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  const auto zero = [](const InputRange& r) { return double(kPoints) * double(r.zeroPosition); };
  return {
      {"PlexiInItoA1B", kPlexiInItoA1BRange, -1.0},
      {"TwinG7atoA7a", kTwinG7atoA7aRange, zero(kTwinG7atoA7aRange)},
      {"SVTIntoV16", kSVTIntoV16Range, zero(kSVTIntoV16Range)},
      {"PlexiG3AtoA3A", kPlexiG3AtoA3ARange, zero(kPlexiG3AtoA3ARange)},
      {"PlexiG3AtoA3B", kPlexiG3AtoA3BRange, zero(kPlexiG3AtoA3BRange)},
      {"PlexiG4toIA4", kPlexiG4toIA4Range, zero(kPlexiG4toIA4Range)},
  };
}

}  // namespace StageCurves
