// fuzz-deps: presets_manager
// The sound-info document (the 'info' chunk of a stored sound) over
// untrusted bytes: every input reads or fails cleanly. A record that reads is
// written and must read back; from the first write on, a write and a read
// change nothing. The state-document refresh runs over the same document.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "presets/manager/sound_info.h"
#include "tests/fuzz/fuzz_input.h"

using namespace VL::PM::PRS;

namespace {

AQSoundInfo writtenAndRead(const AQSoundInfo& info) {
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 1024);
  FUZZ_CHECK(writeSoundInfoText(info, out));
  const std::vector<uint8_t> bytes = out.writtenBytes();
  VL::GP::MemoryStream in;
  FUZZ_CHECK(in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size()));
  AQSoundInfo back;
  FUZZ_CHECK(readSoundInfoText(back, in, bytes.size()));
  return back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = VL::GP::isXmlInitialised() || VL::GP::initXml();
  (void)started;
  VL::GP::MemoryStream stream;
  ampora_fuzz::attachInput(stream.memoryStorage(), data, size);
  AQSoundInfo info;
  if (readSoundInfoText(info, stream, size)) {
    const AQSoundInfo first = writtenAndRead(info);
    FUZZ_CHECK(writtenAndRead(first) == first);
  }
  VL::GP::Document document;
  if (document.readFromMemory(data, size)) {
    AQSoundInfo refreshed = info;
    refreshFromStateXml(refreshed, document);
  }
  return 0;
}
