// Speed of the wahs as their components run them: a stereo pair with
// "Stereo" on through the pair's click-free block at a rack rate of
// 88.2 kHz in blocks of 128 frames, with the pedal still and with the
// pedal moved every block; and each setter on its own. pct_realtime:
// percent of one core.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/ora_baby.h"
#include "dsp/models/wah_mccoy.h"
#include "dsp/models/talk_wah.h"
#include "dsp/models/wah_wah.h"

namespace {

using namespace VL::DSP;

template <class M, bool kMoving = false>
void stereoPairBlocks(benchmark::State& state) {
  int32_t n = 0;
  Bench::chordBlocks(
      state,
      [](double rate, int32_t block) {
        auto pair = std::make_unique<EffectBaseStereo<M>>();
        pair->initialize();
        pair->prepare(float(rate), block, 1);
        pair->activate(false);
        pair->setStereo(true);
        return pair;
      },
      [&n](auto& pair, float* const* slots, int32_t block) {
        if constexpr (kMoving) {
          const float p = float(++n % 20) / 20.0f;
          pair.left().setParamPedal(p);
          pair.right().setParamPedal(p);
        }
        pair.processAmplifier(slots, block);
        pair.advanceBlock();
      });
}

BENCHMARK_TEMPLATE(stereoPairBlocks, WahWah)->Name("stereo/Wahwah")->Args({88200, 128});
BENCHMARK_TEMPLATE(stereoPairBlocks, WahWah, true)->Name("stereo/WahwahPedalMoving")->Args({88200, 128});
BENCHMARK_TEMPLATE(stereoPairBlocks, OraBaby)->Name("stereo/ZidIva")->Args({88200, 128});
BENCHMARK_TEMPLATE(stereoPairBlocks, OraBaby, true)->Name("stereo/ZidIvaPedalMoving")->Args({88200, 128});
BENCHMARK_TEMPLATE(stereoPairBlocks, WahMcCoy)->Name("stereo/VereZov")->Args({88200, 128});
BENCHMARK_TEMPLATE(stereoPairBlocks, WahMcCoy, true)->Name("stereo/VereZovPedalMoving")->Args({88200, 128});
BENCHMARK_TEMPLATE(stereoPairBlocks, TalkWah)->Name("stereo/TalkWah")->Args({88200, 128});

const bool registered = [] {
  Bench::registerModelSetters<WahWah>("Wahwah", {{"Pedal", &WahWah::setParamPedal},
                                                 {"Dry", &WahWah::setParamDry},
                                                 {"LpBpHp", &WahWah::setParamLpBpHp},
                                                 {"PitchMin", &WahWah::setParamPitchMin},
                                                 {"ResMid", &WahWah::setParamResMid},
                                                 {"LvlMax", &WahWah::setParamLvlMax}});
  Bench::registerModelSetters<OraBaby>("Zid Iva", {{"Pedal", &OraBaby::setParamPedal}});
  Bench::registerModelSetters<WahMcCoy>("Vere Zov", {{"Pedal", &WahMcCoy::setParamPedal}});
  Bench::registerModelSetters<TalkWah>(
      "TalkWah",
      {{"Mouth", &TalkWah::setParamMouth}, {"Size", &TalkWah::setParamSize}, {"Level", &TalkWah::setParamLevel}});
  return true;
}();

}  // namespace
