// The title bar over the rack header of the M1 rack (an instrument that read
// the chunk the build writes): its parameters, the CPU average and the power
// button, the input channel selector as one undo step, and a title bar whose
// component has no audio half.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/undo.h"
#include "support/private_folders.h"
#include "support/qt_test_main.h"
#include "tests/host/shell/ampora_instrument_fixture.h"
#include "ui/objects/shell/title_bar.h"
#include "support/file_bytes.h"

namespace {

using vl::ampora::qt::QBoolParameterUI;
using vl::ampora::qt::QTitleBar;
using Channels = QTitleBar::InputChannels;

using ampora_test::readM1Chunk;

class TitleBarTest : public ::testing::Test, public ampora_test::InstrumentRig {
 protected:
  void SetUp() override {
    start(88200);
    const std::vector<uint8_t> chunk = readM1Chunk();
    ASSERT_FALSE(chunk.empty()) << "the build writes the M1 rack's chunk";
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
    ASSERT_TRUE(instrument->setChunk(stream, false, chunk.size()));
    bar = std::make_unique<QTitleBar>(rack().headerComponent(), nullptr);
  }
  void TearDown() override {
    bar.reset();
    host.reset();
  }

  VL::PM::UndoBuffer& undo() { return *database()->ownUndoBuffer(); }
  bool stepBack() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().undoStep();
  }
  bool engineSwitch(const char* id) { return rack().headerComponent()->audio()->findParameter(id)->asBool(); }
  void setChannels(bool left, bool right) {
    rack().headerComponent()->audio()->findParameter("LC")->setValue(left);
    rack().headerComponent()->audio()->findParameter("RC")->setValue(right);
    bar->updateFromEngine();
  }

  ampora_test::PrivateFolders world{"ampora-title-bar"};
  std::unique_ptr<QTitleBar> bar;
};

TEST_F(TitleBarTest, OwnsTheHeaderControlsAndNoSwitch) {
  QStringList ids;
  for (const auto& object : bar->parameterObjects()) ids << QString::fromStdString(object->parameter().id());
  EXPECT_EQ(ids, (QStringList{"A", "T", "MV", "G", "L", "LC", "RC", "Lrn"}));
  EXPECT_EQ(bar->parameters().size(), 8);
  EXPECT_FALSE(bar->parameters().contains("Pwr"));
  EXPECT_EQ(bar->leftInputLevelMeter()->value(), 0.0f);
}

TEST_F(TitleBarTest, TenSamplesMakeOneAverageAndTheButtonFollowsTheAverageShown) {
  QSignalSpy usage(bar.get(), &QTitleBar::cpuUsageChanged);
  QSignalSpy meter(bar.get(), &QTitleBar::cpuUsageMeterChanged);
  QSignalSpy power(bar.get(), &QTitleBar::powerButtonStateChanged);
  auto feed = [this](float load, int times, bool running) {
    for (int i = 0; i < times; ++i) {
      bar->updateCpuUsage(load);
      bar->updatePowerButtonState(running);
    }
  };

  feed(50.0f, 9, true);
  EXPECT_EQ(bar->cpuUsage(), 0u) << "nine samples change nothing";
  EXPECT_EQ(usage.count(), 0);
  EXPECT_EQ(bar->powerButtonState(), "On");
  feed(50.0f, 1, true);
  EXPECT_EQ(bar->cpuUsage(), 50u);
  EXPECT_EQ(bar->cpuUsageMeter(), 10u);
  EXPECT_EQ(usage.count(), 1);
  EXPECT_EQ(meter.count(), 1);

  struct Step {
    float load;
    bool running;
    unsigned average;
    const char* button;
  };
  const Step steps[] = {
      {96.0f, true, 96, "HighCPULoad"},  // the average shown is high
      {40.0f, true, 40, "On"},           // and no longer
      {95.0f, true, 95, "HighCPULoad"},  // 95 counts as high
      {95.0f, true, 95, "HighCPULoad"},  // an unchanged average keeps the flag
      {99.0f, false, 99, "Off"},         // a stopped engine is off whatever the load
      {99.0f, true, 99, "HighCPULoad"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.load);
    feed(s.load, 10, s.running);
    EXPECT_EQ(bar->cpuUsage(), s.average);
    EXPECT_EQ(bar->powerButtonState(), s.button);
  }
  EXPECT_EQ(usage.count(), 5) << "50, 96, 40, 95, 99";

  // Samples that are no load: not a number counts as nothing, the rest is
  // held to 0..1000 %.
  feed(std::numeric_limits<float>::quiet_NaN(), 10, true);
  EXPECT_EQ(bar->cpuUsage(), 0u);
  feed(-30.0f, 10, true);
  EXPECT_EQ(bar->cpuUsage(), 0u);
  feed(std::numeric_limits<float>::infinity(), 10, true);
  EXPECT_EQ(bar->cpuUsage(), 1000u);
  EXPECT_EQ(bar->powerButtonState(), "HighCPULoad");
}

TEST_F(TitleBarTest, TheInputChannelSelectorIsOneUndoStep) {
  struct Case {
    bool left, right;
    Channels request;
    Channels after;
  };
  const Case cases[] = {
      {true, false, Channels::Left, Channels::None},      // the active choice again: input off
      {true, false, Channels::Stereo, Channels::Stereo},  // both from Left
      {false, false, Channels::Right, Channels::Right},
      {true, true, Channels::Left, Channels::Left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.request));
    setChannels(c.left, c.right);
    const auto before = Channels((c.left ? 1 : 0) + (c.right ? 2 : 0));
    ASSERT_EQ(bar->inputChannels(), before);
    undo().clear();
    std::vector<std::string> order;
    QObject::connect(bar.get(), &QTitleBar::inputChannelsChanged, [&] { order.push_back("changed"); });
    QObject::connect(bar.get(), &QTitleBar::inputChannelsToggled, [&] { order.push_back("toggled"); });

    bar->toggleInputChannel(c.request);
    EXPECT_EQ(bar->inputChannels(), c.after) << "shown before the toggle is announced";
    EXPECT_EQ(order.back(), "toggled");
    EXPECT_NE(std::find(order.begin(), order.end(), "changed"), order.end());
    EXPECT_EQ(engineSwitch("LC"), (int(c.after) & 1) != 0);
    EXPECT_EQ(engineSwitch("RC"), (int(c.after) & 2) != 0);
    EXPECT_EQ(undo().undoCount(), 1u);
    EXPECT_EQ(undo().undoName(), "Modify Input Channels");

    ASSERT_TRUE(stepBack());
    bar->updateFromEngine();
    EXPECT_EQ(bar->inputChannels(), before) << "undo restores both switches";
    QObject::disconnect(bar.get(), &QTitleBar::inputChannelsChanged, nullptr, nullptr);
    QObject::disconnect(bar.get(), &QTitleBar::inputChannelsToggled, nullptr, nullptr);
  }

  // A value outside the enumeration (QML passes numbers) changes nothing.
  setChannels(true, false);
  undo().clear();
  QSignalSpy toggled(bar.get(), &QTitleBar::inputChannelsToggled);
  bar->toggleInputChannel(Channels(7));
  EXPECT_EQ(toggled.count(), 1);
  EXPECT_EQ(bar->inputChannels(), Channels::Left);
  EXPECT_EQ(undo().undoCount(), 0u);
}

TEST(TitleBarWithoutAudio, BindsNothingAndOnlyAnnouncesToggles) {
  VL::ORA::COMP::InOutProcessorComp component;
  ASSERT_EQ(component.audio(), nullptr);
  QTitleBar bar(&component);
  EXPECT_TRUE(bar.parameters().isEmpty());
  EXPECT_EQ(bar.inputChannels(), Channels::None);
  QSignalSpy toggled(&bar, &QTitleBar::inputChannelsToggled);
  bar.toggleInputChannel(Channels::Stereo);
  EXPECT_EQ(toggled.count(), 1);
  EXPECT_EQ(bar.inputChannels(), Channels::None);

  // The meters take what the editor passes, bad levels included.
  bar.setMeterLevels(0.25f, std::numeric_limits<float>::quiet_NaN(), -1.0f, std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(bar.leftInputLevelMeter()->value(), 0.5f);
  EXPECT_EQ(bar.rightInputLevelMeter()->value(), 0.0f);
  EXPECT_EQ(bar.leftOutputLevelMeter()->value(), 0.0f);
  EXPECT_EQ(bar.rightOutputLevelMeter()->value(), 1.0f);
  EXPECT_TRUE(bar.rightOutputLevelMeter()->peak());
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
