// fuzz-deps: rack_component
// Chunk blocks over untrusted bytes. The first byte picks what reads the
// rest: 0, a block of uuid blocks (each a nested block of eleven values);
// 1, the parameter list of a component's audio object (float, bool and int
// parameters, switches of an earlier version). Nothing may crash or read
// past the data; a block that says it is good ends where it says; a
// parameter list that loads writes back what a second read takes again.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/stream.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/value_converter.h"
#include "rack/tables/parameter_tables.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using VL::ORA::COMP::CachedValueAdaptor;
using VL::ORA::COMP::LinearValueConverter;
using VL::ORA::COMP::Parameter;

// A level, a switch, a mode of four values and a tempo that the step rate
// switches of earlier versions set.
class ProbeAudio : public VL::ORA::COMP::ComponentAudioBase {
 public:
  void initialize() override {
    level = VL::ORA::COMP::createFloatParameter(*this, nullptr, "Level", "Lv", nullptr, true, false);
    power = VL::ORA::COMP::createBoolParameter(*this, nullptr, "On/Off", "Pwr", nullptr, true, false);
    modes.lo = 0.0f;
    modes.hi = 3.0f;
    mode = VL::ORA::COMP::createIntParameter(*this, &modes, "Mode", "M", nullptr, true, false);
    tempo = VL::ORA::COMP::createFloatParameter(*this, nullptr, "Tempo", "nl", nullptr, true, false);
    setLegacyParameterIds(&VL::ORA::stepSequencerLegacyIds());
  }

  CachedValueAdaptor<int32_t, LinearValueConverter<int32_t>> modes;
  Parameter<float>* level = nullptr;
  Parameter<bool>* power = nullptr;
  Parameter<int32_t>* mode = nullptr;
  Parameter<float>* tempo = nullptr;
};

bool sameValues(const ProbeAudio& a, const ProbeAudio& b) {
  for (size_t i = 0; i < a.parameters().size(); ++i) {
    const auto& p = *a.parameters()[i];
    const auto& q = *b.parameters()[i];
    if (p.asFloat() != q.asFloat() || p.remoteMin() != q.remoteMin() || p.remoteMax() != q.remoteMax()) return false;
  }
  return true;
}

std::vector<uint8_t> written(const ProbeAudio& audio) {
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 512);
  audio.writeChunk(out);
  return out.writtenBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  VL::GP::MemoryStream stream;
  if (size > 0)
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(data), size);
  else
    stream.allocate(VL::GP::StorageMode::Read, 1, 1);

  if (mode % 2 == 0) {
    VL::ORA::DB::ChunkBlockRead outer(stream);
    std::array<uint8_t, 16> uuid{};
    for (int n = 0; n < 4096 && outer.readUuid(uuid); ++n) {
      FUZZ_CHECK(stream.tell() <= static_cast<int64_t>(size));
    }
    if (outer.skipToEnd()) FUZZ_CHECK(stream.tell() == outer.end());
    FUZZ_CHECK(stream.tell() >= 0 && stream.tell() <= static_cast<int64_t>(size > 0 ? size : 1));
    return 0;
  }

  ProbeAudio audio;
  audio.initialize();
  const bool loaded = audio.readChunk(stream);
  FUZZ_CHECK(stream.tell() >= 0 && stream.tell() <= static_cast<int64_t>(size > 0 ? size : 1));
  if (!loaded) return 0;
  const std::vector<uint8_t> first = written(audio);
  VL::GP::MemoryStream again;
  again.attach(VL::GP::StorageMode::Read, static_cast<const void*>(first.data()), first.size());
  ProbeAudio copy;
  copy.initialize();
  FUZZ_CHECK(copy.readChunk(again));
  FUZZ_CHECK(sameValues(audio, copy));
  FUZZ_CHECK(written(copy) == first);
  return 0;
}
