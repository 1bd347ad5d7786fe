#pragma once

// The browser's user state as the browser controller keeps it: a
// type-erased record that travels in the plug-in state's 'guis' part. The
// shell never names the browser's view models: the browser library installs
// a reader that turns the bytes into its own record (installUserStateReader);
// until one is installed the holder keeps the XML it was given and touches
// only the rack part's "last_loaded_preset".
//
// The XML: root "user_state", the rack part "rack_user_state" holding
// "last_loaded_preset" with "value_type" "string_type" and "value" the URL.
//
// Threads: a record is used by one thread at a time; the controller guards
// its holder with its own mutex.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "presets/manager/preset_attribute_keys.h"

namespace VL::ORA::GUI {

// One group of query terms: the tag paths joined with the group's join
// kind (0 all-of, 1 either-of, 2 all-of negated, 3 either-of negated).
struct QueryTermGroup {
  std::vector<VL::PM::MGR::TagPath> paths;
  int32_t join = 0;
};

// A result request of the browser.
struct ResultRequest {
  std::vector<QueryTermGroup> terms;
  // How the groups are joined (kinds as above).
  int32_t join = 0;
  // A BrowserSortMode of the preset manager.
  int32_t sort = 1;
  // 0: the primary result list, 1: the secondary one, 2: none (dropped).
  int32_t target = 0;
  std::string listName;
};

// The error a 'guis' part that does not parse raises.
constexpr const char* kUserStateParseError = "Failed to parse data chunk.";
// The largest 'guis' part read; a bigger one is refused as not parsing (a
// browser state is a few kilobytes).
constexpr std::size_t kMaxUserStateBytes = 1u << 20;

class BrowserUserState {
 public:
  virtual ~BrowserUserState();
  virtual std::unique_ptr<BrowserUserState> clone() const = 0;
  // The rack part's last loaded preset URL ("" when none).
  virtual std::string lastLoadedPreset() const = 0;
  virtual void setLastLoadedPreset(const std::string& url) = 0;
  // The serialised XML; empty for a record that holds nothing.
  virtual std::vector<uint8_t> serialise() const = 0;
  // The rack browser's query as the state describes it (search text,
  // filters, user spaces and sort turned into request terms).
  virtual ResultRequest rackRequest() const = 0;
};

// Reads a 'guis' part; raises std::runtime_error(kUserStateParseError) on
// text that does not parse.
using UserStateReader = std::function<std::unique_ptr<BrowserUserState>(const std::vector<uint8_t>&)>;

// The process-wide reader and the maker of an empty record (both null: the
// holder's own XML record). Installed at start-up, before instruments exist.
void installUserStateReader(UserStateReader reader, std::function<std::unique_ptr<BrowserUserState>()> makeEmpty);
std::unique_ptr<BrowserUserState> readUserState(const std::vector<uint8_t>& bytes);
std::unique_ptr<BrowserUserState> emptyUserState();

}  // namespace VL::ORA::GUI
