// fuzz-deps: media
// The WAV reader and the ".aqir" impulse-response reader over untrusted
// bytes: every input opens or is refused cleanly; what opens reports a
// format that fits the bytes and reads every frame it reports. No single
// allocation may exceed a cap proportional to the input, whatever sizes and
// counts the input claims. The first byte chooses the reader (see
// corpus/make_impulse_response_seeds.py).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dsp/base/audio_block.h"
#include "media/audio_format_registry.h"
#include "media/audiofiles/audio_stream.h"
#include "media/audiofiles/impulse_response_file.h"
#include "media/audiofiles/wave_stream.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "tests/fuzz/fuzz_input.h"

// The largest single allocation made through operator new while a check is
// armed (the decoders' buffers and the audio blocks); the payload storage's
// malloc is bounded by the input it copies.
namespace {
std::atomic<bool> g_armed{false};
std::atomic<size_t> g_largest{0};
void noteAllocation(size_t n) {
  if (!g_armed.load(std::memory_order_relaxed)) return;
  size_t seen = g_largest.load(std::memory_order_relaxed);
  while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
  }
}
void* allocate(size_t n, size_t alignment) {
  noteAllocation(n);
  void* p = nullptr;
  if (alignment <= alignof(std::max_align_t))
    p = std::malloc(n ? n : 1);
  else if (posix_memalign(&p, alignment, n ? n : 1) != 0)
    p = nullptr;
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

// Every form is replaced, so that whatever allocates through one form and
// frees through another (libFuzzer itself uses the nothrow forms) meets the
// same allocator.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void* operator new(size_t n) { return allocate(n, 0); }
void* operator new[](size_t n) { return allocate(n, 0); }
void* operator new(size_t n, std::align_val_t a) { return allocate(n, size_t(a)); }
void* operator new[](size_t n, std::align_val_t a) { return allocate(n, size_t(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using VL::MEDIA::AudioDecoderStream;
using VL::MEDIA::AudioFormat;

// What a reader that opened must show: a format within the bytes it came
// from, and every reported frame readable.
void checkOpened(AudioDecoderStream& reader, size_t inputSize, bool sized) {
  const AudioFormat& f = reader.format();
  FUZZ_CHECK(f.valid);
  FUZZ_CHECK(f.channels >= 1 && uint32_t(f.channels) <= VL::AB::kMaxBlockChannels);
  FUZZ_CHECK(f.sampleRate > 0);
  FUZZ_CHECK(f.frames >= 0);
  const uint32_t container = f.bitsPerSample == 8 ? 1 : f.bitsPerSample == 16 ? 2 : f.bitsPerSample == 32 ? 4 : 3;
  if (!sized) {
    // Without a size the reader cannot know the length: a few bounded
    // reads must still end cleanly.
    VL::AB::AudioBlock block;
    block.allocate(uint32_t(f.channels), 256);
    for (int i = 0; i < 8 && reader.read(block) > 0; ++i) {
    }
    return;
  }
  FUZZ_CHECK(uint64_t(f.frames) * container * uint64_t(f.channels) <= inputSize);
  VL::AB::AudioBlock block;
  const uint32_t frames = VL::MEDIA::readWholeStream(reader, block);
  FUZZ_CHECK(frames == uint32_t(f.frames));
  for (uint32_t c = 0; c < block.channelCount; ++c)
    for (uint32_t i = 0; i < frames; ++i)
      if (f.formatTag == VL::MEDIA::kFormatTagPcm) FUZZ_CHECK(std::fabs(block.channel(c)[i]) <= 1.01f);
}

void readWav(const uint8_t* data, size_t size) {
  {
    VL::GP::MemoryStorage storage;
    ampora_fuzz::attachInput(storage, data, size);
    VL::MEDIA::WaveDecoderStream reader;
    FUZZ_CHECK(reader.attach(&storage, true, false));
    if (reader.open()) checkOpened(reader, size, true);
  }
  ampora_fuzz::OpaqueStorage opaque(data, size);
  VL::MEDIA::WaveDecoderStream reader;
  FUZZ_CHECK(reader.attach(&opaque, false, false));
  if (reader.open()) checkOpened(reader, size, false);
}

void readImpulseResponse(const uint8_t* data, size_t size) {
  VL::GP::MemoryStorage storage;
  ampora_fuzz::attachInput(storage, data, size);
  VL::GP::MemoryStream payload;
  auto reader = VL::MEDIA::openImpulseResponseStorage(storage, payload, 156000);
  if (reader) {
    FUZZ_CHECK(payload.bufferSize() + 72 <= size);
    checkOpened(*reader, size, true);
  }
  ampora_fuzz::OpaqueStorage opaque(data, size);
  VL::GP::MemoryStream unsizedPayload;
  auto unsized = VL::MEDIA::openImpulseResponseStorage(opaque, unsizedPayload, 156000);
  FUZZ_CHECK(bool(unsized) == bool(reader));
}

// Wraps the WAV image: the ".aqir" reader must agree with the WAV reader
// whenever the header is one a cabinet takes.
void wrapAndRead(const uint8_t* data, size_t size) {
  if (size < 8) return;
  uint32_t version = 0, id = 0;
  std::memcpy(&version, data, 4);
  std::memcpy(&id, data + 4, 4);
  const std::vector<uint8_t> wav(data + 8, data + size);
  const std::vector<uint8_t> file = VL::MEDIA::encodeImpulseResponseFile(wav, version, id);
  VL::GP::MemoryStorage storage;
  ampora_fuzz::attachInput(storage, file.data(), file.size());
  VL::GP::MemoryStream payload;
  auto reader = VL::MEDIA::openImpulseResponseStorage(storage, payload, 156000);
  const bool accepted = version >= 2 && (id == 156000 || id == 119000);
  if (!accepted) FUZZ_CHECK(!reader);
  if (!reader) return;
  FUZZ_CHECK(std::memcmp(payload.data(), wav.data(), wav.size()) == 0);
  checkOpened(*reader, file.size(), true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (VL::MEDIA::registerImpulseResponseCodecs(), true);
  (void)registered;
  if (size < 1) return 0;
  g_largest = 0;
  g_armed = true;
  switch (data[0] % 3) {
    case 0:
      readImpulseResponse(data + 1, size - 1);
      break;
    case 1:
      readWav(data + 1, size - 1);
      break;
    default:
      wrapAndRead(data + 1, size - 1);
      break;
  }
  g_armed = false;
  // Sample buffers hold at most four bytes per input byte (8-bit samples
  // become floats), plus the fixed pieces of a read.
  FUZZ_CHECK(g_largest.load() <= (size_t(1) << 20) + 16 * size);
  return 0;
}
