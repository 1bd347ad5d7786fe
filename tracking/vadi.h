#pragma once

// The usage-tracking client as the rest of the program sees it: the product
// starts and stops it, registers named providers of event properties, and
// hands it usage events. Events are queued in this process; nothing is sent
// anywhere unless the user allowed the transfer, and the sending side is
// added on top of this queue later.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace vl::vadi {

// A property value.
class PropertyValue {
 public:
  enum Kind : int {
    kNone = 0,
    kInt = 1,
    kUInt = 2,
    kReal = 3,
    kText = 4,
    kList = 5,
    kMap = 6,
  };
  using List = std::vector<PropertyValue>;
  using Map = std::map<std::string, std::vector<std::string>>;

  PropertyValue() = default;
  static PropertyValue fromInt(int64_t value);
  static PropertyValue fromUInt(uint64_t value);
  static PropertyValue fromReal(double value);
  static PropertyValue fromText(std::string value);
  static PropertyValue fromList(List value);
  static PropertyValue fromMap(Map value);

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  // The value when it has that kind; otherwise 0, empty.
  int64_t toInt() const;
  uint64_t toUInt() const;
  double toReal() const;
  std::string toText() const;
  const List* list() const;
  const Map* map() const;

  bool operator==(const PropertyValue& other) const { return value_ == other.value_; }
  bool operator!=(const PropertyValue& other) const { return !(*this == other); }

 private:
  std::variant<std::monostate, int64_t, uint64_t, double, std::string, List, Map> value_;
};

// A usage event: a name, a kind and named properties.
class Event {
 public:
  Event(std::string name, int kind);

  const std::string& name() const { return name_; }
  int kind() const { return kind_; }
  bool has(const std::string& key) const { return properties_.count(key) != 0; }
  // The property, created empty when absent.
  PropertyValue& operator[](const std::string& key) { return properties_[key]; }
  // The property or null.
  const PropertyValue* find(const std::string& key) const;
  const std::map<std::string, PropertyValue>& properties() const { return properties_; }

 private:
  std::string name_;
  int kind_ = 0;
  std::map<std::string, PropertyValue> properties_;
};

// Supplies a property's value when an event is tracked, from the event's
// context (may be null).
using PropertyCallback = std::function<PropertyValue(void* context)>;
using PlainPropertyCallback = std::function<PropertyValue()>;

// Stores the callback under the key (replacing a value or callback there).
void registerPropertyCallback(const std::string& key, PropertyCallback callback);
void registerPropertyCallback(const std::string& key, PlainPropertyCallback callback);
// Stores a fixed value under the key (replacing a callback there).
void setProperty(const std::string& key, PropertyValue value);
// Removes every callback and fixed value.
void clearProperties();

// The file the client keeps its user data in, and the file mode it uses
// for it (the product passes 2).
void setUserDataFile(const std::filesystem::path& path, int mode);
std::filesystem::path userDataFile();
int userDataFileMode();

// The client's two optional switches: its own "Application start" event,
// queued when it starts, and its own "Application end" event, queued when
// it stops. Both are on until changed.
void setSwitches(bool startEvent, bool endEvent);
bool startEventSwitch();
bool endEventSwitch();

// The version the product reports: major, minor, patch and a flag.
struct Version {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t patch = 0;
  uint32_t flag = 0;
};

// Starts the client for the application with the version, the mode and
// the final argument (stored as given); queues "Application start" when
// its switch is on. False when it already runs.
bool start(const std::string& applicationName, const Version& version, int mode, int finalArgument);
// Queues "Application end" when its switch is on, then stops. Events still
// queued stay for the sending side. Nothing happens when stopped.
void stop();
bool isStarted();
// "Shared" until the client starts and again after it stops.
std::string applicationName();
// The arguments of the last start.
Version startVersion();
int startMode();
int startFinalArgument();

// Whether the user allows usage data to leave the machine (off until the
// preference says otherwise). Switching it off drops every queued event.
void setTransferAllowed(bool allowed);
bool transferAllowed();

// Fills in the properties the event does not hold from the fixed values and
// the callbacks (with the context; a callback that throws leaves its
// property empty), sets "Was cached" to 0 and queues the event. Never
// throws. Dropped when the client is not started or the transfer is not
// allowed, and the oldest event is dropped when the queue is full.
void track(Event event, void* context);

// The longest queue kept.
constexpr size_t kMaxQueuedEvents = 1000;
// Takes the queued events, oldest first (the sending side).
std::vector<Event> takeQueuedEvents();
size_t queuedEventCount();

}  // namespace vl::vadi
