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

}  // namespace VL::DSP::WaveShapingTables
