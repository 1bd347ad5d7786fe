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

using VL::PM::PRS::PresetFormatPMSD;

namespace {

bool sameParts(const PresetFormatPMSD& a, const PresetFormatPMSD& b) {
  return a.hasPreset == b.hasPreset && a.hasSoundInfo == b.hasSoundInfo && a.guiState == b.guiState &&
         a.ctpgChunk == b.ctpgChunk && a.soundInfo == b.soundInfo && a.presetOrdering == b.presetOrdering &&
         a.presetDocument.toString() == b.presetDocument.toString();
}

int readFrom(const std::vector<uint8_t>& bytes, PresetFormatPMSD& sound) {
  VL::GP::MemoryStorage storage;
  ampora_fuzz::attachInput(storage, bytes.data(), bytes.size());
  return sound.read(storage);
}

std::vector<uint8_t> writeOut(PresetFormatPMSD& sound) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  FUZZ_CHECK(sound.write(*stream.storage()) == VL::PM::PRS::LegacySoundOk);
  return stream.writtenBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = VL::GP::isXmlInitialised() || VL::GP::initXml();
  (void)started;
  PresetFormatPMSD sound;
  VL::GP::MemoryStorage storage;
  ampora_fuzz::attachInput(storage, data, size);
  const int result = sound.read(storage);
  FUZZ_CHECK(result >= VL::PM::PRS::LegacySoundOk && result <= VL::PM::PRS::LegacySoundChunkRefused);
  if (result != VL::PM::PRS::LegacySoundOk) return 0;
  FUZZ_CHECK(sound.documentVersion > 0 && sound.documentVersion <= VL::PM::PRS::kLegacySoundVersion);

  // Written once, the sound carries the parts every stored sound has; from
  // then on a write and a read change nothing.
  PresetFormatPMSD first;
  FUZZ_CHECK(readFrom(writeOut(sound), first) == VL::PM::PRS::LegacySoundOk);
  FUZZ_CHECK(first.guiState == sound.guiState && first.ctpgChunk == sound.ctpgChunk);
  FUZZ_CHECK(first.presetOrdering == sound.presetOrdering || sound.presetDocument.isEmpty());
  FUZZ_CHECK(first.hasSoundInfo);
  FUZZ_CHECK(first.hasPreset == !sound.presetDocument.isEmpty());
  PresetFormatPMSD second;
  FUZZ_CHECK(readFrom(writeOut(first), second) == VL::PM::PRS::LegacySoundOk);
  FUZZ_CHECK(sameParts(first, second));
  return 0;
}
