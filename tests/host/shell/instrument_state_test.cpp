#include "host/shell/instrument_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ampora_instrument_fixture.h"
#include "platform/stream.h"
#include "presets/container/items.h"
#include "presets/manager/rack_repository.h"
#include "rack/component/undo.h"
#include "presets/manager/sound_stream.h"
#include "presets/container/item_format.h"
#include "presets/manager/legacy_library.h"
#include "rack/components/macros.h"
#include "support/legacy_rack_data.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/metronome.h"
#include "rack/component/rack_lock.h"
#include "rack/database/event_database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/ui_database.h"

using ampora_test::HostBuffers;
using ampora_test::InstrumentFixture;
using VL::GP::Document;
using VL::GP::XmlNode;
using VL::ORA::AUDIO::AmporaInstrument;
using VL::ORA::COMP::ParameterBase;

namespace {

std::vector<uint8_t> chunkOf(AmporaInstrument& instrument) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  EXPECT_TRUE(instrument.getChunk(stream, false));
  return stream.writtenBytes();
}

bool setChunk(AmporaInstrument& instrument, const std::vector<uint8_t>& bytes, uint64_t size = 0) {
  VL::GP::MemoryStream stream;
  if (bytes.empty())
    stream.allocate(VL::GP::StorageMode::Read, 1, 1);
  else
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  return instrument.setChunk(stream, false, size != 0 ? size : bytes.size());
}

VL::PM::PRS::PresetFormatPMSD decode(const std::vector<uint8_t>& bytes) {
  VL::PM::PRS::PresetFormatPMSD sound;
  VL::GP::MemoryStorage storage;
  storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  EXPECT_EQ(sound.read(storage), 0);
  return sound;
}

std::vector<std::string> childNames(XmlNode node) {
  std::vector<std::string> names;
  if (!node.firstChildElement()) return names;
  do {
    names.push_back(node.getName());
  } while (node.nextSiblingElement());
  return names;
}

XmlNode child(XmlNode node, const char* name) {
  if (!node.firstChildElement()) return XmlNode();
  do {
    if (node.hasName(name)) return node;
  } while (node.nextSiblingElement());
  return XmlNode();
}

class RecordingBrowser : public VL::ORA::AUDIO::ProgramBrowser {
 public:
  int32_t currentProgram() const override { return current; }
  std::string currentPresetName() const override { return "Factory Clean"; }
  bool programName(int32_t program, std::string& name) const override {
    name = "Program " + std::to_string(program);
    return true;
  }
  void selectProgram(int32_t program, bool) override { selected.push_back(program); }
  void selectListEntry(int32_t) override {}
  std::vector<uint8_t> writeState() const override { return state; }
  void readState(const std::vector<uint8_t>& s) override { state = s; }
  int32_t current = 0;
  std::vector<int32_t> selected;
  std::vector<uint8_t> state{'b', 'r', 'o', 'w', 's', 'e', 'r'};
};

class InstrumentStateTest : public InstrumentFixture {
 protected:
  void SetUp() override {
    InstrumentFixture::SetUp();
    instrument->setTimeStampSource([] { return std::string("Mon Jan  5 10:00:00 2026"); });
  }

  // A rack worth saving: a probe with a gain, a MIDI channel, a metronome
  // signature and an editor view size.
  void shapeRack() {
    ampora_test::Probe* probe = addProbe();
    probe->audio()->findParameter("Gn")->setValue(0.375f);
    sound()->setMidiChannel(5);
    database()->uiDatabase()->setViewSize(2);
    auto* metronome = rack().metronome()->metronomAudio();
    metronome->editData([](VL::ORA::COMP::MetronomAudioData& data) {
      data.upper = 7;
      data.under = 8;
      data.clickMask = 1;
      data.multiple = 2.0f;
      data.silenceMask = 41;
      data.current = &VL::ORA::timeSignatureTable()[24];
    });
    rack().headerComponent()->audio()->findParameter("RC")->setValue(true);
  }
};

}  // namespace

TEST_F(InstrumentStateTest, AChunkSetOnAFreshInstrumentGivesTheSameBytesBack) {
  shapeRack();
  const std::vector<uint8_t> first = chunkOf(*instrument);
  ASSERT_FALSE(first.empty());

  ampora_test::InstrumentRig other;
  other.start(88200);
  other.instrument->setTimeStampSource([] { return std::string("Mon Jan  5 10:00:00 2026"); });
  ASSERT_TRUE(setChunk(*other.instrument, first));
  EXPECT_EQ(chunkOf(*other.instrument), first);

  // What the chunk carried is in place.
  EXPECT_EQ(other.sound()->midiChannel(), 5);
  EXPECT_EQ(other.database()->uiDatabase()->viewSize(), 2);
  EXPECT_EQ(other.rack().userComponentCount(), 1);
  const auto& m = other.rack().metronome()->metronomAudio()->data();
  EXPECT_EQ(m.upper, 7);
  EXPECT_EQ(m.under, 8);
  EXPECT_EQ(m.silenceMask, 41u);
  EXPECT_EQ(m.current->name, "7/8 (3+4)");
  EXPECT_TRUE(other.sound()->stereoInput());
  auto* probe = static_cast<ampora_test::Probe*>(
      other.rack().components()[0]->typeId() == ampora_test::kProbeType ? other.rack().components()[0] : nullptr);
  for (auto* c : other.rack().components())
    if (c->typeId() == ampora_test::kProbeType) probe = static_cast<ampora_test::Probe*>(c);
  ASSERT_NE(probe, nullptr);
  EXPECT_FLOAT_EQ(probe->audio()->findParameter("Gn")->asFloat(), 0.375f);
  EXPECT_FALSE(other.sound()->modified());
}

TEST_F(InstrumentStateTest, AFreshRackRoundTripsToo) {
  const std::vector<uint8_t> first = chunkOf(*instrument);
  ampora_test::InstrumentRig other;
  other.start(88200);
  other.instrument->setTimeStampSource([] { return std::string("Mon Jan  5 10:00:00 2026"); });
  other.sound()->setRunState(0);  // not running: the lists swap at once
  ASSERT_TRUE(setChunk(*other.instrument, first));
  EXPECT_EQ(chunkOf(*other.instrument), first);
}

TEST_F(InstrumentStateTest, HostAutomationNumbersTravelWithTheChunk) {
  // A probe offers its switch and its gain. The second probe keeps 18 and
  // 19 after the first one left: a numbering no fresh rack would give.
  ampora_test::Probe* first = addProbe();
  ampora_test::Probe* second = addProbe();
  rack().removeComponent(first, false);
  rack().compile(true);
  auto& automation = database()->realTimeControlDatabase()->hostAutomation();
  ASSERT_EQ(automation.parameterForNumber(19), second->audio()->findParameter("Gn"));
  ASSERT_EQ(automation.parameterForNumber(17), nullptr);
  // Host changes reach the rack with the next block.
  HostBuffers b(4, 2, 128);
  instrument->setParameter(19, 0.25f);
  ASSERT_TRUE(run(b));
  const std::vector<uint8_t> chunk = chunkOf(*instrument);

  ampora_test::InstrumentRig other;
  other.start(88200);
  other.instrument->setTimeStampSource([] { return std::string("Mon Jan  5 10:00:00 2026"); });
  other.sound()->setRunState(0);
  ASSERT_TRUE(setChunk(*other.instrument, chunk));
  EXPECT_EQ(chunkOf(*other.instrument), chunk);
  std::string name;
  other.instrument->getParameterName(19, name);
  EXPECT_EQ(name, "Probe Gain");
  other.instrument->getParameterName(17, name);
  EXPECT_EQ(name, "P018");
  EXPECT_FLOAT_EQ(other.instrument->getParameter(19), 0.25f);
  // Host automation reaches the restored probe.
  other.sound()->setRunState(1);
  other.instrument->setParameter(19, 0.75f);
  ASSERT_TRUE(other.run(b));
  ASSERT_EQ(other.rack().userComponentCount(), 1);
  EXPECT_FLOAT_EQ(other.database()->realTimeControlDatabase()->hostAutomation().parameterForNumber(19)->asFloat(),
                  0.75f);
}

TEST_F(InstrumentStateTest, ModulationAndAutomationTravelWithTheChunk) {
  ampora_test::Probe* lfo = addProbe();
  ampora_test::Probe* target = addProbe();
  auto& modulation = database()->realTimeControlDatabase()->modulation();
  ASSERT_TRUE(modulation.addConnection(lfo->out(), *target->audio()->findParameter("Gn"), 2, -0.5f));
  ASSERT_TRUE(modulation.addConnection(target->out(), *lfo->audio()->findParameter("Gn"), 0, 0.25f));
  ASSERT_TRUE(modulation.setConnectionEnabled(target->out(), *lfo->audio()->findParameter("Gn"), false));
  HostBuffers b(4, 2, 128);
  instrument->setParameter(17, 0.5f);
  ASSERT_TRUE(run(b));
  const std::vector<uint8_t> chunk = chunkOf(*instrument);

  ampora_test::InstrumentRig other;
  other.start(88200);
  other.instrument->setTimeStampSource([] { return std::string("Mon Jan  5 10:00:00 2026"); });
  other.sound()->setRunState(0);
  ASSERT_TRUE(setChunk(*other.instrument, chunk));
  EXPECT_EQ(chunkOf(*other.instrument), chunk);
  EXPECT_FLOAT_EQ(other.instrument->getParameter(17), 0.5f);

  std::vector<ampora_test::Probe*> probes;
  for (VL::ORA::COMP::Component* c : other.rack().components())
    if (c->typeId() == ampora_test::kProbeType) probes.push_back(static_cast<ampora_test::Probe*>(c));
  ASSERT_EQ(probes.size(), 2u);
  auto& restored = other.database()->realTimeControlDatabase()->modulation();
  ParameterBase& gain = *probes[1]->audio()->findParameter("Gn");
  float amount = 0.0f;
  ASSERT_TRUE(restored.connectionAmount(probes[0]->out(), gain, amount));
  EXPECT_EQ(amount, -0.5f);
  EXPECT_EQ(probes[0]->out().indexOf(&gain), 2);
  EXPECT_FALSE(probes[1]->out().targetEnabledFor(probes[0]->audio()->findParameter("Gn")));
  // The restored connection drives its target with the next block.
  other.sound()->setRunState(1);
  probes[0]->out().setValue(0.5f);
  ASSERT_TRUE(other.run(b));
  EXPECT_FLOAT_EQ(gain.modulationOffset(), -0.25f);
  EXPECT_EQ(probes[0]->audio()->findParameter("Gn")->modulationOffset(), 0.0f) << "switched off";
}

TEST_F(InstrumentStateTest, AChunkOfTheEarlierLayoutStillLoadsAndItsComponentsGetNumbers) {
  // Written before the rack document carried host-automation numbers and
  // the controller configuration: a probe with its gain at 0.375.
  std::ifstream in(std::string(AMPORA_TEST_DATA_DIR) + "/chunks/probe-and-metronome-earlier.chunk", std::ios::binary);
  const std::vector<uint8_t> earlier((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(earlier.empty());
  sound()->setRunState(0);
  ASSERT_TRUE(setChunk(*instrument, earlier));
  ASSERT_EQ(rack().userComponentCount(), 1);
  // The probe's gain has a host number of the user range, bound to it.
  ParameterBase* gain = nullptr;
  for (VL::ORA::COMP::Component* c : rack().components())
    if (c->typeId() == ampora_test::kProbeType) gain = c->audio()->findParameter("Gn");
  ASSERT_NE(gain, nullptr);
  EXPECT_FLOAT_EQ(gain->asFloat(), 0.375f);
  const int32_t index = gain->automationIndex();
  EXPECT_GE(index, 16);
  EXPECT_LT(index, 256);
  EXPECT_EQ(database()->realTimeControlDatabase()->hostAutomation().parameterForNumber(index), gain);
  EXPECT_EQ(rack().metronome()->metronomAudio()->data().upper, 7);
  // Saved again, it carries the numbers.
  VL::PM::PRS::PresetFormatPMSD stored = decode(chunkOf(*instrument));
  XmlNode root;
  ASSERT_TRUE(stored.presetDocument.getRootElement(root));
  XmlNode numbers = child(child(root, "realtimecontroldb"), "host-automationdb");
  EXPECT_FALSE(numbers.getAttributeText("num-parameters").empty());
}

TEST_F(InstrumentStateTest, TheStateDocumentHasTheRootVersionsAndChildrenInOrder) {
  shapeRack();
  VL::PM::PRS::PresetFormatPMSD stored = decode(chunkOf(*instrument));
  ASSERT_TRUE(stored.hasPreset);
  ASSERT_TRUE(stored.hasSoundInfo);
  XmlNode root;
  ASSERT_TRUE(stored.presetDocument.getRootElement(root));
  EXPECT_EQ(root.getName(), "aq-instrument-chunk");
  const std::pair<const char*, const char*> attributes[] = {{"major-version", "6"},
                                                            {"minor-version", "3"},
                                                            {"micro-version", "0"},
                                                            {"build-number", "0"},
                                                            {"time", "Mon Jan  5 10:00:00 2026"},
                                                            {"framework-id", "0"},
                                                            {"component-pack-id", "1970496882"},
                                                            {"preset-pack-id", "1970496882"}};
  for (const auto& a : attributes) EXPECT_EQ(root.getAttributeText(a.first).str(), a.second) << a.first;
  // The sound stream adds the preset's ordering entries (none here) last.
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"sound-database", "aq-rack", "realtimecontroldb", "uidatabase",
                                                        "preset-ordering-collection"}));
  XmlNode soundDb = child(root, "sound-database");
  EXPECT_EQ(soundDb.getAttributeText("midi-channel").str(), "5");
  EXPECT_EQ(soundDb.getAttributeText("global-metronom").str(), "0");
  XmlNode rackNode = child(root, "aq-rack");
  EXPECT_EQ(rackNode.getAttributeText("version").str(), "1");
  EXPECT_EQ(childNames(rackNode), (std::vector<std::string>{"fix-components", "non-fix-components"}));
  XmlNode fixed = child(rackNode, "fix-components");
  // The rack's fifteen fixed components (every slot but the loop machine's).
  EXPECT_EQ(fixed.getAttributeText("num-items").str(), "15");
  XmlNode rt = child(root, "realtimecontroldb");
  EXPECT_EQ(rt.getAttributeText("version").str(), "1");
  EXPECT_EQ(childNames(rt), (std::vector<std::string>{"controllerdatabase-config", "aelayer", "modulationdb",
                                                      "remotecontroldb", "host-automationdb"}));
  EXPECT_EQ(childNames(child(rt, "remotecontroldb")),
            (std::vector<std::string>{"component-event-listeners", "snapshots"}));
  XmlNode ui = child(root, "uidatabase");
  EXPECT_EQ(ui.getAttributeText("viewsize").str(), "2");
  EXPECT_EQ(ui.getAttributeText("browservisible").str(), "true");

  // The sound info: the rack's user components, the sound type, and what
  // every stored sound carries.
  EXPECT_EQ(stored.soundInfo.components.count("Probe"), 1u);
  EXPECT_EQ(stored.soundInfo.properties.count("Effect"), 1u);
  EXPECT_EQ(stored.soundInfo.attributes.count("Effect"), 1u);
  EXPECT_EQ(stored.soundInfo.modules.count("Ampora 4"), 1u);
}

TEST_F(InstrumentStateTest, TwoChunksOfAnUnchangedRackDifferOnlyInTheirTime) {
  shapeRack();
  int calls = 0;
  instrument->setTimeStampSource([&calls] { return "Tue Feb  3 0" + std::to_string(++calls) + ":00:00 2026"; });
  VL::PM::PRS::PresetFormatPMSD a = decode(chunkOf(*instrument));
  VL::PM::PRS::PresetFormatPMSD b = decode(chunkOf(*instrument));
  XmlNode ra, rb;
  ASSERT_TRUE(a.presetDocument.getRootElement(ra));
  ASSERT_TRUE(b.presetDocument.getRootElement(rb));
  EXPECT_NE(ra.getAttributeText("time").str(), rb.getAttributeText("time").str());
  ra.setAttribute("time", "");
  rb.setAttribute("time", "");
  EXPECT_EQ(a.presetDocument.toString(), b.presetDocument.toString());
  EXPECT_TRUE(a.soundInfo == b.soundInfo);
}

TEST_F(InstrumentStateTest, BadChunksFailCleanlyAndLeaveTheRackAsItWas) {
  shapeRack();
  const std::vector<uint8_t> good = chunkOf(*instrument);
  const int32_t holdBefore = instrument->holdCount();

  std::vector<std::vector<uint8_t>> bad;
  for (size_t cut :
       {size_t(0), size_t(4), size_t(59), size_t(60), size_t(84), good.size() / 3, good.size() / 2, good.size() - 1})
    bad.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(cut));
  bad.emplace_back(std::vector<uint8_t>(1000, 0xA5));
  std::vector<uint8_t> flipped = good;
  flipped[flipped.size() / 2] ^= 0x40;  // inside a compressed payload
  bad.push_back(flipped);
  std::vector<uint8_t> hugeLength = good;
  // The first chunk's stored length (after the 60-byte document header).
  hugeLength[60 + 16] = 0xFF;
  hugeLength[60 + 17] = 0xFF;
  hugeLength[60 + 18] = 0xFF;
  hugeLength[60 + 19] = 0x7F;
  bad.push_back(hugeLength);

  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_FALSE(setChunk(*instrument, bad[i])) << "case " << i;
    EXPECT_FALSE(database()->chunkLoading()) << "case " << i;
    EXPECT_EQ(instrument->holdCount(), holdBefore) << "case " << i;
  }
  // An oversized chunk is refused before it is read.
  EXPECT_FALSE(setChunk(*instrument, good, AmporaInstrument::kMaxChunkBytes + 1));
  EXPECT_EQ(chunkOf(*instrument), good) << "the rack and its state are unchanged";
  EXPECT_EQ(rack().userComponentCount(), 1);
}

TEST_F(InstrumentStateTest, TheRestoredNameIsBracketedOnceAndShownWithoutBrackets) {
  struct Case {
    const char* stored;
    const char* editBuffer;
  };
  const Case cases[] = {{"Crunch", "[Crunch]"}, {"[Lead", "[Lead"}, {"Lead]", "Lead]"}, {"", ""}};
  for (const Case& c : cases) {
    VL::PM::PRS::PresetFormatPMSD stored;
    stored.presetDocument.create("aq-instrument-chunk");
    stored.soundInfo.name = c.stored;
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
    ASSERT_EQ(stored.write(*stream.storage()), 0);
    ASSERT_TRUE(setChunk(*instrument, stream.writtenBytes())) << c.stored;
    EXPECT_EQ(instrument->soundInfo().name, c.editBuffer) << c.stored;
  }
  VL::PM::PRS::AQSoundInfo info;
  info.name = "[Crunch]";
  instrument->setSoundInfo(info);
  std::string name;
  instrument->getProgramName(instrument->getProgram(), name);
  EXPECT_EQ(name, "Crunch");
}

TEST_F(InstrumentStateTest, AForeignRootLoadsNothingButCountsAsRead) {
  shapeRack();
  const std::vector<uint8_t> before = chunkOf(*instrument);
  VL::PM::PRS::PresetFormatPMSD stored;
  stored.presetDocument.create("something-else");
  XmlNode root = stored.presetDocument.rootElement();
  root.appendChildElement("sound-database").setAttribute("midi-channel", "9");
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  ASSERT_EQ(stored.write(*stream.storage()), 0);
  EXPECT_TRUE(setChunk(*instrument, stream.writtenBytes()));
  EXPECT_EQ(sound()->midiChannel(), 5);
  EXPECT_EQ(rack().userComponentCount(), 1);
  (void)before;
}

TEST_F(InstrumentStateTest, AHostsProgramChangeRightAfterARestoreDoesNotReplaceTheRack) {
  auto browser = std::make_unique<RecordingBrowser>();
  RecordingBrowser* recording = browser.get();
  instrument->setProgramBrowser(std::move(browser));
  shapeRack();
  const std::vector<uint8_t> chunk = chunkOf(*instrument);
  recording->state = {'x'};
  ASSERT_TRUE(setChunk(*instrument, chunk));
  EXPECT_EQ(recording->state, (std::vector<uint8_t>{'b', 'r', 'o', 'w', 's', 'e', 'r'}))
      << "the browser's state travels in the chunk";
  instrument->setProgram(3);  // the first one after a restore is always ignored
  instrument->setProgram(4);  // within 2 s of the restore
  EXPECT_TRUE(recording->selected.empty());
  EXPECT_EQ(rack().userComponentCount(), 1);

  std::string name;
  instrument->getProgramName(-1, name);
  EXPECT_EQ(name, "Factory Clean");
  instrument->getProgramName(7, name);
  EXPECT_EQ(name, "Program 7");
}

// Writes real chunks as seeds of the chunk reader's fuzz target when
// AMPORA_WRITE_FUZZ_SEEDS names the corpus folder.
// Another thread's edit (an exclusive hold of the rack's engine lock) and
// another thread's read (a shared hold) exclude the chunk calls: getChunk
// reads the rack beside other readers but never during an edit, setChunk
// writes it alone.
TEST_F(InstrumentStateTest, ChunkCallsHoldTheRackLockAroundTheRack) {
  shapeRack();
  const std::vector<uint8_t> saved = chunkOf(*instrument);
  struct Holder {
    Holder(VL::ORA::DB::Rack& rack, int32_t kind) {
      thread = std::thread([this, &rack, kind] {
        VL::ORA::DB::RackAccessLock access;
        rack.lock(access, kind);
        held.set_value();
        release.get_future().wait();
      });
      held.get_future().wait();
    }
    ~Holder() { letGo(); }
    void letGo() {
      if (!thread.joinable()) return;
      release.set_value();
      thread.join();
    }
    std::promise<void> held, release;
    std::thread thread;
  };
  using std::chrono::milliseconds;
  {
    Holder edit(rack(), 1);
    auto read = std::async(std::launch::async, [&] { return chunkOf(*instrument); });
    EXPECT_EQ(read.wait_for(milliseconds(100)), std::future_status::timeout) << "getChunk during an edit";
    edit.letGo();
    EXPECT_EQ(read.get().size(), saved.size());
  }
  {
    Holder reader(rack(), 0);
    auto read = std::async(std::launch::async, [&] { return chunkOf(*instrument); });
    EXPECT_EQ(read.wait_for(milliseconds(2000)), std::future_status::ready) << "two readers";
    auto write = std::async(std::launch::async, [&] { return setChunk(*instrument, saved); });
    EXPECT_EQ(write.wait_for(milliseconds(100)), std::future_status::timeout) << "setChunk beside a reader";
    reader.letGo();
    EXPECT_TRUE(write.get());
  }
}

TEST_F(InstrumentStateTest, WritesFuzzSeedsOnRequest) {
  const char* folder = std::getenv("AMPORA_WRITE_FUZZ_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "set AMPORA_WRITE_FUZZ_SEEDS to write the seeds";
  std::filesystem::create_directories(folder);
  auto save = [&](const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(std::filesystem::path(folder) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  save("empty-rack", chunkOf(*instrument));
  shapeRack();
  save("probe-and-metronome", chunkOf(*instrument));
  VL::PM::PRS::PresetFormatPMSD infoOnly;
  infoOnly.soundInfo.name = "Only Info";
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  ASSERT_EQ(infoOnly.write(*stream.storage()), 0);
  save("sound-info-only", stream.writtenBytes());
  // A probe at host numbers no fresh rack gives: the one before it left.
  addProbe();
  ParameterBase* atSixteen = database()->realTimeControlDatabase()->hostAutomation().parameterForNumber(16);
  ASSERT_NE(atSixteen, nullptr);
  rack().removeComponent(atSixteen->component(), false);
  rack().compile(true);
  save("probe-with-host-numbers", chunkOf(*instrument));
  // Probes that modulate each other.
  ampora_test::Probe* modulator = addProbe();
  auto& modulation = database()->realTimeControlDatabase()->modulation();
  for (VL::ORA::COMP::Component* c : rack().components())
    if (c != modulator && c->typeId() == ampora_test::kProbeType) {
      ASSERT_TRUE(modulation.addConnection(modulator->out(), *c->audio()->findParameter("Gn"), 1, -0.5f));
    }
  ASSERT_TRUE(modulation.addConnection(modulator->out(), *modulator->audio()->findParameter("Gn"), 3, 0.25f));
  save("probes-with-modulation", chunkOf(*instrument));
}

// A rack preset file on the real instrument: the state goes in and comes
// back, but the controllers (the macro-control part of the state) are not
// read from it, since a rack preset carries its controller assignments
// apart.
TEST_F(InstrumentStateTest, ARackPresetFileRestoresTheStateButNotTheControllerConfiguration) {
  shapeRack();
  auto* control = database()->realTimeControlDatabase();
  auto& events = control->remoteControl().events();
  ASSERT_FALSE(events.controls().empty());
  events.renameController(0, "Before", true);
  ASSERT_EQ(events.controls()[0]->name(), "Before");
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ampora-rack-preset-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::u16string file = (folder / "Mine.vaqr").u16string();
  Document written;
  {
    VL::ORA::VLS::RackRepository repository;
    ASSERT_TRUE(repository.storeInstrumentAsNewPreset(instrument, "Mine"));
    EXPECT_TRUE(control->macroControlsFollowState()) << "raised again after the write";
    uint32_t result = 0;
    repository.saveToFile(result, file);
    ASSERT_LT(result, 2u);
    repository.readPresetChunk(repository.firstPreset(),
                               [&written](VL::GP::Stream& stream) { return written.readFromStream(stream); });
  }
  ASSERT_TRUE(written.rootElement().hasName("aq-instrument-chunk"));

  auto probeGain = [this] {
    for (auto* c : rack().components())
      if (c->typeId() == ampora_test::kProbeType)
        return static_cast<ampora_test::Probe*>(c)->audio()->findParameter("Gn")->asFloat();
    return -1.0f;
  };
  for (auto* c : rack().components())
    if (c->typeId() == ampora_test::kProbeType)
      static_cast<ampora_test::Probe*>(c)->audio()->findParameter("Gn")->setValue(0.8f);
  events.renameController(0, "After", true);

  VL::ORA::VLS::RackRepository loaded;
  uint32_t result = 0;
  loaded.load(result, file);
  ASSERT_LT(result, 2u);
  ASSERT_TRUE(loaded.applyToInstrument(*instrument));
  EXPECT_TRUE(control->macroControlsFollowState()) << "raised again after the read";
  EXPECT_FLOAT_EQ(probeGain(), 0.375f);
  EXPECT_NE(control->remoteControl().events().controls()[0]->name(), "Before")
      << "the preset's controller configuration is not read";

  // A preset whose state chunk is damaged applies nothing.
  {
    VL::ORA::VLS::RackRepository damaged;
    ASSERT_TRUE(damaged.storeInstrumentAsNewPreset(nullptr, "Damaged"));
    ASSERT_TRUE(damaged.writePresetChunk(
        damaged.firstPreset(), [](VL::GP::Stream& stream) { return stream.writeBytes("XML \1\0\0\0", 8) == 8; },
        false));
    for (auto* c : rack().components())
      if (c->typeId() == ampora_test::kProbeType)
        static_cast<ampora_test::Probe*>(c)->audio()->findParameter("Gn")->setValue(0.6f);
    const size_t components = rack().components().size();
    EXPECT_FALSE(damaged.applyToInstrument(*instrument));
    EXPECT_FLOAT_EQ(probeGain(), 0.6f);
    EXPECT_EQ(rack().components().size(), components);
    EXPECT_TRUE(control->macroControlsFollowState());
  }

  // The same document read with the switch raised (a host's state) brings
  // the controllers back too.
  ASSERT_TRUE(instrument->readInstrumentStateXml(written, false, false));
  EXPECT_EQ(control->remoteControl().events().controls()[0]->name(), "Before");

  // The file opened by the host loads through the preset manager: the state,
  // one undo step "Set Sound Info", the name heard once, and the file's
  // controller assignments handed on.
  {
    VL::ORA::VLS::RackRepository withAssignments;
    uint32_t status = 0;
    ASSERT_EQ(withAssignments.load(status, file), 0u);
    auto* assignments = dynamic_cast<VL::SOUND::ControllerAssignments*>(withAssignments.firstPreset()->childByKey(2));
    ASSERT_NE(assignments, nullptr);
    assignments->groups = {{"Pedal", {{"Wah", 0.0f, 1.0f, 3, 7}}}};
    VL::ORA::VLS::PresetMetadata metadata = withAssignments.metadata();
    metadata.soundInfo.name = "Mine";
    metadata.soundInfo.author = "Someone";
    withAssignments.setMetadata(metadata);
    ASSERT_EQ(withAssignments.saveToFile(status, file), 0u);
  }
  for (auto* c : rack().components())
    if (c->typeId() == ampora_test::kProbeType)
      static_cast<ampora_test::Probe*>(c)->audio()->findParameter("Gn")->setValue(0.8f);
  std::vector<std::string> loadedNames;
  instrument->presetManager().presetLoadedCallbacks.subscribe(
      [&loadedNames](const std::string& name) { loadedNames.push_back(name); }, this);
  const std::string utf8 = (folder / "Mine.vaqr").u8string();
  VL::GP::MemoryStream unused;
  EXPECT_EQ(instrument->openFile(unused, utf8.data(), utf8.size()), 1);
  EXPECT_FLOAT_EQ(probeGain(), 0.375f);
  EXPECT_EQ(loadedNames, std::vector<std::string>{"Mine"});
  EXPECT_EQ(instrument->soundInfo().author, "Someone");
  EXPECT_EQ(database()->undoBuffer()->undoName(), "Set Sound Info");
  const VL::SOUND::ControllerAssignmentList handedOn = instrument->presetControllerAssignments();
  ASSERT_EQ(handedOn.size(), 1u);
  EXPECT_EQ(handedOn[0].assignments[0].name, "Wah");
  // A text file is no preset: nothing loads, nobody hears of it.
  { std::ofstream(folder / "notes.txt") << "just text"; }
  const std::string text = (folder / "notes.txt").u8string();
  EXPECT_EQ(instrument->openFile(unused, text.data(), text.size()), 2);
  EXPECT_EQ(loadedNames.size(), 1u);
  instrument->presetManager().presetLoadedCallbacks.unsubscribe(this);
  std::filesystem::remove_all(folder);
}

// A version-3 library preset's rack data replaces the user chain (the rack
// then unmodified); data that does not read changes nothing. A loaded rack
// preset's controller assignments reach the host interface (notification
// 17, their stored list) and the rack's macros; a preset without any
// clears them and sends the notification without data.
TEST_F(InstrumentStateTest, AVersion3PresetAndAPresetsControllerAssignmentsReachRackHostAndMacros) {
  ampora_test::Probe* probe = addProbe();
  probe->audio()->findParameter("Gn")->setValue(0.375f);
  VL::PM::MGR::Preset preset;
  preset.rackData = ampora_test::legacyRackData({probe, probe});
  probe->audio()->findParameter("Gn")->setValue(0.8f);
  auto gains = [this] {
    std::vector<float> found;
    for (auto* c : rack().components())
      if (c->typeId() == ampora_test::kProbeType) found.push_back(c->audio()->findParameter("Gn")->asFloat());
    return found;
  };

  VL::PM::MGR::Preset damaged;
  damaged.rackData.assign(preset.rackData.begin(), preset.rackData.begin() + ptrdiff_t(preset.rackData.size() / 2));
  sound()->setModified();
  EXPECT_FALSE(instrument->applyLegacyPreset(damaged));
  EXPECT_FALSE(instrument->applyLegacyPreset(VL::PM::MGR::Preset()));
  EXPECT_EQ(gains(), std::vector<float>{0.8f});
  EXPECT_TRUE(sound()->modified());

  ASSERT_TRUE(instrument->applyLegacyPreset(preset));
  EXPECT_EQ(gains(), (std::vector<float>{0.375f, 0.375f}));
  EXPECT_FALSE(sound()->modified());
  EXPECT_TRUE(database()->realTimeControlDatabase()->macroControlsFollowState()) << "raised again after the read";

  std::vector<std::pair<int32_t, std::vector<uint8_t>>> heard;
  host->setNotificationListener([&heard](int32_t code, const void* data, int64_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    heard.emplace_back(code, bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>());
  });
  VL::ORA::VLS::RackRepository repository;
  ASSERT_TRUE(repository.storeInstrumentAsNewPreset(instrument, "Mine"));
  auto* assignments = dynamic_cast<VL::SOUND::ControllerAssignments*>(repository.firstPreset()->childByKey(2));
  ASSERT_NE(assignments, nullptr);
  assignments->groups = {{"Pedal", {{"Wah", 0.25f, 0.75f, 3, 7}}}};
  sound()->setModified();
  instrument->applySoundObject(&repository);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, 17);
  VL::GP::MemoryStream expected(VL::GP::StorageMode::ReadWrite, 0, 512);
  ASSERT_TRUE(VL::SOUND::writeControllerAssignmentList(assignments->groups, expected));
  EXPECT_EQ(heard[0].second, expected.writtenBytes());
  auto* macros = dynamic_cast<VL::ORA::COMP::Macros*>(rack().fixedComponent(VL::ORA::DB::Rack::kMacros));
  if (macros != nullptr) {
    EXPECT_EQ(macros->presetAssignments(), assignments->groups);
  }
  EXPECT_FALSE(sound()->modified());

  instrument->applySoundObject(nullptr);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].first, 17);
  EXPECT_TRUE(heard[1].second.empty());
  EXPECT_TRUE(instrument->presetControllerAssignments().empty());
  if (macros != nullptr) {
    EXPECT_TRUE(macros->presetAssignments().empty());
  }
  host->setNotificationListener(nullptr);
}
