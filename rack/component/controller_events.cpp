#include "rack/component/controller_events.h"

#include "rack/component/midi_message.h"

namespace VL::ORA::AUDIO {

using VL::ORA::COMP::MidiMessageInfo;

bool ABMidiEvent::isControlEvent() const {
  const uint32_t k = VL::ORA::COMP::decodeMidiMessage(word_).kind;
  return k == MidiMessageInfo::kNoteOn || k == MidiMessageInfo::kNoteOff || k == MidiMessageInfo::kControlChange ||
         k == MidiMessageInfo::kPitchBend;
}

bool ABMidiEvent::isBinary() const {
  const uint32_t k = VL::ORA::COMP::decodeMidiMessage(word_).kind;
  return k == MidiMessageInfo::kNoteOn || k == MidiMessageInfo::kNoteOff;
}

uint32_t ABMidiEvent::code() const {
  const MidiMessageInfo info = VL::ORA::COMP::decodeMidiMessage(word_);
  uint32_t kind = 0, number = 0;
  switch (info.kind) {
    case MidiMessageInfo::kNoteOn:
    case MidiMessageInfo::kNoteOff:
      number = uint32_t(info.note);
      break;
    case MidiMessageInfo::kControlChange:
      kind = 2;
      number = uint32_t(info.controller);
      break;
    case MidiMessageInfo::kPitchBend:
      kind = 7;
      break;
    default:
      break;
  }
  return 1u | (kind << 8) | ((number & 0xFF) << 16) | (uint32_t(info.channel & 0xFF) << 24);
}

float ABMidiEvent::value() const {
  const MidiMessageInfo info = VL::ORA::COMP::decodeMidiMessage(word_);
  switch (info.kind) {
    case MidiMessageInfo::kNoteOn:
      return 1.0f;
    case MidiMessageInfo::kControlChange:
      return info.value;
    case MidiMessageInfo::kPitchBend:
      return (info.value + 1.0f) * 0.5f;
    default:
      return 0.0f;
  }
}

}  // namespace VL::ORA::AUDIO
