#include "app/drag_dispatch.h"

#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>

#include "app/input_codes.h"
#include "app/quick_window_delegate.h"
#include "app/window.h"
#include "platform/platform_library.h"

namespace VL::UIA {

namespace {

DragState& state() {
  static DragState s;
  return s;
}

struct FormatNumbers {
  std::map<std::string, int32_t> numbers;
  bool started = false;
  int64_t next = 0;
};

FormatNumbers& formatNumbers() {
  static FormatNumbers registry;
  return registry;
}

int32_t currentModifiers(const QDropEvent* event) {
  return static_cast<int32_t>(translateModifiers(event->keyboardModifiers()));
}

// The UI layer's record of a drag move or drop: position, modifiers, the
// drag's data and the actions the source allows; no action chosen yet.
DragEventData dragEventData(const QDropEvent* event, DropData& drop) {
  DragEventData data;
  data.x = QT::roundCoordinate(event->posF().x());
  data.y = QT::roundCoordinate(event->posF().y());
  data.modifiers = currentModifiers(event);
  data.drag = &drop;
  data.action = 0;
  data.possibleActions = static_cast<int32_t>(event->possibleActions()) & 7;
  return data;
}

void notifyListeners(int eventId, void* data) {
  // A handler may change the set; work on a copy.
  const std::set<EventTarget*> listeners = state().dragListeners;
  for (EventTarget* listener : listeners)
    if (state().dragListeners.count(listener)) listener->notifyEvent(eventId, data, 0);
}

}  // namespace

const DragState& dragState() { return state(); }

void forgetDragTarget(EventTarget* target) {
  if (!target) return;
  DragState& s = state();
  if (s.currentDropTarget == target) {
    s.currentDropTarget = nullptr;
    s.acceptedAction = 0;
  }
  s.dragListeners.erase(target);
}

void resetDragState() { state() = DragState(); }

uint64_t windowDragTag(const WindowBase& window) { return window.windowId(); }

int32_t firstDropAction(int32_t action) {
  if (action & kDropCopy) return kDropCopy;
  if (action & kDropMove) return kDropMove;
  if (action & kDropLink) return kDropLink;
  return 0;
}

bool dispatchDragEvent(EventTarget& window, int eventId, void* data) {
  const bool handled = window.sendEvent(eventId, data, 0);
  notifyListeners(eventId, data);
  return handled;
}

bool dragOverWindow(WindowBase& window, DragEventData& data) {
  DragState& s = state();
  EventTarget* previous = s.currentDropTarget;
  s.currentDropTarget = nullptr;
  s.acceptedAction = 0;

  // An internal drag from a window of another native window is refused.
  // The source window is the one parked with the payload in this process;
  // drag bytes from elsewhere name none.
  bool refused = false;
  InternalClipBoardFormat internal;
  if (data.drag && dragDropDelegate().readInto(data.drag, internal)) {
    const std::optional<uint64_t> tag = internal.verifiedTag();
    if (tag && *tag != 0) {
      const WindowBase* source = WindowBase::fromWindowId(*tag);
      const uintptr_t sourceNative = source && source->impl() ? source->impl()->nativeHandle() : 0;
      const uintptr_t ownNative = window.impl() ? window.impl()->nativeHandle() : 0;
      refused = sourceNative == 0 || sourceNative != ownNative;
    }
  }

  bool dispatched = false;
  if (!refused) dispatched = dispatchDragEvent(window, kEventDragOver, &data);

  if (dispatched) {
    if (data.dropTarget) {
      s.currentDropTarget = data.dropTarget;
      s.acceptedAction = data.action & ~kDropFirstListenerAsTarget;
    } else if (data.action == kDropFirstListenerAsTarget && !data.listeners.empty()) {
      s.currentDropTarget = data.listeners.front();
      s.acceptedAction = 0;
    }
  }

  if (previous && previous != s.currentDropTarget) {
    DragEndEventData origin{0, 0};
    previous->sendEvent(kEventDragLeave, &origin, 0);
  }
  for (EventTarget* listener : data.listeners)
    if (listener) s.dragListeners.insert(listener);
  return dispatched;
}

void handleDragOver(QDragMoveEvent* event, WindowBase& window) {
  DropData drop(event->mimeData());
  DragEventData data = dragEventData(event, drop);
  if (dragOverWindow(window, data)) {
    event->setDropAction(static_cast<Qt::DropAction>(firstDropAction(data.action)));
    event->accept();
  } else {
    event->ignore();
  }
}

bool handleDragLeave(QDragLeaveEvent* event) {
  DragState& s = state();
  EventTarget* target = s.currentDropTarget;
  s.currentDropTarget = nullptr;
  s.acceptedAction = 0;
  DragEndEventData origin{0, 0};
  const bool handled = target && target->sendEvent(kEventDragLeave, &origin, 0);
  notifyListeners(kEventDragLeave, &origin);
  s.dragListeners.clear();
  if (handled && event) event->accept();
  return handled;
}

void handleDrop(QDropEvent* event) {
  DragState& s = state();
  DropData drop(event->mimeData());
  DragEventData data = dragEventData(event, drop);

  EventTarget* target = s.currentDropTarget;
  const int32_t accepted = s.acceptedAction;
  s.currentDropTarget = nullptr;

  bool handled = false;
  DragEndEventData position{data.x, data.y};
  if (target) {
    if (accepted != 0) {
      data.action = accepted;
      handled = target->sendEvent(kEventDrop, &data, 0);
      notifyListeners(kEventDrop, &data);
    }
    target->sendEvent(kEventDragLeave, &position, 0);
  }
  // Listeners always learn that the drag ended, with or without a target.
  notifyListeners(kEventDragLeave, &position);
  s.acceptedAction = 0;
  s.dragListeners.clear();

  if (handled) {
    event->setDropAction(static_cast<Qt::DropAction>(firstDropAction(data.action)));
    event->accept();
  } else {
    event->ignore();
  }
}

// ---------------------------------------------------------------------------
// WindowingDragDropDelegate

std::shared_ptr<DragPayload> WindowingDragDropDelegate::internalPayloadOfType(const DropData* drag,
                                                                              const int32_t* payloadType) {
  InternalClipBoardFormat format;
  if (!drag || !payloadType || !drag->readInto(format)) return nullptr;
  std::shared_ptr<DragPayload> payload = format.payload();
  if (!payload || payload->payloadType() != *payloadType) return nullptr;
  return payload;
}

bool WindowingDragDropDelegate::readInto(const DropData* drag, ClipBoardFormat& format) {
  return drag && drag->readInto(format);
}

bool WindowingDragDropDelegate::hasInternalPayloadOfType(const DropData* drag, const int32_t* payloadType) {
  return internalPayloadOfType(drag, payloadType) != nullptr;
}

bool WindowingDragDropDelegate::offersMimeType(const DropData* drag, const QString& mimeType) {
  return drag && drag->offers(mimeType);
}

std::optional<std::vector<std::u16string>> WindowingDragDropDelegate::fileList(const DropData* drag) {
  FileListClipBoardFormat format;
  if (!drag || !drag->readInto(format)) return std::nullopt;
  return format.paths;
}

std::optional<std::string> WindowingDragDropDelegate::text(const DropData* drag) {
  TextClipBoardFormat format;
  if (!delegateReadInto(drag, format)) return std::nullopt;
  return format.text;
}

std::shared_ptr<DragPayload> WindowingDragDropDelegate::internalPayload(const DropData* drag) {
  InternalClipBoardFormat format;
  if (!delegateReadInto(drag, format)) return nullptr;
  return format.payload();
}

bool WindowingDragDropDelegate::hasText(const DropData* drag) {
  return delegateOffersMimeType(drag, QStringLiteral("text/plain"));
}

bool WindowingDragDropDelegate::hasUrls(const DropData* drag) {
  return delegateOffersMimeType(drag, QStringLiteral("text/uri-list"));
}

int32_t WindowingDragDropDelegate::formatNumber(const std::string& formatName) {
  FormatNumbers& registry = formatNumbers();
  const auto it = registry.numbers.find(formatName);
  if (it != registry.numbers.end()) return it->second;
  if (!registry.started) {
    registry.started = true;
    registry.next = static_cast<int64_t>(VL::GP::applicationCode());
  }
  const auto number = static_cast<int32_t>(static_cast<uint32_t>(registry.next));
  ++registry.next;
  registry.numbers.emplace(formatName, number);
  return number;
}

void WindowingDragDropDelegate::startTextDrag(const std::string& text, int allowedActions,
                                              std::shared_ptr<Picture> dragImage, std::function<void()> finished) {
  TextClipBoardFormat format;
  format.text = text;
  startDrag(format, allowedActions, std::move(dragImage), std::move(finished));
}

void WindowingDragDropDelegate::startInternalDrag(std::shared_ptr<DragPayload> payload, int allowedActions,
                                                  uint64_t tag, std::shared_ptr<Picture> dragImage,
                                                  std::function<void()> finished) {
  InternalClipBoardFormat format(std::move(payload), tag);
  startDrag(format, allowedActions, std::move(dragImage), std::move(finished));
}

void WindowingDragDropDelegate::startInternalDragFrom(const void*, std::shared_ptr<DragPayload> payload,
                                                      int allowedActions, uint64_t tag,
                                                      std::shared_ptr<Picture> dragImage,
                                                      std::function<void()> finished) {
  startInternalDrag(std::move(payload), allowedActions, tag, std::move(dragImage), std::move(finished));
}

}  // namespace VL::UIA
