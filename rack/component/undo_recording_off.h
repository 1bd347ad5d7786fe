#pragma once

// UndoRecordingOff: switches an undo subscriber's recording off for its
// lifetime and back to what it was afterwards (also when an exception
// leaves the scope). The buffer then performs and drops every command the
// subscriber submits meanwhile: nothing enters the undo history.

#include "rack/component/undo.h"

namespace VL::PM {

class UndoRecordingOff {
 public:
  explicit UndoRecordingOff(UndoSubscriber& subscriber) : subscriber_(subscriber), was_(subscriber.recordsUndo) {
    subscriber_.recordsUndo = false;
  }
  ~UndoRecordingOff() { subscriber_.recordsUndo = was_; }
  UndoRecordingOff(const UndoRecordingOff&) = delete;
  UndoRecordingOff& operator=(const UndoRecordingOff&) = delete;

 private:
  UndoSubscriber& subscriber_;
  bool was_;
};

}  // namespace VL::PM
