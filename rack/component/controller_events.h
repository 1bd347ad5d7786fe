#pragma once

// The events that drive the rack's controllers: host MIDI messages, host
// automation values, controls of the foot controller and the logical events
// of the event database. Small value objects built on the stack of the
// audio thread (the foot controller's events on its own threads).
//
// Event code: a u32 whose bytes, from the least significant, are the source
// (1 MIDI, 4 host automation, 20 computer keyboard, 22 and 24 the first two
// foot-controller generations, 25 the current foot controller, 23 logical
// events), the kind (MIDI: 0 note, 2 control change, 7 pitch bend; foot
// controllers: the control index; keyboard: the key code; logical events:
// the logical kind), then for MIDI the note or controller number and the
// channel, for host automation and logical events a 16-bit number.

#include <cstdint>
#include <string>

namespace VL::ORA::AUDIO {

// Sources (byte 0 of a code).
enum EventSource : uint8_t {
  kSourceMidi = 1,
  kSourceHostAutomation = 4,
  kSourceComputerKey = 20,
  kSourceStompdeck1 = 22,
  kSourceLogical = 23,
  kSourceStompdeck2 = 24,
  kSourceStompdeck3 = 25,
};

// Logical kinds of source-23 codes (byte 1).
enum LogicalEventKind : uint8_t {
  kLogicalController = 1,
  kLogicalSwitch = 2,
  kLogicalPrevSound = 3,
  kLogicalNextSound = 4,
  kLogicalSoundJump = 5,
  kLogicalPrevBank = 6,
  kLogicalNextBank = 7,
  kLogicalBankJump = 8,
  kLogicalSnapshot = 9,
  kLogicalMidiController = 10,
};

constexpr uint32_t makeEventCode(uint8_t source, uint8_t kind, uint8_t byte2, uint8_t byte3) {
  return uint32_t(source) | (uint32_t(kind) << 8) | (uint32_t(byte2) << 16) | (uint32_t(byte3) << 24);
}
constexpr uint8_t eventSource(uint32_t code) { return uint8_t(code); }
// Byte 1 of the code.
constexpr uint8_t eventKind(uint32_t code) { return uint8_t(code >> 8); }
constexpr bool isMidiCode(uint32_t code) { return eventSource(code) == kSourceMidi; }
// The preset and bank step kinds (3 to 8), whatever the source.
constexpr bool isExtendedEventCode(uint32_t code) { return (code & 0xFFFFu) >= 0x300u && (code & 0xFFFFu) <= 0x8FFu; }

// The display name of any event code ("CC # 7", "Key 60 on", "XK Switch 3",
// "Automation #12"); empty for codes without one.
std::string controllerEventName(uint32_t code);
// The name of a logical event code (source byte ignored): "Controller
// %02d", "Switch %d", "Prev Sound" ... "Midi Controller %d", "unknown".
std::string abstractEventName(uint32_t code);
// The name of a computer-keyboard key code ("ESC", "Space", or the
// character itself).
std::string keyName(uint32_t keyCode);

class Event {
 public:
  virtual ~Event() = default;
  virtual bool isControlEvent() const { return false; }
  virtual bool isBinary() const { return false; }
  // The 32-bit event code (byte 0 source, byte 1 kind, bytes 2 and 3).
  virtual uint32_t code() const { return 0; }
  virtual int32_t sourceType() const { return 20; }
  virtual float value() const { return 0.0f; }
};

// A MIDI message from the host: status in bits 16 to 23 of the word.
class ABMidiEvent : public Event {
 public:
  ABMidiEvent() = default;
  explicit ABMidiEvent(uint32_t word) : word_(word) {}
  void assign(uint32_t word) { word_ = word; }
  uint32_t word() const { return word_; }
  uint8_t status() const { return uint8_t(word_ >> 16); }
  uint8_t data1() const { return uint8_t(word_ >> 8); }
  uint8_t data2() const { return uint8_t(word_); }
  int32_t channel() const { return status() & 0x0F; }

  bool isControlEvent() const override;
  bool isBinary() const override;
  uint32_t code() const override;
  int32_t sourceType() const override { return 1; }
  float value() const override;

 private:
  uint32_t word_ = 0;
};

// A value clamped to 0..1; NaN gives 0.
inline float clampEventValue(float value) { return value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f); }

// A host automation value for one host parameter.
class ABAutomationEvent : public Event {
 public:
  ABAutomationEvent() = default;
  ABAutomationEvent(int32_t parameter, float value) {
    setParameterNumber(parameter);
    setValue(value);
  }
  void setParameterNumber(int32_t parameter) { parameterNumber_ = uint32_t(parameter); }
  // Clamped to 0..1 (NaN gives 0).
  void setValue(float value) { value_ = clampEventValue(value); }
  uint32_t parameterNumber() const { return parameterNumber_; }

  bool isControlEvent() const override { return true; }
  uint32_t code() const override { return kSourceHostAutomation | ((parameterNumber_ & 0xFFFFu) << 16); }
  int32_t sourceType() const override { return 4; }
  float value() const override { return value_; }

 private:
  uint32_t parameterNumber_ = 0;
  float value_ = 0.0f;
};

// A control of the current foot controller: a switch, or (indices 9 to 12)
// a continuous control.
class Stompdeck3Event : public Event {
 public:
  Stompdeck3Event() = default;
  Stompdeck3Event(uint32_t controlIndex, float value) { set(controlIndex, value); }
  // Stores the index and the value clamped to 0..1.
  void set(uint32_t controlIndex, float value) {
    controlIndex_ = controlIndex;
    value_ = clampEventValue(value);
  }
  uint32_t controlIndex() const { return controlIndex_; }

  bool isControlEvent() const override { return true; }
  bool isBinary() const override { return controlIndex_ < 9 || controlIndex_ > 12; }
  uint32_t code() const override { return makeEventCode(kSourceStompdeck3, uint8_t(controlIndex_), 0, 0); }
  int32_t sourceType() const override { return kSourceStompdeck3; }
  float value() const override { return value_; }

 private:
  uint32_t controlIndex_ = 0;
  float value_ = 0.0f;
};

// A logical event of the event database (its learn event): it answers for
// the event it wraps. The database fills the fields; isControlEvent and
// value are only asked while `wrapped` is set.
class AbstractEvent : public Event {
 public:
  bool isControlEvent() const override { return wrapped != nullptr && wrapped->isControlEvent(); }
  bool isBinary() const override { return isSwitch != 0; }
  int32_t sourceType() const override { return kSourceLogical; }
  float value() const override { return wrapped != nullptr ? wrapped->value() : 0.0f; }

  uint32_t leadingWord = 0;
  const Event* wrapped = nullptr;
  uint32_t trailingWord = 0;
  // Used as a bool.
  uint32_t isSwitch = 0;
};

}  // namespace VL::ORA::AUDIO
