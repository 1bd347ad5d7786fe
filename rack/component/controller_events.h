#pragma once

// The events that drive the rack's controllers: host MIDI messages and host
// automation values. Small value objects built on the stack of the audio
// thread.

#include <cstdint>

namespace VL::ORA::AUDIO {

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
  void setValue(float value) { value_ = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f); }
  uint32_t parameterNumber() const { return parameterNumber_; }

  bool isControlEvent() const override { return true; }
  uint32_t code() const override { return 4u | ((parameterNumber_ & 0xFFFFu) << 16); }
  int32_t sourceType() const override { return 4; }
  float value() const override { return value_; }

 private:
  uint32_t parameterNumber_ = 0;
  float value_ = 0.0f;
};

}  // namespace VL::ORA::AUDIO
