#include "rack/component/midi_message.h"

#include <cmath>

namespace VL::ORA::COMP {

float midiNoteToFrequency(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

MidiMessageInfo decodeMidiBytes(uint8_t status, uint8_t data1, uint8_t data2) {
  MidiMessageInfo info;
  info.channel = status & 0x0F;
  if (status < 0x80 || status >= 0xF0) {
    info.kind = MidiMessageInfo::kOther;
    return info;
  }
  const int32_t d = data1 & 0x7F;
  const float v = float(data2 & 0x7F) * 0.007874016f;
  const float frequency = 440.0f * std::exp2(float(d - 69) * 0.083333336f);
  switch (status & 0xF0) {
    case 0x90:
      info.kind = v == 0.0f ? MidiMessageInfo::kNoteOff : MidiMessageInfo::kNoteOn;
      info.note = d;
      info.frequency = frequency;
      info.velocity = v;
      break;
    case 0x80:
      info.kind = MidiMessageInfo::kNoteOff;
      info.note = d;
      info.frequency = frequency;
      info.velocity = v;
      break;
    case 0xA0:
      info.kind = MidiMessageInfo::kPolyPressure;
      info.note = d;
      info.value = v;
      break;
    case 0xB0:
      info.kind = MidiMessageInfo::kControlChange;
      info.controller = d;
      info.value = v;
      if (d == 32) {
        info.kind = MidiMessageInfo::kListSelection;
        info.number = data2 & 0x7F;
      }
      break;
    case 0xC0:
      info.kind = MidiMessageInfo::kProgramChange;
      info.number = d;
      break;
    case 0xD0:
      info.kind = MidiMessageInfo::kChannelPressure;
      info.value = float(d) * (1.0f / 127.0f);
      break;
    case 0xE0:
      info.kind = MidiMessageInfo::kPitchBend;
      info.value = float((int32_t(data2 & 0x7F) << 7 | d) - 8192) * (1.0f / 8192.0f);
      break;
    default:
      break;
  }
  return info;
}

MidiMessageInfo decodeMidiMessage(uint32_t word) {
  return decodeMidiBytes(uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word));
}

MidiClass classifyMidiMessage(uint32_t word) {
  const MidiMessageInfo info = decodeMidiMessage(word);
  MidiClass c;
  c.kind = info.kind;
  switch (info.kind) {
    case MidiMessageInfo::kNoteOn:
    case MidiMessageInfo::kNoteOff:
    case MidiMessageInfo::kPolyPressure:
      c.number = info.note;
      break;
    case MidiMessageInfo::kControlChange:
      c.number = info.controller;
      break;
    case MidiMessageInfo::kProgramChange:
    case MidiMessageInfo::kListSelection:
      c.number = info.number;
      break;
    default:
      c.number = -1;
      break;
  }
  return c;
}

}  // namespace VL::ORA::COMP
