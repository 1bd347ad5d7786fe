// The product's plug-in made by its own entry code in this process and driven
// through our VST 2 test host, as a host drives it: MIDI controllers that
// reach the rack through the plug-in's event input, what they modulate and
// how the host hears of their moves. Being in the process lets a test set up
// what the editor would (a logical event, a controller binding) on the
// instrument's rack.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/controller_events.h"
#include "rack/component/parameter.h"
#include "rack/database/database.h"
#include "rack/database/event_database.h"
#include "rack/database/modulation_database.h"
#include "rack/database/rack.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "support/linked_plugin.h"
#include "tools/vst-host/vst_host.h"

namespace {

using namespace VL::VST2;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::DB::Rack;

constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

// A quiet sine on both main inputs (the side-chain silent).
std::vector<std::vector<float>> sine(double seconds) {
  std::vector<std::vector<float>> s(4, std::vector<float>(size_t(kRate * seconds), 0.0f));
  for (size_t i = 0; i < s[0].size(); ++i)
    s[0][i] = s[1][i] = float(0.05 * std::sin(2 * kPi * 440.0 * double(i) / kRate));
  return s;
}

// The RMS of the last half.
double level(const std::vector<float>& x) {
  double sum = 0.0;
  for (size_t i = x.size() / 2; i < x.size(); ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(x.size() - x.size() / 2));
}

uint32_t controlChange(uint8_t number, uint8_t value) { return (0xB0u << 16) | (uint32_t(number) << 8) | value; }

class MidiControllersTest : public ampora_test::LinkedPlugInTest {
 protected:
  // The plug-in, opened at 48 kHz in blocks of 256 and resumed, its rack
  // passing the main input ungated.
  vsthost::Instance& open() {
    plugIn_ = &LinkedPlugInTest::open(kRate, 256, 0.1);
    instrument_ = &ampora_test::instrumentOf(*plugIn_);
    EXPECT_NE(instrument_->database(), nullptr);
    return *plugIn_;
  }

  VL::ORA::DB::Database& database() { return *instrument_->database(); }
  Rack& rack() { return database().soundDatabase()->rack(); }
  VL::ORA::DB::AbstractEventDatabase& events() {
    return database().realTimeControlDatabase()->remoteControl().events();
  }
  ParameterBase& presetVolume() { return *rack().fixedComponent(Rack::kPresetVolume)->audio()->findParameter("PV"); }

  // One MIDI message through the plug-in's event input, then one block.
  void sendMidi(uint32_t word) {
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = int32_t(sizeof midi);
    midi.midiData[0] = char(word >> 16);
    midi.midiData[1] = char(word >> 8);
    midi.midiData[2] = char(word);
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&midi);
    plugIn_->dispatch(effProcessEvents, 0, 0, &list);
    plugIn_->processPlanar(sine(256.0 / kRate));
  }

  vsthost::Instance* plugIn_ = nullptr;
  VL::ORA::AUDIO::AmporaInstrument* instrument_ = nullptr;
};

}  // namespace

// Control change 40 stands for a logical controller event, which modulates
// the preset volume by half its value: 64 gives the offset 64/127 x 0.5 and
// the output rises by that much of the volume's 40 dB range.
TEST_F(MidiControllersTest, ControlChange40ThroughALogicalEventModulatesItsTargetByTheAmount) {
  vsthost::Instance& plugIn = open();
  using VL::ORA::AUDIO::makeEventCode;
  const int32_t logical =
      int32_t(makeEventCode(VL::ORA::AUDIO::kSourceLogical, VL::ORA::AUDIO::kLogicalController, 0, 0));
  const int32_t cc40 = int32_t(VL::ORA::AUDIO::ABMidiEvent(controlChange(40, 0)).code());
  ASSERT_TRUE(events().addPotentialAbstraction(VL::ORA::DB::AbstractEventDatabase::kPotentialFirst, logical, cc40));
  ASSERT_TRUE(events().addRealAbstraction(cc40, logical));
  VL::ORA::DB::RealEvent* event = events().realEvent(logical);
  ASSERT_NE(event, nullptr);
  constexpr float kAmount = 0.5f;
  ASSERT_TRUE(database().realTimeControlDatabase()->modulation().setConnection(*event, presetVolume(), 0, kAmount));

  const double before = level(plugIn.processPlanar(sine(0.3))[0]);
  sendMidi(controlChange(40, 64));
  const double after = level(plugIn.processPlanar(sine(0.3))[0]);
  const float offset = 64.0f / 127.0f * kAmount;
  EXPECT_NEAR(presetVolume().modulationOffset(), offset, 1e-6f);
  ASSERT_GT(before, 0.01);
  EXPECT_NEAR(20.0 * std::log10(after / before), 40.0 * offset, 0.3);
}

// A controller moving a host-automated parameter opens a host gesture; the
// host hears it end 200 ms after the last move, whatever the rate of the
// host's idle calls.
TEST_F(MidiControllersTest, AControllersHostGestureEndsTwoHundredMillisecondsAfterItsLastMove) {
  vsthost::Instance& plugIn = open();
  const int32_t cc7 = int32_t(VL::ORA::AUDIO::ABMidiEvent(controlChange(7, 0)).code());
  ASSERT_TRUE(events().addMidiControl(cc7, &presetVolume(), 8));
  ASSERT_GE(presetVolume().automationIndex(), 0);
  for (int i = 0; i < 10; ++i) {
    plugIn.dispatch(effIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  plugIn.clearCalls();
  sendMidi(controlChange(7, 64));
  const auto moved = std::chrono::steady_clock::now();
  auto ended = moved;
  while (plugIn.callCount(audioMasterEndEdit) == 0 && ended - moved < std::chrono::seconds(2)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    plugIn.dispatch(effIdle);
    ended = std::chrono::steady_clock::now();
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(ended - moved).count();
  EXPECT_EQ(plugIn.callCount(audioMasterBeginEdit), 1u);
  EXPECT_EQ(plugIn.callCount(audioMasterEndEdit), 1u);
  EXPECT_GE(elapsed, 100);
  EXPECT_LT(elapsed, 340) << "ten 20 ms ticks, not ten of the host's idle calls";
}
