// fuzz-deps: ui_browser
// The browser's saved-state reader over untrusted bytes (the editor-state
// chunk of a plug-in state from a host). A chunk either is refused with the
// parse error or reads into a record; a record is written and must read back
// to the same text.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "ui/browser/state/browser_state.h"

using namespace vl::ampora::qt::browser_state;

namespace {

std::vector<uint8_t> saved(const UserState& state) {
  pugi::xml_document document;
  writeUserState(document, state);
  std::vector<uint8_t> out;
  saveDocument(document, out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> chunk(data, data + size);
  pugi::xml_document document;
  UserState state;
  try {
    parseDataChunk(document, chunk);
  } catch (const std::runtime_error& e) {
    FUZZ_CHECK(std::string(e.what()) == "Failed to parse data chunk.");
    FUZZ_CHECK(!document.first_child());
    return 0;
  }
  state = readUserState(document);
  const std::vector<uint8_t> first = saved(state);
  pugi::xml_document again;
  parseDataChunk(again, first);
  FUZZ_CHECK(saved(readUserState(again)) == first);
  return 0;
}
