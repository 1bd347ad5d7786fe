#pragma once

// Decoding of MIDI messages packed in a 32-bit word (status in bits 16 to
// 23, first data byte in bits 8 to 15, second in bits 0 to 7).

#include <cstdint>

namespace VL::ORA::COMP {

struct MidiMessageInfo {
  enum Kind : uint32_t {
    kNoteOn = 0,
    kNoteOff = 1,
    kControlChange = 2,
    kPolyPressure = 3,
    kProgramChange = 4,
    kListSelection = 5,  // control change 32 (bank select): selects a list entry
    kChannelPressure = 6,
    kPitchBend = 7,
    kOther = 8,
  };
  uint32_t kind = kOther;
  int32_t note = 0;
  float frequency = 0.0f;
  float velocity = 0.0f;
  float value = 0.0f;
  int32_t controller = 0;
  int32_t channel = 0;
  // Program number (kind 4), controller value (kind 5).
  int32_t number = 0;
};

MidiMessageInfo decodeMidiBytes(uint8_t status, uint8_t data1, uint8_t data2);
MidiMessageInfo decodeMidiMessage(uint32_t word);

// The classifier's answer: the class and the number it carries (note,
// controller, program or list index; -1 for classes without a number).
struct MidiClass {
  uint32_t kind = MidiMessageInfo::kOther;
  int32_t number = -1;
};
MidiClass classifyMidiMessage(uint32_t word);

inline uint32_t packMidiWord(uint8_t status, uint8_t data1, uint8_t data2) {
  return (uint32_t(status) << 16) | (uint32_t(data1) << 8) | uint32_t(data2);
}

float midiNoteToFrequency(float note);

}  // namespace VL::ORA::COMP
