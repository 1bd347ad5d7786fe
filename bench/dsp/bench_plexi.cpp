// Speed of the "Plex", "Ravirire", "Rerur Izovavi" and "Zedazi" amplifiers
// (OraPlexi, OraBassman, OraTweedLux and OraOrange as
// the stereo pair their components run): one block of the pair's amplifier
// routing and its per-block step, stereo off (one model on the mono sum)
// and on (both models), at a rack rate of 88.2 kHz (352.8 kHz inside the
// models) and 176.4 kHz, blocks of 128 frames; each setter on its own.
// Flush-to-zero and denormals-are-zero on, as the host interface sets them.
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/dsp/bench_support.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/models/bassman.h"
#include "dsp/models/orange.h"
#include "dsp/models/plexi.h"
#include "dsp/models/tweed_lux.h"

namespace {

using VL::DSP::OraBassman;
using VL::DSP::OraOrange;
using VL::DSP::OraPlexi;
using VL::DSP::OraTweedLux;

// The pair as a new component sets it up, with a speaker load, prepared and
// active.
template <class Model>
std::unique_ptr<VL::DSP::EffectBaseStereo<Model>> makePair(double rate, int32_t block, bool stereo) {
  auto pair = std::make_unique<VL::DSP::EffectBaseStereo<Model>>();
  pair->initialize();
  for (Model* model : {&pair->left(), &pair->right()}) model->setSpeakerLoad(11, &VL::DSP::speakerLoadRecords[11]);
  pair->prepare(float(rate), block, 1);
  pair->activate(false);
  pair->setStereo(stereo);
  return pair;
}

template <class Model>
void amplifierBlocks(benchmark::State& state, bool stereo) {
  VL::DSP::Bench::amplifierPairBlocks(
      state, [stereo](double rate, int32_t block) { return makePair<Model>(rate, block, stereo); });
}

void BM_PlexiStereoOff(benchmark::State& state) { amplifierBlocks<OraPlexi>(state, false); }
void BM_PlexiStereoOn(benchmark::State& state) { amplifierBlocks<OraPlexi>(state, true); }
void BM_BassmanStereoOff(benchmark::State& state) { amplifierBlocks<OraBassman>(state, false); }
void BM_BassmanStereoOn(benchmark::State& state) { amplifierBlocks<OraBassman>(state, true); }
BENCHMARK(BM_PlexiStereoOff)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_PlexiStereoOn)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_BassmanStereoOff)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_BassmanStereoOn)->Args({88200, 128})->Args({176400, 128});
void BM_TweedLuxStereoOff(benchmark::State& state) { amplifierBlocks<OraTweedLux>(state, false); }
void BM_TweedLuxStereoOn(benchmark::State& state) { amplifierBlocks<OraTweedLux>(state, true); }
BENCHMARK(BM_TweedLuxStereoOff)->Args({88200, 128})->Args({176400, 128});
BENCHMARK(BM_TweedLuxStereoOn)->Args({88200, 128})->Args({176400, 128});
void BM_OrangeStereoOff(benchmark::State& state) { amplifierBlocks<OraOrange>(state, false); }
void BM_OrangeStereoOn(benchmark::State& state) { amplifierBlocks<OraOrange>(state, true); }
BENCHMARK(BM_OrangeStereoOff)->Args({88200, 128})->Args({88200, 64})->Args({88200, 512})->Args({176400, 128});
BENCHMARK(BM_OrangeStereoOn)->Args({88200, 128})->Args({176400, 128});

// "Zedazi": each setter, and a speaker-load hand-over (the bank's second
// form with the model's adjustments).
const bool orangeSettersRegistered = [] {
  VL::DSP::Bench::registerModelSetters<OraOrange>("Zedazi", {{"LoCut", &OraOrange::setParamFAC},
                                                             {"Bass", &OraOrange::setParamBass},
                                                             {"Treble", &OraOrange::setParamTreble},
                                                             {"Presence", &OraOrange::setParamPresence},
                                                             {"Gain", &OraOrange::setParamGain},
                                                             {"Master", &OraOrange::setParamMaster},
                                                             {"Variac", &OraOrange::setParamVariac},
                                                             {"Sag", &OraOrange::setParamSag},
                                                             {"Response", &OraOrange::setParamResponse},
                                                             {"Bias", &OraOrange::setParamBias}});
  return true;
}();
void BM_OrangeBright(benchmark::State& s) {
  VL::DSP::Bench::modelSetterCalls<OraOrange>(s, &OraOrange::turnOffBrightnessBug, true, false);
}
void BM_OrangeSpeakerLoad(benchmark::State& state) {
  auto model = std::make_unique<OraOrange>();
  model->initialize();
  model->prepare(88200.0f, 128, 1);
  model->activate(false);
  int32_t index = 23;
  for (auto _ : state) {
    model->setSpeakerLoad(index, &VL::DSP::speakerLoadRecords[index]);
    index = index == 23 ? 19 : 23;
    benchmark::ClobberMemory();
  }
  model->release();
}
BENCHMARK(BM_OrangeBright);
BENCHMARK(BM_OrangeSpeakerLoad);

template <class Model, class Setter, class Value>
void setterCalls(benchmark::State& state, Setter setter, Value a, Value b) {
  VL::DSP::Bench::modelSetterCalls<Model>(state, setter, a, b);
}

void BM_PlexiSetParamVolume1(benchmark::State& s) { setterCalls<OraPlexi>(s, &OraPlexi::setParamVolume1, 0.2f, 0.8f); }
void BM_PlexiSetParamVolume2(benchmark::State& s) { setterCalls<OraPlexi>(s, &OraPlexi::setParamVolume2, 0.2f, 0.8f); }
void BM_PlexiSetParamBass(benchmark::State& s) { setterCalls<OraPlexi>(s, &OraPlexi::setParamBass, 0.2f, 0.8f); }
void BM_PlexiSetParamMid(benchmark::State& s) { setterCalls<OraPlexi>(s, &OraPlexi::setParamMid, 0.2f, 0.8f); }
void BM_PlexiSetParamTreble(benchmark::State& s) { setterCalls<OraPlexi>(s, &OraPlexi::setParamTreble, 0.2f, 0.8f); }
void BM_PlexiSetParamPresence(benchmark::State& s) {
  setterCalls<OraPlexi>(s, &OraPlexi::setParamPresence, 0.2f, 0.8f);
}
void BM_PlexiSetParamVariac(benchmark::State& s) { setterCalls<OraPlexi>(s, &OraPlexi::setParamVariac, 0.2f, 0.8f); }
void BM_PlexiSetParamSag(benchmark::State& s) { setterCalls<OraPlexi>(s, &OraPlexi::setParamSag, 0.2f, 0.8f); }
void BM_PlexiSetParamResponse(benchmark::State& s) {
  setterCalls<OraPlexi>(s, &OraPlexi::setParamResponse, 0.2f, 0.8f);
}
void BM_PlexiSetParamBias(benchmark::State& s) { setterCalls<OraPlexi>(s, &OraPlexi::setParamBias, 0.2f, 0.8f); }
void BM_PlexiSetParamHz(benchmark::State& s) { setterCalls<OraPlexi>(s, &OraPlexi::setParamHz, true, false); }
void BM_PlexiSetParamAQ4Mode(benchmark::State& s) { setterCalls<OraPlexi>(s, &OraPlexi::setParamAQ4Mode, true, false); }
void BM_BassmanSetParamVolBright(benchmark::State& s) {
  setterCalls<OraBassman>(s, &OraBassman::setParamVolBright, 0.2f, 0.8f);
}
void BM_BassmanSetParamVolNormal(benchmark::State& s) {
  setterCalls<OraBassman>(s, &OraBassman::setParamVolNormal, 0.2f, 0.8f);
}
void BM_BassmanSetParamBass(benchmark::State& s) { setterCalls<OraBassman>(s, &OraBassman::setParamBass, 0.2f, 0.8f); }
void BM_BassmanSetParamTreble(benchmark::State& s) {
  setterCalls<OraBassman>(s, &OraBassman::setParamTreble, 0.2f, 0.8f);
}
void BM_BassmanSetParamResponse(benchmark::State& s) {
  setterCalls<OraBassman>(s, &OraBassman::setParamResponse, 0.2f, 0.8f);
}
BENCHMARK(BM_PlexiSetParamVolume1);
BENCHMARK(BM_PlexiSetParamVolume2);
BENCHMARK(BM_PlexiSetParamBass);
BENCHMARK(BM_PlexiSetParamMid);
BENCHMARK(BM_PlexiSetParamTreble);
BENCHMARK(BM_PlexiSetParamPresence);
BENCHMARK(BM_PlexiSetParamVariac);
BENCHMARK(BM_PlexiSetParamSag);
BENCHMARK(BM_PlexiSetParamResponse);
BENCHMARK(BM_PlexiSetParamBias);
BENCHMARK(BM_PlexiSetParamHz);
BENCHMARK(BM_PlexiSetParamAQ4Mode);
BENCHMARK(BM_BassmanSetParamVolBright);
BENCHMARK(BM_BassmanSetParamVolNormal);
BENCHMARK(BM_BassmanSetParamBass);
BENCHMARK(BM_BassmanSetParamTreble);
BENCHMARK(BM_BassmanSetParamResponse);

// "Rerur Izovavi": "Tone" recomputes both channels' tone paths, "Bright"
// and "Normal" their channel's fitted polynomials as well.
void BM_TweedLuxSetParamVolNormal(benchmark::State& s) {
  setterCalls<OraTweedLux>(s, &OraTweedLux::setParamVolNormal, 0.2f, 0.8f);
}
void BM_TweedLuxSetParamVolBright(benchmark::State& s) {
  setterCalls<OraTweedLux>(s, &OraTweedLux::setParamVolBright, 0.2f, 0.8f);
}
void BM_TweedLuxSetParamTone(benchmark::State& s) {
  setterCalls<OraTweedLux>(s, &OraTweedLux::setParamTone, 0.2f, 0.8f);
}
void BM_TweedLuxSetParamVariac(benchmark::State& s) {
  setterCalls<OraTweedLux>(s, &OraTweedLux::setParamVariac, 0.2f, 0.8f);
}
void BM_TweedLuxSetParamResponse(benchmark::State& s) {
  setterCalls<OraTweedLux>(s, &OraTweedLux::setParamResponse, 0.2f, 0.8f);
}
BENCHMARK(BM_TweedLuxSetParamVolNormal);
BENCHMARK(BM_TweedLuxSetParamVolBright);
BENCHMARK(BM_TweedLuxSetParamTone);
BENCHMARK(BM_TweedLuxSetParamVariac);
BENCHMARK(BM_TweedLuxSetParamResponse);

}  // namespace
