#pragma once

// Drag and drop for windows of the UI layer.
//
// WindowingDragDropDelegate is the drag-and-drop delegate of the running
// application: it wraps the clipboard formats into the delegate's operations
// (starting drags, asking what a drag carries). The drag dispatch turns Qt's
// drag events over a window into the UI-layer events 1300 (drag over),
// 1301 (drop) and 1303 (drag left / ended), delivered to the window, to a
// drop target the window names and to a set of drag listeners.
//
// An internal drag names the window it starts from by a tag that is the
// window's id (WindowBase::windowId), never its address. The tag is taken
// from this process's table of parked payloads, never from the drag's bytes:
// bytes from another process resolve to no payload and no tag.
//
// User-interface thread only; the drag state has no lock.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The drag data holds a guarded QMimeData, which needs the full type.
#include <QMimeData>

#include "app/clipboard.h"
#include "app/event_target.h"
#include "app/picture.h"

class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;

namespace VL::UIA {

class WindowBase;

// Drop actions (Qt's values).
enum DropActionBits : int32_t {
  kDropCopy = 1,
  kDropMove = 2,
  kDropLink = 4,
};
// The action value by which a handler of event 1300 asks that the first
// listener it adds become the drop target.
constexpr int32_t kDropFirstListenerAsTarget = static_cast<int32_t>(0x80000000u);

// Data of events 1300 and 1301.
struct DragEventData {
  int32_t x = 0;
  int32_t y = 0;
  int32_t modifiers = 0;
  const DropData* drag = nullptr;
  // 1300: the handler sets the action it accepts; 1301: the accepted action.
  int32_t action = 0;
  int32_t possibleActions = 0;
  // 1300: targets that want to observe the rest of the drag.
  std::vector<EventTarget*> listeners;
  // 1300: the target of the drop, when the handler names one.
  EventTarget* dropTarget = nullptr;
};

// Data of event 1303: the drop position after a drop, (0, 0) otherwise.
using DragEndEventData = PixelPoint;

// The process-wide drag state.
struct DragState {
  EventTarget* currentDropTarget = nullptr;
  int32_t acceptedAction = 0;
  std::set<EventTarget*> dragListeners;
};
const DragState& dragState();
// Forgets a target that is going away (drop target and listener); windows
// do this when they are destroyed, other targets must do it themselves.
void forgetDragTarget(EventTarget* target);
// Clears the drag state.
void resetDragState();

// The tag by which an internal drag names the window it starts from.
uint64_t windowDragTag(const WindowBase& window);

// The window's sendEvent, then notifyEvent to every drag listener; answers
// the window's answer.
bool dispatchDragEvent(EventTarget& window, int eventId, void* data);
// The drag-over step of a window (see the .cpp); answers whether the window
// took the drag.
bool dragOverWindow(WindowBase& window, DragEventData& data);

// Called by the window delegate for Qt's drag events over a window.
void handleDragOver(QDragMoveEvent* event, WindowBase& window);
// Answers whether the leave was handled (the event is then accepted).
bool handleDragLeave(QDragLeaveEvent* event);
// Accepts the event when the drop was delivered, ignores it otherwise.
void handleDrop(QDropEvent* event);

// The first of copy, move and link present in the action, 0 for none.
int32_t firstDropAction(int32_t action);

class WindowingDragDropDelegate : public IDragDropDelegate {
 public:
  std::shared_ptr<DragPayload> internalPayloadOfType(const DropData* drag, const int32_t* payloadType) override;
  bool readInto(const DropData* drag, ClipBoardFormat& format) override;
  bool hasInternalPayloadOfType(const DropData* drag, const int32_t* payloadType) override;
  bool offersMimeType(const DropData* drag, const QString& mimeType) override;
  std::optional<std::vector<std::u16string>> fileList(const DropData* drag) override;
  std::optional<std::string> text(const DropData* drag) override;
  std::shared_ptr<DragPayload> internalPayload(const DropData* drag) override;
  bool hasText(const DropData* drag) override;
  bool hasUrls(const DropData* drag) override;
  // A format name seen before answers its number; a new name gets the next
  // number of the process-wide counter, which starts at the application's
  // four-character code. Numbers are never reused.
  int32_t formatNumber(const std::string& formatName) override;
  void startTextDrag(const std::string& text, int allowedActions, std::shared_ptr<Picture> dragImage,
                     std::function<void()> finished) override;
  // The tag should be windowDragTag of the window the drag starts from.
  void startInternalDrag(std::shared_ptr<DragPayload> payload, int allowedActions, uint64_t tag,
                         std::shared_ptr<Picture> dragImage, std::function<void()> finished) override;
  void startInternalDragFrom(const void* unused, std::shared_ptr<DragPayload> payload, int allowedActions, uint64_t tag,
                             std::shared_ptr<Picture> dragImage, std::function<void()> finished) override;
};

}  // namespace VL::UIA
