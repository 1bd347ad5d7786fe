#include "tracking/vadi.h"

#include <deque>
#include <mutex>

namespace vl::vadi {

namespace {

struct Property {
  PropertyCallback callback;  // set: the value comes from here
  PropertyValue value;
};

struct Tracker {
  std::mutex mutex;
  std::map<std::string, Property> properties;
  std::filesystem::path userDataFile;
  int userDataMode = 0;
  bool startEventSwitch = true;
  bool endEventSwitch = true;
  bool started = false;
  bool transferAllowed = false;
  std::string applicationName = "Shared";
  Version version;
  int startMode = 0;
  int startFinalArgument = 0;
  std::deque<Event> queue;
};

Tracker& tracker() {
  static Tracker instance;
  return instance;
}

}  // namespace

// ---------------------------------------------------------------------------
// PropertyValue

PropertyValue PropertyValue::fromInt(int64_t value) {
  PropertyValue v;
  v.value_ = value;
  return v;
}

PropertyValue PropertyValue::fromUInt(uint64_t value) {
  PropertyValue v;
  v.value_ = value;
  return v;
}

PropertyValue PropertyValue::fromReal(double value) {
  PropertyValue v;
  v.value_ = value;
  return v;
}

PropertyValue PropertyValue::fromText(std::string value) {
  PropertyValue v;
  v.value_ = std::move(value);
  return v;
}

PropertyValue PropertyValue::fromList(List value) {
  PropertyValue v;
  v.value_ = std::move(value);
  return v;
}

PropertyValue PropertyValue::fromMap(Map value) {
  PropertyValue v;
  v.value_ = std::move(value);
  return v;
}

int64_t PropertyValue::toInt() const {
  const auto* v = std::get_if<int64_t>(&value_);
  return v ? *v : 0;
}

uint64_t PropertyValue::toUInt() const {
  const auto* v = std::get_if<uint64_t>(&value_);
  return v ? *v : 0;
}

double PropertyValue::toReal() const {
  const auto* v = std::get_if<double>(&value_);
  return v ? *v : 0.0;
}

std::string PropertyValue::toText() const {
  const auto* v = std::get_if<std::string>(&value_);
  return v ? *v : std::string();
}

const PropertyValue::List* PropertyValue::list() const { return std::get_if<List>(&value_); }

const PropertyValue::Map* PropertyValue::map() const { return std::get_if<Map>(&value_); }

// ---------------------------------------------------------------------------
// Event

Event::Event(std::string name, int kind) : name_(std::move(name)), kind_(kind) {}

const PropertyValue* Event::find(const std::string& key) const {
  const auto it = properties_.find(key);
  return it != properties_.end() ? &it->second : nullptr;
}

// ---------------------------------------------------------------------------
// Client

void registerPropertyCallback(const std::string& key, PropertyCallback callback) {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  Property& p = t.properties[key];
  p.callback = std::move(callback);
  p.value = PropertyValue();
}

void registerPropertyCallback(const std::string& key, PlainPropertyCallback callback) {
  PropertyCallback wrapped;
  if (callback) wrapped = [callback = std::move(callback)](void*) { return callback(); };
  registerPropertyCallback(key, std::move(wrapped));
}

void setProperty(const std::string& key, PropertyValue value) {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  Property& p = t.properties[key];
  p.callback = nullptr;
  p.value = std::move(value);
}

void clearProperties() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.properties.clear();
}

void setUserDataFile(const std::filesystem::path& path, int mode) {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.userDataFile = path;
  t.userDataMode = mode;
}

std::filesystem::path userDataFile() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.userDataFile;
}

int userDataFileMode() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.userDataMode;
}

void setSwitches(bool startEvent, bool endEvent) {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.startEventSwitch = startEvent;
  t.endEventSwitch = endEvent;
}

bool startEventSwitch() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.startEventSwitch;
}

bool endEventSwitch() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.endEventSwitch;
}

bool start(const std::string& applicationName, const Version& version, int mode, int finalArgument) {
  Tracker& t = tracker();
  bool startEvent = false;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.started) return false;
    t.started = true;
    t.applicationName = applicationName;
    t.version = version;
    t.startMode = mode;
    t.startFinalArgument = finalArgument;
    startEvent = t.startEventSwitch;
  }
  if (startEvent) track(Event("Application start", 1), nullptr);
  return true;
}

void stop() {
  Tracker& t = tracker();
  bool endEvent = false;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.started) return;
    endEvent = t.endEventSwitch;
  }
  if (endEvent) track(Event("Application end", 1), nullptr);
  std::lock_guard<std::mutex> lock(t.mutex);
  t.started = false;
  t.applicationName = "Shared";
}

bool isStarted() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.started;
}

std::string applicationName() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.applicationName;
}

Version startVersion() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.version;
}

int startMode() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.startMode;
}

int startFinalArgument() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.startFinalArgument;
}

void setTransferAllowed(bool allowed) {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.transferAllowed = allowed;
  if (!allowed) t.queue.clear();
}

bool transferAllowed() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.transferAllowed;
}

namespace {

void fillAndQueue(Event& event, void* context) {
  Tracker& t = tracker();
  std::map<std::string, Property> properties;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.started || !t.transferAllowed) return;
    properties = t.properties;
  }
  // The providers run without the lock: they may read anything, the
  // client's own state included.
  for (auto& entry : properties) {
    if (event.has(entry.first)) continue;
    PropertyValue& value = event[entry.first];
    if (!entry.second.callback) {
      value = entry.second.value;
      continue;
    }
    // A provider that fails leaves its property empty.
    try {
      value = entry.second.callback(context);
    } catch (...) {
      value = PropertyValue();
    }
  }
  event["Was cached"] = PropertyValue::fromUInt(0);

  std::lock_guard<std::mutex> lock(t.mutex);
  if (!t.started || !t.transferAllowed) return;
  if (t.queue.size() >= kMaxQueuedEvents) t.queue.pop_front();
  t.queue.push_back(std::move(event));
}

}  // namespace

void track(Event event, void* context) {
  // Sending an event never fails the caller: an event that cannot be
  // built for want of memory is dropped.
  try {
    fillAndQueue(event, context);
  } catch (...) {
  }
}

std::vector<Event> takeQueuedEvents() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::vector<Event> events(std::make_move_iterator(t.queue.begin()), std::make_move_iterator(t.queue.end()));
  t.queue.clear();
  return events;
}

size_t queuedEventCount() {
  Tracker& t = tracker();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.queue.size();
}

}  // namespace vl::vadi
