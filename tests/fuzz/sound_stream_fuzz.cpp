// fuzz-deps: presets_manager
// The legacy sound stream reader over untrusted bytes (the plug-in state a
// host hands back, older rack presets): every input reads or fails with its
// result code. A sound that reads is written again and must read back with
// the same parts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/storage.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "presets/manager/sound_stream.h"
#include "tests/fuzz/fuzz_input.h"

using VL::PM::LegacySoundStream;

namespace {

bool sameParts(const LegacySoundStream& a, const LegacySoundStream& b) {
  return a.hasPreset == b.hasPreset && a.hasSoundInfo == b.hasSoundInfo && a.guiState == b.guiState &&
         a.ctpgChunk == b.ctpgChunk && a.soundInfo == b.soundInfo &&
         a.presetDocument.toString() == b.presetDocument.toString();
}

int readFrom(const std::vector<uint8_t>& bytes, LegacySoundStream& sound) {
  VL::GP::MemoryStorage storage;
  ampora_fuzz::attachInput(storage, bytes.data(), bytes.size());
  return sound.read(storage);
}

std::vector<uint8_t> writeOut(LegacySoundStream& sound) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  FUZZ_CHECK(sound.write(*stream.storage()) == LegacySoundStream::kWriteOk);
  return stream.writtenBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = VL::GP::isXmlInitialised() || VL::GP::initXml();
  (void)started;
  LegacySoundStream sound;
  VL::GP::MemoryStorage storage;
  ampora_fuzz::attachInput(storage, data, size);
  const int result = sound.read(storage);
  FUZZ_CHECK(result >= LegacySoundStream::kReadOk && result <= LegacySoundStream::kReadChunkRefused);
  if (result != LegacySoundStream::kReadOk) return 0;
  FUZZ_CHECK(sound.documentVersion > 0 && sound.documentVersion <= LegacySoundStream::kCurrentVersion);

  // Written once, the sound carries the parts every stored sound has; from
  // then on a write and a read change nothing.
  LegacySoundStream first;
  FUZZ_CHECK(readFrom(writeOut(sound), first) == LegacySoundStream::kReadOk);
  FUZZ_CHECK(first.guiState == sound.guiState && first.ctpgChunk == sound.ctpgChunk);
  FUZZ_CHECK(first.hasSoundInfo);
  FUZZ_CHECK(first.hasPreset == !sound.presetDocument.isEmpty());
  LegacySoundStream second;
  FUZZ_CHECK(readFrom(writeOut(first), second) == LegacySoundStream::kReadOk);
  FUZZ_CHECK(sameParts(first, second));
  return 0;
}
