#include "dsp/base/exp2_table.h"

#include <cmath>

namespace VL::DSP {

namespace {

Exp2Table buildTable() {
  Exp2Table table{};
  const double step = 1.0 / 60.0;
  table.entries[0].value = 9.5367431640625e-7f;  // 2^-20 exactly
  for (int32_t i = 1; i <= Exp2Table::kLastIndex; ++i)
    table.entries[i].value = float(std::exp2(double(i) * step - 20.0));
  for (int32_t i = 0; i < Exp2Table::kLastIndex; ++i)
    table.entries[i].slope = table.entries[i + 1].value - table.entries[i].value;
  table.entries[Exp2Table::kLastIndex].slope = 0.0f;
  return table;
}

// Filled during static initialisation, so that audio-thread lookups find it
// ready; a lookup from another static initialiser fills it first.
[[maybe_unused]] const Exp2Table& kFilledAtLoad = exp2Table();

}  // namespace

const Exp2Table& exp2Table() noexcept {
  static const Exp2Table table = buildTable();
  return table;
}

}  // namespace VL::DSP
