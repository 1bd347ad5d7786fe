#pragma once

// The rack document's side of parameter changes: the host-automation layer
// marks the document modified and tells the host about the new value of an
// automated parameter, and reports the begin and end of user gestures. The
// real-time control database offers one; a parameter finds it when it is
// attached to the document (null while there is none).
//
// Threads: parameterChanged runs on the thread that changed the value, the
// audio thread included (host automation, MIDI, foot controllers), so an
// implementation never allocates, blocks or waits there. A gesture begins
// on the thread that moves the parameter (a controller's first move may be
// on the audio thread: the host layer queues what cannot reach the host
// from there); the controllers end their gestures from the user-interface
// tick.

namespace VL::ORA::COMP {
class ParameterBase;
}

namespace VL::ORA::DB {

class ParameterChangeNotifier {
 public:
  virtual void parameterChanged(VL::ORA::COMP::ParameterBase& parameter) = 0;
  // True when the host was told that the gesture begins.
  virtual bool beginGesture(VL::ORA::COMP::ParameterBase& parameter) = 0;
  virtual void endGesture(VL::ORA::COMP::ParameterBase& parameter) = 0;

 protected:
  ~ParameterChangeNotifier() = default;
};

}  // namespace VL::ORA::DB
