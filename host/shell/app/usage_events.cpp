#include "host/shell/app/usage_events.h"

#include <string>
#include <utility>

#include "tracking/vadi.h"

namespace VL::ORA::APP {

namespace {

using vl::vadi::Event;
using vl::vadi::PropertyValue;

// Kind 1 marks the end of the application; every other event is kind 0.
constexpr int kEventKind = 0;
constexpr int kApplicationEndKind = 1;

// Builds the event and hands it to the client; an event that cannot be
// built for want of memory is not sent.
template <class Build>
void send(VL::ORA::DB::Database* context, Build build) {
  try {
    vl::vadi::track(build(), context);
  } catch (...) {
  }
}

// A property the sender sets only when the event does not carry it yet.
void setIfAbsent(Event& event, const std::string& key, PropertyValue value) {
  if (!event.has(key)) event[key] = std::move(value);
}

Event contentEvent(const char* name, const char* contentType) {
  Event event(name, kEventKind);
  event["Content type"] = PropertyValue::fromText(contentType);
  return event;
}

}  // namespace

void trackContentLoad(VL::ORA::DB::Database* context, bool fromFactory, bool fromContextMenu) {
  send(context, [&] {
    Event event = contentEvent("Content load", "Component preset");
    setIfAbsent(event, "Content loaded from factory", PropertyValue::fromUInt(fromFactory ? 1 : 0));
    setIfAbsent(event, "Preset load source", PropertyValue::fromText(fromContextMenu ? "Context menu" : "Browser"));
    return event;
  });
}

void trackContentSave(VL::ORA::DB::Database* context) {
  send(context, [] { return contentEvent("Content save", "Component preset"); });
}

void trackRackPresetLoad(VL::ORA::DB::Database* context, bool fromFactory) {
  send(context, [&] {
    Event event = contentEvent("Content load", "Rack preset");
    setIfAbsent(event, "Content loaded from factory", PropertyValue::fromUInt(fromFactory ? 1 : 0));
    return event;
  });
}

void trackRackPresetSave(VL::ORA::DB::Database* context) {
  send(context, [] { return contentEvent("Content save", "Rack preset"); });
}

void trackChunkLoad(VL::ORA::DB::Database* context) {
  send(context, [] { return Event("Chunk load", kEventKind); });
}

void trackChunkSave(VL::ORA::DB::Database* context) {
  send(context, [] { return Event("Chunk save", kEventKind); });
}

void trackApplicationEnd(VL::ORA::DB::Database* context) {
  send(context, [] { return Event("Application end", kApplicationEndKind); });
}

}  // namespace VL::ORA::APP
