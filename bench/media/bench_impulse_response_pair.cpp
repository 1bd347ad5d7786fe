// The cabinet component's off-audio-thread work for one pair of response
// files, on one core with denormals flushed (FTZ and DAZ): read the
// cabinet and room ".aqir" files the build generated (0.5 s mono cabinet,
// 0.3 s stereo room), bring both to two channels, convert them to the
// rack's rate of 88,200 Hz with the sample-rate converter and its
// energy-keeping gain, and mix the impulse the convolution loads (cabinet
// at -18 dB, room at -27 dB, crossfader 0.2). The target is under 20 ms per
// pair.
//   BM_ReadConvertMixPair/44100   the 44.1 kHz fixtures (up by 2)
//   BM_ReadConvertMixPair/96000   the shipped 96 kHz content (arbitrary ratio)
//   BM_ReadPair/<rate>            the two files read and decoded only

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <xmmintrin.h>

#include "dsp/base/audio_block.h"
#include "dsp/base/sample_rate_converter.h"
#include "media/audio_format_registry.h"
#include "media/audiofiles/audio_stream.h"
#include "media/audiofiles/impulse_response_file.h"
#include "platform/stream.h"
#include "rack/tables/amp_name_lists.h"

namespace {

namespace fs = std::filesystem;
using VL::AB::AudioBlock;

constexpr float kRackRate = 88200.0f;

void flushDenormals() { _mm_setcsr(_mm_getcsr() | 0x8040u); }

fs::path folderFor(int64_t rate) {
  const fs::path content = rate == 44100 ? fs::path(AMPORA_IR_FIXTURE_PREFIX) / "share" / "Ampora 6" / "Content"
                                         : fs::path(AMPORA_CONTENT_FOLDER);
  return content / VL::ORA::kCabinetImpulseFolderName;
}

// Reads one file into a block; its rate through `rate`.
bool readFile(const fs::path& path, AudioBlock& block, float& rate) {
  VL::GP::MemoryStream payload;
  auto reader = VL::MEDIA::openImpulseResponseFile(path, payload, VL::ORA::kCabinetComponentTypeId);
  if (!reader) return false;
  rate = float(reader->format().sampleRate);
  return VL::MEDIA::readWholeStream(*reader, block) > 0;
}

// Two channels of the response: a mono one in both.
void toStereo(const AudioBlock& source, AudioBlock& slot) {
  slot.resizeIfChanged(2, source.frames);
  for (uint32_t c = 0; c < 2; ++c) {
    const float* in = source.channel(std::min(c, source.channelCount - 1));
    std::copy(in, in + source.frames, slot.channel(c));
    slot.setChannelSilent(c, false);
  }
  slot.allSilent = false;
}

void convert(VL::AB::SampleRateConverter& converter, const AudioBlock& slot, float rate, AudioBlock& out) {
  converter.configure(rate, kRackRate, 2, 2);
  out.setSize(2, uint32_t(converter.outputFrameCount(slot.frames)));
  converter.processBlock(slot, out);
  out.applyGain(rate / kRackRate);
  converter.reset();
}

void BM_ReadConvertMixPair(benchmark::State& state) {
  flushDenormals();
  VL::MEDIA::registerImpulseResponseCodecs();
  const fs::path folder = folderFor(state.range(0));
  const fs::path cabinetPath = folder / VL::ORA::cabinetImpulseFileName(9, false);
  const fs::path roomPath = folder / VL::ORA::roomImpulseFileName(9, false);
  VL::AB::SampleRateConverter converter;
  AudioBlock cabinet, room, cabinetSlot, roomSlot, cabinetOut, roomOut, impulse;
  impulse.allocate(2, 1);
  const float crossfader = 0.2f;
  for (auto _ : state) {
    float cabinetRate = 0.0f, roomRate = 0.0f;
    if (!readFile(cabinetPath, cabinet, cabinetRate) || !readFile(roomPath, room, roomRate)) {
      state.SkipWithError("the generated responses are missing");
      break;
    }
    toStereo(cabinet, cabinetSlot);
    toStereo(room, roomSlot);
    convert(converter, cabinetSlot, cabinetRate, cabinetOut);
    convert(converter, roomSlot, roomRate, roomOut);
    impulse.setFrameCount(std::max(cabinetOut.frames, roomOut.frames));
    impulse.clearSamples();
    for (uint32_t c = 0; c < 2; ++c) impulse.setChannelSilent(c, false);
    impulse.addScaled(cabinetOut, (crossfader > 0.5f ? 2.0f * (1.0f - crossfader) : 1.0f) * 0.12589254f);
    impulse.addScaled(roomOut, crossfader * 0.04466836f);
    benchmark::DoNotOptimize(impulse.channel(1)[impulse.frames / 2]);
  }
  state.counters["impulse_frames"] = double(impulse.frames);
}
BENCHMARK(BM_ReadConvertMixPair)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);

void BM_ReadPair(benchmark::State& state) {
  flushDenormals();
  VL::MEDIA::registerImpulseResponseCodecs();
  const fs::path folder = folderFor(state.range(0));
  AudioBlock cabinet, room;
  for (auto _ : state) {
    float cabinetRate = 0.0f, roomRate = 0.0f;
    if (!readFile(folder / "Jump_A.aqir", cabinet, cabinetRate) ||
        !readFile(folder / "Jump_room_A.aqir", room, roomRate)) {
      state.SkipWithError("the generated responses are missing");
      break;
    }
    benchmark::DoNotOptimize(room.channel(1)[0]);
  }
}
BENCHMARK(BM_ReadPair)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);

}  // namespace
