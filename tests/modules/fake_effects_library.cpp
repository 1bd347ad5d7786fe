// Stand-ins for the separately shipped effects library, one module per
// FAKE_FX_MODE:
//   0  "load" fills every table 0 to 7 with recognisable values (never
//      called: the loader only keeps them) and answers 1;
//   1  as 0, but refuses index 5;
//   2  exports no "load";
//   3  "load" fills every table with garbage bytes and answers 0xFE, a
//      result byte that is neither 0 nor 1.
// Every mode exports "fakeFxLoadCalls", the number of "load" calls since
// the module was loaded.

#include <cstdint>
#include <cstring>

#ifndef FAKE_FX_MODE
#define FAKE_FX_MODE 0
#endif

namespace {

int g_loadCalls = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) int fakeFxLoadCalls() { return g_loadCalls; }

#if FAKE_FX_MODE != 2
extern "C" __attribute__((visibility("default"))) uint8_t load(intptr_t reserved, int32_t index, void* table) {
  ++g_loadCalls;
  if (reserved != 0 || index < 0 || index > 7 || table == nullptr) return 0;
#if FAKE_FX_MODE == 1
  if (index == 5) return 0;
#endif
#if FAKE_FX_MODE == 3
  std::memset(table, 0xA5, 152);
  return 0xFE;
#else
  // Slot k of effect i holds 0x1000 x (i + 1) + k.
  auto* slots = static_cast<uintptr_t*>(table);
  for (int k = 0; k < 19; ++k) slots[k] = 0x1000u * uintptr_t(index + 1) + uintptr_t(k);
  return 1;
#endif
}
#endif
