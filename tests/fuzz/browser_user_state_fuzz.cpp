// fuzz-deps: host_shell
// The browser controller's holder of the browser state over untrusted bytes
// (the 'guis' part of a plug-in state from a host): a part either is refused
// with the parse error or reads into a record; the record's last loaded
// preset, once set, is written and reads back unchanged.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/shell/browser/browser_user_state.h"
#include "platform/xml.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = VL::GP::isXmlInitialised() || VL::GP::initXml();
  (void)started;
  const std::vector<uint8_t> part(data, data + size);
  std::unique_ptr<VL::ORA::GUI::BrowserUserState> state;
  try {
    state = VL::ORA::GUI::readUserState(part);
  } catch (const std::runtime_error& e) {
    FUZZ_CHECK(std::string(e.what()) == VL::ORA::GUI::kUserStateParseError);
    return 0;
  }
  FUZZ_CHECK(state != nullptr);
  FUZZ_CHECK(state->serialise() == part);
  const std::string url = "AQ6://RackPreset/user/A & <B>";
  state->setLastLoadedPreset(url);
  const std::vector<uint8_t> written = state->serialise();
  std::unique_ptr<VL::ORA::GUI::BrowserUserState> back = VL::ORA::GUI::readUserState(written);
  FUZZ_CHECK(back->lastLoadedPreset() == url);
  return 0;
}
