#include "host/shell/browser/browser_user_state.h"

#include <mutex>
#include <utility>

#include "platform/xml.h"
#include "rack/component/content_locations.h"

namespace VL::ORA::GUI {

BrowserUserState::~BrowserUserState() = default;

namespace {

constexpr const char* kRoot = "user_state";
constexpr const char* kRackPart = "rack_user_state";
constexpr const char* kLastLoaded = "last_loaded_preset";

// The XML as it was given; only the rack part's last loaded preset is read
// and rewritten.
class XmlUserState final : public BrowserUserState {
 public:
  XmlUserState() = default;
  XmlUserState(std::vector<uint8_t> bytes, std::string lastLoaded)
      : bytes_(std::move(bytes)), lastLoaded_(std::move(lastLoaded)) {}

  std::unique_ptr<BrowserUserState> clone() const override { return std::make_unique<XmlUserState>(*this); }
  std::string lastLoadedPreset() const override { return lastLoaded_; }
  void setLastLoadedPreset(const std::string& url) override {
    if (url == lastLoaded_) return;
    lastLoaded_ = url;
    rewritten_ = true;
  }
  std::vector<uint8_t> serialise() const override {
    if (!rewritten_) return bytes_;
    VL::GP::Document document;
    if (bytes_.empty() || !document.readFromMemory(bytes_.data(), bytes_.size())) document.create(kRoot);
    VL::GP::XmlNode root = document.rootElement();
    VL::GP::XmlNode rack;
    if (!VL::ORA::COMP::findXmlChildByName(kRackPart, root, rack)) rack = root.appendChildElement(kRackPart);
    VL::GP::XmlNode last;
    if (!VL::ORA::COMP::findXmlChildByName(kLastLoaded, rack, last)) last = rack.appendChildElement(kLastLoaded);
    last.setAttribute("value_type", "string_type");
    last.setAttribute("value", lastLoaded_.c_str());
    std::vector<uint8_t> out;
    document.writeToBytes(out);
    return out;
  }
  ResultRequest rackRequest() const override { return ResultRequest{}; }

 private:
  std::vector<uint8_t> bytes_;
  std::string lastLoaded_;
  bool rewritten_ = false;
};

std::unique_ptr<BrowserUserState> readXmlUserState(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > kMaxUserStateBytes) throw std::runtime_error(kUserStateParseError);
  VL::GP::Document document;
  if (bytes.empty() || !document.readFromMemory(bytes.data(), bytes.size()))
    throw std::runtime_error(kUserStateParseError);
  std::string url;
  VL::GP::XmlNode rack;
  VL::GP::XmlNode last;
  if (VL::ORA::COMP::findXmlChildByName(kRackPart, document.rootElement(), rack) &&
      VL::ORA::COMP::findXmlChildByName(kLastLoaded, rack, last))
    last.getAttribute("value", url);
  return std::make_unique<XmlUserState>(bytes, url);
}

struct Installed {
  std::mutex mutex;
  UserStateReader reader;
  std::function<std::unique_ptr<BrowserUserState>()> makeEmpty;
};

Installed& installed() {
  static Installed value;
  return value;
}

}  // namespace

void installUserStateReader(UserStateReader reader, std::function<std::unique_ptr<BrowserUserState>()> makeEmpty) {
  std::lock_guard<std::mutex> lock(installed().mutex);
  installed().reader = std::move(reader);
  installed().makeEmpty = std::move(makeEmpty);
}

std::unique_ptr<BrowserUserState> readUserState(const std::vector<uint8_t>& bytes) {
  UserStateReader reader;
  {
    std::lock_guard<std::mutex> lock(installed().mutex);
    reader = installed().reader;
  }
  if (bytes.size() > kMaxUserStateBytes) throw std::runtime_error(kUserStateParseError);
  std::unique_ptr<BrowserUserState> state = reader ? reader(bytes) : readXmlUserState(bytes);
  if (!state) throw std::runtime_error(kUserStateParseError);
  return state;
}

std::unique_ptr<BrowserUserState> emptyUserState() {
  std::function<std::unique_ptr<BrowserUserState>()> make;
  {
    std::lock_guard<std::mutex> lock(installed().mutex);
    make = installed().makeEmpty;
  }
  std::unique_ptr<BrowserUserState> state = make ? make() : nullptr;
  return state ? std::move(state) : std::make_unique<XmlUserState>();
}

}  // namespace VL::ORA::GUI
