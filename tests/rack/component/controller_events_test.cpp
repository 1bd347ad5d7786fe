// MIDI messages and the controller events that carry them.

#include <gtest/gtest.h>

#include <cstdint>

#include "rack/component/controller_events.h"
#include "rack/component/midi_message.h"

using VL::ORA::COMP::decodeMidiBytes;
using VL::ORA::COMP::MidiMessageInfo;

TEST(MidiMessage, DecodesAndClassifiesMessages) {
  struct Case {
    uint8_t status, d1, d2;
    uint32_t kind;
    int32_t number;
  };
  const Case cases[] = {
      {0x90, 60, 100, MidiMessageInfo::kNoteOn, 60},     {0x90, 60, 0, MidiMessageInfo::kNoteOff, 60},
      {0x83, 61, 5, MidiMessageInfo::kNoteOff, 61},      {0xB0, 7, 127, MidiMessageInfo::kControlChange, 7},
      {0xB0, 32, 5, MidiMessageInfo::kListSelection, 5}, {0xC2, 12, 0, MidiMessageInfo::kProgramChange, 12},
      {0xE0, 0, 64, MidiMessageInfo::kPitchBend, -1},    {0xF8, 0, 0, MidiMessageInfo::kOther, -1},
      {0x45, 0, 0, MidiMessageInfo::kOther, -1},
  };
  for (const Case& c : cases) {
    const VL::ORA::COMP::MidiClass k =
        VL::ORA::COMP::classifyMidiMessage(VL::ORA::COMP::packMidiWord(c.status, c.d1, c.d2));
    EXPECT_EQ(k.kind, c.kind) << int(c.status) << "/" << int(c.d1);
    EXPECT_EQ(k.number, c.number) << int(c.status) << "/" << int(c.d1);
  }
  EXPECT_NEAR(decodeMidiBytes(0x90, 60, 0).frequency, 261.6256f, 1e-3f);
  EXPECT_FLOAT_EQ(decodeMidiBytes(0xB0, 7, 127).value, 1.0f);
  EXPECT_FLOAT_EQ(decodeMidiBytes(0xE0, 0, 64).value, 0.0f);
  EXPECT_FLOAT_EQ(decodeMidiBytes(0xE0, 127, 127).value, 8191.0f / 8192.0f);
  EXPECT_FLOAT_EQ(decodeMidiBytes(0xE0, 0, 0).value, -1.0f);
  EXPECT_EQ(decodeMidiBytes(0xF8, 1, 2).channel, 8);
}

// ---------------------------------------------------------------------------
// Controller events

TEST(ControllerEvents, CodesValuesAndKindsOfEveryEventClass) {
  using VL::ORA::AUDIO::ABAutomationEvent;
  using VL::ORA::AUDIO::ABMidiEvent;
  using VL::ORA::AUDIO::Event;
  using VL::ORA::AUDIO::makeEventCode;
  using VL::ORA::AUDIO::Stompdeck3Event;
  using VL::ORA::COMP::packMidiWord;
  const ABMidiEvent noteOn(packMidiWord(0x92, 60, 100));
  const ABMidiEvent noteOffByVelocity(packMidiWord(0x92, 60, 0));
  const ABMidiEvent controlChange(packMidiWord(0xB3, 7, 127));
  const ABMidiEvent bendLow(packMidiWord(0xE0, 0, 0));
  const ABMidiEvent bendCentre(packMidiWord(0xE0, 0, 64));
  const ABMidiEvent program(packMidiWord(0xC1, 12, 0));
  const ABMidiEvent channelPressure(packMidiWord(0xD1, 90, 0));
  const ABMidiEvent polyPressure(packMidiWord(0xA1, 60, 90));
  const ABMidiEvent bankSelect(packMidiWord(0xB1, 32, 5));
  const ABAutomationEvent automation(300, 1.5f);
  const ABAutomationEvent automationLow(1, -0.2f);
  const Stompdeck3Event pedal(9, 1.5f);
  const Stompdeck3Event footSwitch(0, -0.2f);
  struct Case {
    const char* what;
    const Event& event;
    uint32_t code;
    float value;
    bool control;
    bool binary;
    int32_t source;
  };
  const Case cases[] = {
      {"note on", noteOn, makeEventCode(1, 0, 60, 2), 1.0f, true, true, 1},
      {"note on with velocity 0 is a note off", noteOffByVelocity, makeEventCode(1, 0, 60, 2), 0.0f, true, true, 1},
      {"control change", controlChange, makeEventCode(1, 2, 7, 3), 1.0f, true, false, 1},
      {"pitch bend at the bottom", bendLow, makeEventCode(1, 7, 0, 0), 0.0f, true, false, 1},
      {"pitch bend at the centre", bendCentre, makeEventCode(1, 7, 0, 0), 0.5f, true, false, 1},
      {"program change", program, makeEventCode(1, 0, 0, 1), 0.0f, false, false, 1},
      {"channel pressure", channelPressure, makeEventCode(1, 0, 0, 1), 0.0f, false, false, 1},
      {"poly pressure", polyPressure, makeEventCode(1, 0, 0, 1), 0.0f, false, false, 1},
      {"bank select", bankSelect, makeEventCode(1, 0, 0, 1), 0.0f, false, false, 1},
      {"automation", automation, makeEventCode(4, 0, 44, 1), 1.0f, true, false, 4},
      {"automation below 0", automationLow, makeEventCode(4, 0, 1, 0), 0.0f, true, false, 4},
      {"foot-controller pedal", pedal, makeEventCode(25, 9, 0, 0), 1.0f, true, false, 25},
      {"foot-controller switch", footSwitch, makeEventCode(25, 0, 0, 0), 0.0f, true, true, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.event.code(), c.code) << c.what;
    EXPECT_FLOAT_EQ(c.event.value(), c.value) << c.what;
    EXPECT_EQ(c.event.isControlEvent(), c.control) << c.what;
    EXPECT_EQ(c.event.isBinary(), c.binary) << c.what;
    EXPECT_EQ(c.event.sourceType(), c.source) << c.what;
  }
  EXPECT_TRUE(Stompdeck3Event(13, 0.5f).isBinary()) << "only controls 9 to 12 are continuous";

  // The event database's learn event answers for the event it wraps.
  VL::ORA::AUDIO::AbstractEvent learn;
  learn.wrapped = &controlChange;
  learn.isSwitch = 1;
  EXPECT_TRUE(learn.isControlEvent());
  EXPECT_TRUE(learn.isBinary());
  EXPECT_FLOAT_EQ(learn.value(), 1.0f);
  EXPECT_EQ(learn.sourceType(), 23);
  EXPECT_EQ(learn.code(), 0u);
  learn.wrapped = &program;
  EXPECT_FALSE(learn.isControlEvent());
}

TEST(ControllerEvents, NamesOfCodesLogicalEventsAndKeys) {
  using VL::ORA::AUDIO::makeEventCode;
  struct Case {
    uint32_t code;
    const char* name;
  };
  const Case events[] = {
      {makeEventCode(1, 0, 60, 0), "Key 60 on"},
      {makeEventCode(1, 1, 60, 5), "Key 60 off"},
      {makeEventCode(1, 2, 7, 3), "CC # 7"},
      {makeEventCode(1, 7, 0, 0), "Pitch Bend"},
      {makeEventCode(1, 5, 32, 0), ""},
      {makeEventCode(4, 0, 44, 1), "Automation #300"},
      {makeEventCode(4, 0, 0xFF, 0xFF), "Automation #-1"},
      {makeEventCode(20, 32, 0, 0), "Key Space"},
      {makeEventCode(20, 65, 0, 0), "Key A"},
      {makeEventCode(22, 3, 0, 0), "XK1 Switch 4"},
      {makeEventCode(22, 4, 0, 0), "XK1 Pedal"},
      {makeEventCode(24, 2, 0, 0), "XK2 Switch 3"},
      {makeEventCode(24, 4, 0, 0), ""},
      {makeEventCode(24, 6, 0, 0), "XK2 KickDown"},
      {makeEventCode(24, 8, 0, 0), "XK2 External Pedal 2"},
      {makeEventCode(24, 9, 0, 0), "XK2 Pedal"},
      {makeEventCode(24, 10, 0, 0), ""},
      {makeEventCode(25, 0, 0, 0), "XK Switch 5"},
      {makeEventCode(25, 3, 0, 0), "XK Switch 8"},
      {makeEventCode(25, 4, 0, 0), "XK Switch 1"},
      {makeEventCode(25, 7, 0, 0), "XK Switch 4"},
      {makeEventCode(25, 8, 0, 0), "XK KickDown"},
      {makeEventCode(25, 11, 0, 0), "XK Pedal"},
      {makeEventCode(25, 12, 0, 0), ""},
      {makeEventCode(23, 1, 0, 0), ""},
  };
  for (const Case& c : events) EXPECT_EQ(VL::ORA::AUDIO::controllerEventName(c.code), c.name) << std::hex << c.code;

  const Case logical[] = {
      {makeEventCode(23, 2, 4, 0), "Switch 1"},      {makeEventCode(23, 2, 0, 0), "Switch 5"},
      {makeEventCode(23, 1, 9, 0), "Controller 10"}, {makeEventCode(23, 1, 3, 0), "Controller 08"},
      {makeEventCode(0, 3, 0, 0), "Prev Sound"},     {makeEventCode(23, 8, 0, 0), "Bank Jump"},
      {makeEventCode(23, 9, 0, 0), "Snapshot"},      {makeEventCode(23, 10, 0, 1), "Midi Controller 257"},
      {makeEventCode(23, 11, 0, 0), "unknown"},
  };
  for (const Case& c : logical) EXPECT_EQ(VL::ORA::AUDIO::abstractEventName(c.code), c.name) << std::hex << c.code;

  EXPECT_EQ(VL::ORA::AUDIO::keyName(126), "ESC");
  EXPECT_EQ(VL::ORA::AUDIO::keyName(1), "ESC");
  EXPECT_EQ(VL::ORA::AUDIO::keyName(93), "Right Bracket");
  EXPECT_EQ(VL::ORA::AUDIO::keyName(65), "A");
  EXPECT_EQ(VL::ORA::AUDIO::keyName(0xE9), "\xC3\xA9") << "a character beyond ASCII comes as UTF-8";

  EXPECT_EQ(VL::ORA::AUDIO::eventKind(makeEventCode(1, 7, 3, 2)), 7);
  EXPECT_TRUE(VL::ORA::AUDIO::isMidiCode(makeEventCode(1, 2, 7, 0)));
  EXPECT_FALSE(VL::ORA::AUDIO::isMidiCode(makeEventCode(4, 2, 7, 0)));
  for (uint8_t kind = 0; kind < 12; ++kind)
    EXPECT_EQ(VL::ORA::AUDIO::isExtendedEventCode(makeEventCode(99, kind, 1, 1)), kind >= 3 && kind <= 8) << int(kind);
}
