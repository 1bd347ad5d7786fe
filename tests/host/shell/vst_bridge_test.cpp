// The VST bridge's state handling through the dispatcher: programs,
// parameter texts, chunks, sample rate and block size, suspend and resume,
// latency, the instrument's notifications back to the host, MIDI and
// vendor records sent to the host, the host's transport and close.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vst_bridge_fixture.h"

using namespace bridge_test;
using VL::AB::TransportInfo;

namespace {

class VstBridgeTest : public testing::Test {
 protected:
  FakeHost host;
  Bridge bridge;
};

TEST_F(VstBridgeTest, ProgramsReachTheInstrument) {
  bridge.dispatch(effSetProgram, 0, 17);
  EXPECT_EQ(bridge.instrument->program, 17);
  EXPECT_EQ(bridge.dispatch(effGetProgram), 17);
  // Out of range: ignored.
  bridge.dispatch(effSetProgram, 0, 128);
  bridge.dispatch(effSetProgram, 0, -1);
  EXPECT_EQ(bridge.instrument->program, 17);

  // A name the host did not terminate is read up to the buffer's size.
  char name[kVstMaxProgNameLen];
  std::memset(name, 'n', sizeof name);
  bridge.dispatch(effSetProgramName, 0, 0, name);
  EXPECT_EQ(bridge.instrument->currentProgramName, std::string(24, 'n'));
  EXPECT_EQ(bridge.text(effGetProgramName), std::string(23, 'n'));

  // A program change of the instrument is shown by the host.
  bridge.instrument->program = 42;
  bridge.plugIn->programChanged();
  EXPECT_EQ(host.count(audioMasterUpdateDisplay), 1u);
}

TEST_F(VstBridgeTest, ParameterTextsAndConversion) {
  bridge.setParameter(4, 0.5f);
  EXPECT_FLOAT_EQ(bridge.effect->getParameter(bridge.effect, 4), 0.5f);
  EXPECT_EQ(bridge.text(effGetParamDisplay, 4), "50 %");
  EXPECT_EQ(bridge.text(effGetParamName, 4), "Param 4");
  EXPECT_EQ(bridge.text(effGetParamLabel, 1), "dB");

  char number[] = "0.25";
  EXPECT_EQ(bridge.dispatch(effString2Parameter, 6, 0, number), 1);
  EXPECT_FLOAT_EQ(bridge.instrument->values[6], 0.25f);
  char word[] = "loud";
  EXPECT_EQ(bridge.dispatch(effString2Parameter, 6, 0, word), 0);
  EXPECT_EQ(bridge.dispatch(effString2Parameter, 6, 0, nullptr), 0);
  EXPECT_EQ(bridge.dispatch(effString2Parameter, 512, 0, number), 0);
  EXPECT_FLOAT_EQ(bridge.instrument->values[6], 0.25f);

  // Values the host should never send are kept inside 0..1 or dropped.
  bridge.setParameter(4, 3.0f);
  EXPECT_FLOAT_EQ(bridge.instrument->values[4], 1.0f);
  bridge.setParameter(4, std::nanf(""));
  EXPECT_FLOAT_EQ(bridge.instrument->values[4], 1.0f);
  bridge.setParameter(-1, 0.5f);
  bridge.setParameter(512, 0.5f);
  EXPECT_EQ(bridge.instrument->direct.size(), 3u);
}

TEST_F(VstBridgeTest, ChunksRoundTripAndFailCleanly) {
  // Preset flag and bytes.
  void* data = nullptr;
  ASSERT_EQ(bridge.dispatch(effGetChunk, 1, 0, &data), 4);
  EXPECT_TRUE(bridge.instrument->lastPresetFlag);
  EXPECT_EQ(std::memcmp(data, "S123", 4), 0);

  // A chunk far larger than the buffer's first block comes back whole.
  std::vector<uint8_t> big(600000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
  big[0] = 'S';
  bridge.instrument->state = big;
  ASSERT_EQ(bridge.dispatch(effGetChunk, 0, 0, &data), intptr_t(big.size()));
  EXPECT_FALSE(bridge.instrument->lastPresetFlag);
  EXPECT_EQ(std::memcmp(data, big.data(), big.size()), 0);

  // The host hands back the very buffer it got: read in place, untouched.
  bridge.instrument->state = {'x'};
  EXPECT_EQ(bridge.dispatch(effSetChunk, 0, intptr_t(big.size()), data), intptr_t(big.size()));
  EXPECT_EQ(bridge.instrument->state, big);

  // Refusals: no data, no size, a size beyond 32 bits, the instrument
  // saying no. The state stays.
  const std::vector<uint8_t> before = bridge.instrument->state;
  std::vector<uint8_t> garbage{'G', 'A', 'R'};
  EXPECT_EQ(bridge.dispatch(effSetChunk, 0, 3, nullptr), 0);
  EXPECT_EQ(bridge.dispatch(effSetChunk, 0, 0, garbage.data()), 0);
  EXPECT_EQ(bridge.dispatch(effSetChunk, 0, -5, garbage.data()), 0);
  EXPECT_EQ(bridge.dispatch(effSetChunk, 0, intptr_t(1) << 40, garbage.data()), 0);
  EXPECT_EQ(bridge.dispatch(effSetChunk, 0, 3, garbage.data()), 0);
  EXPECT_EQ(bridge.instrument->state, before);

  // An instrument that cannot write its state gives the host nothing.
  bridge.instrument->chunkOk = false;
  data = &bridge;
  EXPECT_EQ(bridge.dispatch(effGetChunk, 0, 0, &data), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(bridge.dispatch(effGetChunk, 0, 0, nullptr), 0);
}

TEST_F(VstBridgeTest, BlockSizeAnnouncesTheLargestBlockOnly) {
  bridge.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  bridge.dispatch(effSetBlockSize, 0, 1024);
  EXPECT_EQ(bridge.plugIn->getBlockSize(), 1024);
  bridge.dispatch(effSetBlockSize, 0, -4);
  bridge.dispatch(effSetBlockSize, 0, 0);
  EXPECT_EQ(bridge.plugIn->getBlockSize(), 1024);
  bridge.dispatch(effSetBlockSize, 0, 2048);
  bridge.dispatch(effMainsChanged, 0, 1);
  // The converted blocks are sized for the announced block: a resampled
  // block of that size runs.
  ASSERT_TRUE(bridge.plugIn->isResampling());
  HostBuffers b(2048);
  bridge.process(b);
  EXPECT_EQ(bridge.plugIn->refusedBlocks(), 0u);
  EXPECT_EQ(bridge.instrument->blocks, 1);
}

TEST_F(VstBridgeTest, SuspendAndResume) {
  EXPECT_FALSE(bridge.plugIn->processingStarted());
  EXPECT_FALSE(bridge.plugIn->isProcessing());
  bridge.instrument->latencyFrames = 100;
  bridge.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  bridge.dispatch(effSetBlockSize, 0, 256);
  bridge.dispatch(effMainsChanged, 0, 1);
  EXPECT_TRUE(bridge.plugIn->processingStarted());
  EXPECT_TRUE(bridge.plugIn->isProcessing());
  EXPECT_EQ(host.count(audioMasterWantMidi), 1u);
  EXPECT_EQ(bridge.instrument->componentResumes, 0);
  // 100 frames at the internal 88.2 kHz are 50 at the host's 44.1 kHz; the
  // converters' delay comes on top.
  EXPECT_EQ(bridge.instrument->rateGiven, 88200u);
  const int32_t converters =
      bridge.plugIn->inputConverter().latencySamples() + (bridge.plugIn->outputConverter().latencySamples() + 1) / 2;
  EXPECT_GT(converters, 0);
  EXPECT_EQ(bridge.effect->initialDelay, 50 + converters);

  bridge.dispatch(effMainsChanged, 0, 0);
  EXPECT_FALSE(bridge.plugIn->processingStarted());
  EXPECT_EQ(bridge.instrument->stopNotes, 1);
  EXPECT_EQ(bridge.instrument->componentSuspends, 1);
  EXPECT_TRUE(bridge.instrument->componentsSuspended);
  // A second suspend does not suspend the components again.
  bridge.dispatch(effMainsChanged, 0, 0);
  EXPECT_EQ(bridge.instrument->componentSuspends, 1);
  // After suspend a parameter change reaches the instrument at once.
  bridge.setParameter(11, 0.75f);
  EXPECT_FLOAT_EQ(bridge.instrument->values[11], 0.75f);
  bridge.dispatch(effMainsChanged, 0, 1);
  EXPECT_EQ(bridge.instrument->componentResumes, 1);
  EXPECT_FALSE(bridge.instrument->componentsSuspended);

  // The instrument's latency changes: reported and announced.
  bridge.instrument->latencyFrames = 300;
  bridge.plugIn->latencyChanged();
  EXPECT_EQ(bridge.effect->initialDelay, 150 + converters);
  EXPECT_EQ(host.count(audioMasterIOChanged), 1u);

  // A rate the interface cannot use leaves it not processing.
  bridge.dispatch(effSetSampleRate, 0, 0, nullptr, std::nanf(""));
  EXPECT_FALSE(bridge.plugIn->isProcessing());
  bridge.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
  EXPECT_TRUE(bridge.plugIn->isProcessing());
  EXPECT_EQ(bridge.effect->initialDelay, 300);
}

TEST_F(VstBridgeTest, EditNotificationsReachTheHostInOrder) {
  bridge.start();
  // Mode 1 (the editor's thread) goes to the host at once.
  bridge.plugIn->beginEdit(3, 1);
  bridge.plugIn->automate(3, 0.5f, 1);
  bridge.plugIn->endEdit(3, 1);
  const auto direct = host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit});
  ASSERT_EQ(direct.size(), 3u);
  EXPECT_EQ(direct[1].index, 3);
  EXPECT_FLOAT_EQ(direct[1].opt, 0.5f);
  host.clearCalls();

  // Other modes are queued and delivered, in their order, on the next
  // dispatcher call made off the audio thread: from another thread (mode 0),
  // from the audio thread (mode 2) and from the rack's event thread (mode 3).
  std::thread other([&] {
    bridge.plugIn->beginEdit(7, 0);
    bridge.plugIn->automate(7, 0.125f, 0);
  });
  other.join();
  int blocks = 0;
  bridge.instrument->onProcess = [&] {
    if (blocks++ == 0) bridge.plugIn->automate(7, 0.25f, 2);
  };
  HostBuffers buffers(64);
  bridge.process(buffers);
  bridge.plugIn->endEdit(7, 3);
  // Nothing is sent from the audio thread itself.
  bridge.dispatch(effProcessEvents, 0, 0, nullptr);
  EXPECT_EQ(host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}).size(), 0u);

  std::thread ui([&] { bridge.dispatch(effEditIdle); });
  ui.join();
  const auto queued = host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit});
  ASSERT_EQ(queued.size(), 4u);
  EXPECT_EQ(queued[0].opcode, audioMasterBeginEdit);
  EXPECT_EQ(queued[1].opcode, audioMasterAutomate);
  EXPECT_FLOAT_EQ(queued[1].opt, 0.125f);
  EXPECT_EQ(queued[2].opcode, audioMasterAutomate);
  EXPECT_FLOAT_EQ(queued[2].opt, 0.25f);
  EXPECT_EQ(queued[3].opcode, audioMasterEndEdit);
  for (const HostCall& c : queued) EXPECT_EQ(c.index, 7);
}

TEST_F(VstBridgeTest, NotificationPoolStaysBounded) {
  bridge.start();
  const size_t before = bridge.plugIn->notificationQueue().pool.capacity();
  size_t delivered = 0;
  for (int round = 0; round < 200; ++round) {
    std::thread editor([&] {
      for (int k = 0; k < 30; ++k) {
        bridge.plugIn->beginEdit(k, 0);
        bridge.plugIn->automate(k, 0.5f, 0);
        bridge.plugIn->endEdit(k, 0);
      }
    });
    editor.join();
    std::thread ui([&] { bridge.dispatch(effIdle); });
    ui.join();
    delivered = host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}).size();
    ASSERT_EQ(delivered, size_t(round + 1) * 90u);
  }
  EXPECT_EQ(bridge.plugIn->notificationQueue().pool.capacity(), before);
  EXPECT_EQ(bridge.plugIn->droppedEvents(), 0u);
}

TEST_F(VstBridgeTest, CloseDiscardsQueuedNotificationsAndDeletesThePlugIn) {
  bridge.start();
  bridge.plugIn->beginEdit(1, 0);
  const int32_t live = VL::AB::IInstrument::instanceCount();
  bridge.close();
  EXPECT_EQ(VL::AB::IInstrument::instanceCount(), live - 1);
  EXPECT_EQ(host.count(audioMasterBeginEdit), 0u);
}

TEST_F(VstBridgeTest, MidiToTheHostLandsInTheBlockInProgress) {
  // No block size was announced: the position is kept, limited to the
  // frames of the host block the MIDI is sent in.
  const struct {
    uint32_t word;
    int32_t position;
    char bytes[3];
    int32_t delta;
  } cases[] = {
      {0x20904CFFu, 5, {char(0x90), 0x4C, 0x7F}, 5},   // note on: three bytes, data masked
      {0x20C00512u, 1000, {char(0xC0), 0x05, 0}, 95},  // program change: two bytes; position limited
      {0x10F80000u, -3, {char(0xF8), 0, 0}, 0},        // clock: one byte
      {0x10F20102u, 40, {char(0xF2), 1, 2}, 40},       // song position: three
      {0x10F30304u, 95, {char(0xF3), 3, 0}, 95},       // song select: two
  };
  bridge.dispatch(effSetSampleRate, 0, 0, nullptr, 88200.0f);
  bridge.dispatch(effMainsChanged, 0, 1);
  std::vector<bool> sent;
  bridge.instrument->onProcess = [&] {
    for (const auto& c : cases) sent.push_back(bridge.plugIn->sendMidiToHost(c.word, c.position));
  };
  HostBuffers b(96);
  bridge.process(b);
  bridge.instrument->onProcess = nullptr;
  EXPECT_EQ(sent, std::vector<bool>(std::size(cases), true));
  ASSERT_EQ(host.midi.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    const VstMidiEvent& e = host.midi[k];
    EXPECT_EQ(e.type, kVstMidiType);
    EXPECT_EQ(e.byteSize, 24);
    EXPECT_EQ(e.deltaFrames, cases[k].delta) << k;
    EXPECT_EQ(std::memcmp(e.midiData, cases[k].bytes, 3), 0) << std::hex << cases[k].word;
  }
}

TEST_F(VstBridgeTest, AsksTheHostForIdleCallsOnceAndRemembersTheAnswer) {
  EXPECT_EQ(host.count(audioMasterNeedIdle), 1u);
  EXPECT_TRUE(bridge.plugIn->hostInfo().sendsIdle);
  // Without an application on this thread there is no idle timer.
  EXPECT_FALSE(bridge.plugIn->idleTimerRunning());
}

TEST_F(VstBridgeTest, VendorRecordGoesOutWithItsHalvesSwapped) {
  uint8_t record[16];
  for (int i = 0; i < 16; ++i) record[i] = uint8_t(i);
  EXPECT_TRUE(bridge.plugIn->sendVendorRecord(record));
  ASSERT_EQ(host.vendorRecord.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(host.vendorRecord[size_t(i)], uint8_t((i + 8) % 16));
  const auto calls = host.callsOf({audioMasterVendorSpecific});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(uint32_t(calls[0].index), (uint32_t('V') << 24) | (uint32_t('L') << 16) | 50u);
  EXPECT_EQ(calls[0].value, 16);
  host.vendorAnswer = 2;
  EXPECT_FALSE(bridge.plugIn->sendVendorRecord(record));
}

TEST_F(VstBridgeTest, HostTransportFillsTheTimeRecord) {
  TransportInfo info;
  bridge.plugIn->fillTimeInfo(info);  // no answer: unchanged
  EXPECT_EQ(info.flags, 0);
  EXPECT_FLOAT_EQ(info.tempo, 120.0f);

  host.timeValid = true;
  host.time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid |
                    kVstCyclePosValid | kVstTransportCycleActive;
  host.time.ppqPos = 10.5;
  host.time.tempo = 97.0;
  host.time.barStartPos = 8.0;
  host.time.cycleStartPos = 4.0;
  host.time.cycleEndPos = 12.0;
  host.time.timeSigNumerator = 7;
  host.time.timeSigDenominator = 8;
  bridge.plugIn->fillTimeInfo(info);
  EXPECT_EQ(info.flags, TransportInfo::kPlaying | TransportInfo::kCycleActive | TransportInfo::kBarStartValid |
                            TransportInfo::kCycleValid | TransportInfo::kTimeSignatureValid);
  EXPECT_DOUBLE_EQ(info.position.value, 10.5);
  EXPECT_FLOAT_EQ(info.tempo, 97.0f);
  EXPECT_EQ(info.barStart.beats, 8);
  EXPECT_EQ(info.cycleEnd.beats, 12);
  EXPECT_EQ(info.numerator, 7);
  EXPECT_EQ(info.denominator, 8);

  // Invalid parts fall back: no tempo, a broken signature, no position.
  host.time.flags = kVstTimeSigValid;
  host.time.timeSigDenominator = 0;
  TransportInfo other;
  bridge.plugIn->fillTimeInfo(other);
  EXPECT_EQ(other.flags, 0);
  EXPECT_FLOAT_EQ(other.tempo, 120.0f);
  EXPECT_EQ(other.position.beats, 0);
  EXPECT_EQ(other.numerator, 4);

  // The clock follows the host block by block.
  host.time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
  host.time.tempo = 140.0;
  bridge.start();
  HostBuffers buffers(128);
  bridge.process(buffers);
  EXPECT_FLOAT_EQ(bridge.plugIn->clock()->tempo, 140.0f);
  EXPECT_TRUE(bridge.plugIn->clock()->playing());
}

TEST_F(VstBridgeTest, OfflineRenderingIsPassedOn) {
  bridge.start();
  HostBuffers buffers(64);
  host.processLevel = kVstProcessLevelOffline;
  bridge.process(buffers);
  EXPECT_TRUE(bridge.plugIn->offline());
  EXPECT_TRUE(bridge.instrument->offlineGiven);
  host.processLevel = kVstProcessLevelRealtime;
  bridge.process(buffers);
  EXPECT_FALSE(bridge.instrument->offlineGiven);
}

}  // namespace
