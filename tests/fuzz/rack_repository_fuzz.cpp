// fuzz-deps: presets_manager
// Rack preset files over untrusted bytes: the input is loaded as a ".vaqr"
// file; whatever loads has its database information and state read (a
// damaged chunk answers false and applies nothing), is saved again and the
// saved file loads. Run under the sanitizers, nothing reads out of bounds or
// leaks.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/xml.h"
#include "presets/container/sound_library.h"
#include "presets/manager/rack_repository.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

class Instrument : public VL::ORA::VLS::InstrumentStateAccess {
 public:
  bool writeInstrumentState(VL::GP::Document& document) override { return document.create("aq-instrument-chunk"); }
  bool readInstrumentState(const VL::GP::Document& document) override {
    FUZZ_CHECK(static_cast<bool>(document.rootElement()));
    return true;
  }
};

std::filesystem::path scratch(const char* name) {
  return std::filesystem::temp_directory_path() /
         ("ampora-fuzz-rack-" + std::to_string(::getpid()) + "-" + name + ".vaqr");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    VL::GP::initXml();
    VL::SOUND::SoundLibraryIdentity identity;
    identity.applicationCode = VL::SOUND::kProductApplicationCode;
    identity.version = {6, 3, 0, 0};
    identity.versionFlag = 1;
    return VL::SOUND::startSoundContainerLibrary(*VL::SOUND::soundItemFactory(), identity);
  }();
  (void)started;
  static const std::filesystem::path input = scratch("in");
  static const std::filesystem::path output = scratch("out");
  {
    std::FILE* file = std::fopen(input.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    if (size > 0) FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
  }
  VL::ORA::VLS::RackRepository rack;
  uint32_t result = 0;
  rack.load(result, input.u16string());
  if (result < 2) {
    Instrument instrument;
    rack.applyToInstrument(instrument);
    (void)rack.firstPresetSoundInfo();
    rack.saveToFile(result, output.u16string());
    if (result < 2) {
      VL::ORA::VLS::RackRepository again;
      again.load(result, output.u16string());
      FUZZ_CHECK(result < 2);
      FUZZ_CHECK(again.databaseInfoRead() == rack.databaseInfoRead() || !rack.databaseInfoRead());
    }
  }
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  return 0;
}
