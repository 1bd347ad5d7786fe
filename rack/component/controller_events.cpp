#include "rack/component/controller_events.h"

#include <fmt/format.h>

#include "platform/text.h"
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

namespace {

std::string stompdeck1Name(uint8_t control) {
  if (control <= 3) return fmt::format("XK1 Switch {}", control + 1);
  return "XK1 Pedal";
}

std::string stompdeck2Name(uint8_t control) {
  if (control <= 2) return fmt::format("XK2 Switch {}", control + 1);
  switch (control) {
    case 6:
      return "XK2 KickDown";
    case 7:
      return "XK2 External Pedal 1";
    case 8:
      return "XK2 External Pedal 2";
    case 9:
      return "XK2 Pedal";
    default:
      return std::string();
  }
}

// The current foot controller numbers its switches in physical order: the
// first four controls are switches 5 to 8, the next four switches 1 to 4.
std::string stompdeck3Name(uint8_t control) {
  if (control <= 3) return fmt::format("XK Switch {}", control + 5);
  if (control <= 7) return fmt::format("XK Switch {}", control - 3);
  switch (control) {
    case 8:
      return "XK KickDown";
    case 9:
      return "XK External Pedal 1";
    case 10:
      return "XK External Pedal 2";
    case 11:
      return "XK Pedal";
    default:
      return std::string();
  }
}

std::string midiName(uint32_t code) {
  const uint32_t number = (code >> 16) & 0xFFu;
  switch (eventKind(code)) {
    case 0:
      return fmt::format("Key {} on", number);
    case 1:
      return fmt::format("Key {} off", number);
    case 2:
      return fmt::format("CC # {}", number);
    case 7:
      return "Pitch Bend";
    default:
      return std::string();
  }
}

// The display number of logical controllers and switches follows the foot
// controller's physical order: 0 to 3 are 5 to 8, 4 to 7 are 1 to 4.
uint32_t logicalDisplayNumber(uint32_t n) {
  if (n <= 3) return n + 5;
  if (n <= 7) return n - 3;
  return n + 1;
}

}  // namespace

std::string controllerEventName(uint32_t code) {
  const uint8_t kind = eventKind(code);
  switch (eventSource(code)) {
    case kSourceMidi:
      return midiName(code);
    case kSourceHostAutomation:
      return fmt::format("Automation #{}", int16_t(uint16_t(code >> 16)));
    case kSourceComputerKey:
      return "Key " + keyName(kind);
    case kSourceStompdeck1:
      return stompdeck1Name(kind);
    case kSourceStompdeck2:
      return stompdeck2Name(kind);
    case kSourceStompdeck3:
      return stompdeck3Name(kind);
    default:
      return std::string();
  }
}

std::string abstractEventName(uint32_t code) {
  const uint32_t n = code >> 16;
  switch (eventKind(code)) {
    case kLogicalController:
      return fmt::format("Controller {:02d}", logicalDisplayNumber(n));
    case kLogicalSwitch:
      return fmt::format("Switch {}", logicalDisplayNumber(n));
    case kLogicalPrevSound:
      return "Prev Sound";
    case kLogicalNextSound:
      return "Next Sound";
    case kLogicalSoundJump:
      return "Sound Jump";
    case kLogicalPrevBank:
      return "Prev Bank";
    case kLogicalNextBank:
      return "Next Bank";
    case kLogicalBankJump:
      return "Bank Jump";
    case kLogicalSnapshot:
      return "Snapshot";
    case kLogicalMidiController:
      return fmt::format("Midi Controller {}", n + 1);
    default:
      return "unknown";
  }
}

std::string keyName(uint32_t keyCode) {
  switch (keyCode) {
    case 1:
    case 126:
      return "ESC";
    case 2:
      return "BkSpace";
    case 3:
      return "Tab";
    case 4:
      return "CapsLock";
    case 5:
      return "Enter";
    case 6:
      return "Shift";
    case 7:
      return "Control";
    case 8:
      return "Insert";
    case 9:
      return "Del";
    case 10:
      return "Home";
    case 11:
      return "End";
    case 12:
      return "PgUp";
    case 13:
      return "PgDown";
    case 14:
      return "Up";
    case 15:
      return "Down";
    case 16:
      return "Left";
    case 17:
      return "Right";
    case 18:
      return "NumLock";
    case 32:
      return "Space";
    case 34:
      return "Quote";
    case 44:
      return "Comma";
    case 45:
      return "Minus";
    case 46:
      return "Period";
    case 47:
      return "Slash";
    case 59:
      return "Semicolon";
    case 61:
      return "Equals";
    case 91:
      return "Left Bracket";
    case 92:
      return "Backslash";
    case 93:
      return "Right Bracket";
    default: {
      // The one character of that code, as UTF-8 (0 and codes that are no
      // character have no name).
      std::string name;
      if (keyCode != 0 && keyCode <= 0x10FFFF && (keyCode < 0xD800 || keyCode > 0xDFFF))
        VL::GP::appendUtf8(name, char32_t(keyCode));
      return name;
    }
  }
}

}  // namespace VL::ORA::AUDIO
