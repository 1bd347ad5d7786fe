// The product editor over the product's instrument that read the M1 rack's
// chunk, on Qt's offscreen platform: what the opened view publishes, the
// refresh tick's polling (wheel pause, power, meters, MIDI channel, host
// automation) and the calls the documents make.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/stream.h"
#include "rack/component/parameter.h"
#include "rack/database/ui_database.h"
#include "rack/tables/amp_name_lists.h"
#include "tests/host/shell/ampora_instrument_fixture.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QColor>
#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml>

#include "support/qt_test_main.h"
#include "ui/editor/ampora_editor.h"
#include "ui/libs/quick/pointer_system.h"
#include "ui/objects/panel/component_ui.h"
#include "ui/objects/panel/level_meter.h"
#include "ui/objects/shell/preferences.h"
#include "ui/objects/shell/title_bar.h"
#include "ui/objects/shell/visible_overlay.h"
#include "support/file_bytes.h"

using vl::ampora::gui::AmporaEditor;
using vl::ampora::qt::QVisibleOverlay;

namespace {

void flushDeletions() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

using ampora_test::readM1Chunk;

// A settings store in a temporary folder, an instrument that read the M1
// rack and an editor over it (not yet shown).
class EditorOverM1 : public ::testing::Test, public ampora_test::InstrumentRig {
 protected:
  void SetUp() override {
    VL::GP::setRegistryHiveFolders(dir_.filePath(QStringLiteral("user")).toStdString(),
                                   dir_.filePath(QStringLiteral("machine")).toStdString());
    VL::GP::registryInit("Ampora 6");
    start(88200);
    const std::vector<uint8_t> chunk = readM1Chunk();
    ASSERT_FALSE(chunk.empty()) << "the build writes the M1 rack's chunk";
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
    ASSERT_TRUE(instrument->setChunk(stream, false, chunk.size()));
    passInputThrough();
    // The cabinet's responses are content this build need not have made:
    // switched off, it passes the amplifier's output on.
    if (VL::ORA::COMP::Component* cabinet = rack().findNthOfType(VL::ORA::kCabinetComponentTypeId, 1))
      if (VL::ORA::COMP::ParameterBase* power = cabinet->audio()->findParameter("Pwr")) power->setValue(false);
    editor = std::make_unique<AmporaEditor>(instrument);
  }
  void TearDown() override {
    editor.reset();
    flushDeletions();
    host.reset();
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  QVariant contextProperty(const char* name) const {
    return editor->engine()->rootContext()->contextProperty(QString::fromLatin1(name));
  }
  // Blocks of the host's input through the instrument; `click` puts one
  // full-scale sample into the first of them.
  void play(int blocks, bool click = false) {
    ampora_test::HostBuffers b(4, 2, 128);
    for (int i = 0; i < blocks; ++i) {
      b.in[0][5] = b.in[1][5] = (click && i == 0) ? 1.0f : 0.0f;
      run(b);
    }
  }
  vl::ampora::qt::QTitleBar& titleBar() const { return *editor->titleBar(); }
  std::vector<float> meters() const {
    return {titleBar().leftInputLevelMeter()->value(), titleBar().rightInputLevelMeter()->value(),
            titleBar().leftOutputLevelMeter()->value(), titleBar().rightOutputLevelMeter()->value()};
  }

  QTemporaryDir dir_;
  std::unique_ptr<AmporaEditor> editor;
};

TEST_F(EditorOverM1, OpeningPublishesTheContextTheSingletonsAndTheWindowAtTheDimensionsSize) {
  editor->setupQml();
  ASSERT_NE(editor->rootItem(), nullptr);
  for (const char* name : {"editor", "qTitleBar", "qPreferences", "qKeyboardHandler", "qContextHelp", "qVisibleOverlay",
                           "qAudioSettings"}) {
    const QVariant value = contextProperty(name);
    EXPECT_TRUE(value.isValid()) << name;
    EXPECT_NE(value.value<QObject*>(), nullptr) << name;
  }
  // The rack model and its header list the rack; the browser model shows
  // the instrument's preset library.
  for (const char* name : {"qRack", "qRackHeader", "qBrowserModel"})
    EXPECT_NE(contextProperty(name).value<QObject*>(), nullptr) << name;
  // The plug-in has no audio controllers: published, as null.
  for (const char* name : {"audioSettingsController", "audioRoutingController", "midiDeviceController"}) {
    const QVariant value = contextProperty(name);
    EXPECT_TRUE(value.isValid()) << name << " is published";
    EXPECT_EQ(value.value<QObject*>(), nullptr) << name;
  }
  EXPECT_FLOAT_EQ(contextProperty("viewScaleFactor").toFloat(), 1.0f);
  EXPECT_EQ(contextProperty("editor").value<QObject*>(), editor.get());

  const QList<int> ids = AmporaEditor::singletonTypeIds();
  ASSERT_EQ(ids.size(), 7);
  for (int i = 0; i < 7; ++i) {
    const char* name = AmporaEditor::kSingletons[i].name;
    EXPECT_GE(ids.at(i), 0) << name;
    EXPECT_EQ(qmlTypeId(name, 1, 0, name), ids.at(i)) << name << " 1.0";
  }

  EXPECT_EQ(editor->currentSize(), QSize(1110, 780));
  ASSERT_NE(editor->quickWindow(), nullptr);
  EXPECT_EQ(editor->quickWindow()->size(), QSize(1110, 780));
  EXPECT_EQ(editor->quickWindow()->format().samples(), 8);

  // The title bar's panel is the rack header's, with its eight parameter
  // objects; the instrument knows the tick's thread.
  EXPECT_EQ(titleBar().parameters().size(), 8);
  EXPECT_EQ(instrument->uiThread(), std::this_thread::get_id());

  // A second view leaves one refresh timer.
  editor->setupQml();
  EXPECT_EQ(QAbstractEventDispatcher::instance()->registeredTimers(editor.get()).size(), 1);
  EXPECT_TRUE(editor->tickRunning());
}

TEST_F(EditorOverM1, OpeningAndClosingTenTimesLeavesNoEngine) {
  editor.reset();
  flushDeletions();
  for (int i = 0; i < 10; ++i) {
    AmporaEditor cycle(instrument);
    cycle.setupQml();
    ASSERT_NE(cycle.rootItem(), nullptr) << i;
    cycle.tick();
  }
  flushDeletions();
  EXPECT_EQ(VL::AB::EditorQML::liveEngineCount(), 0);
}

TEST_F(EditorOverM1, TheWheelStaysWithTheRackForThirtyTicksThenFollowsThePreference) {
  for (const bool preference : {true, false}) {
    SCOPED_TRACE(preference);
    editor->preferences()->setWheelForControlsEnabled(preference);
    EXPECT_EQ(editor->wheelForControlsEnabled(), preference);
    int changes = 0;
    auto counter = QObject::connect(editor.get(), &AmporaEditor::wheelForControlsEnabledChanged, [&] { ++changes; });
    editor->startRackScrolling();
    EXPECT_FALSE(editor->wheelForControlsEnabled());
    for (int i = 1; i < AmporaEditor::kScrollTicks; ++i) editor->tick();
    EXPECT_FALSE(editor->wheelForControlsEnabled()) << "after 29 ticks";
    editor->tick();
    EXPECT_EQ(editor->wheelForControlsEnabled(), preference);
    EXPECT_EQ(changes, preference ? 2 : 0);
    QObject::disconnect(counter);
  }
}

TEST_F(EditorOverM1, TheTickFollowsPowerMetersMidiChannelAndHostAutomation) {
  // Running with a click: the meters light, the button is on.
  play(20);
  editor->tick();
  play(1, true);
  play(20);
  editor->tick();
  EXPECT_EQ(titleBar().powerButtonState(), QStringLiteral("On"));
  const std::vector<float> lit = meters();
  EXPECT_GT(lit[0], 0.0f) << "input left";
  EXPECT_GT(lit[2], 0.0f) << "a click twenty blocks ago still lights the output meter";
  EXPECT_GT(lit[3], 0.0f);

  // The engine stops: four zeros and "Off" at the next tick.
  play(1, true);
  sound()->setRunState(0);
  editor->tick();
  EXPECT_EQ(meters(), std::vector<float>(4, 0.0f));
  EXPECT_EQ(titleBar().powerButtonState(), QStringLiteral("Off"));
  sound()->setRunState(1);

  // A MIDI channel the engine changed shows within five ticks.
  const int before = editor->preferences()->midiChannel();
  sound()->setMidiChannel(before == 3 ? 4 : 3);
  int ticks = 0;
  while (editor->preferences()->midiChannel() == before && ticks < 10) {
    editor->tick();
    ++ticks;
  }
  EXPECT_LE(ticks, 5);
  EXPECT_EQ(editor->preferences()->midiChannel(), before == 3 ? 4 : 3);

  // Host automation of the master volume reaches the title bar's "MV"
  // within two ticks.
  VL::ORA::COMP::ParameterBase* mv = rack().headerComponent()->audio()->findParameter("MV");
  ASSERT_NE(mv, nullptr);
  const int32_t index = mv->automationIndex();
  ASSERT_GE(index, 0) << "the master volume has its host number";
  auto* shown = titleBar().parameters().value(QStringLiteral("MV")).value<QObject*>();
  ASSERT_NE(shown, nullptr);
  instrument->setParameter(index, 0.25f);
  play(2);
  editor->tick();
  editor->tick();
  EXPECT_NEAR(shown->property("normalizedValue").toFloat(), 0.25f, 1e-4f);
}

// Audio on its own thread beside a ticking editor: the tick takes the
// meters' peaks without a lock the audio thread would have to try, so no
// block is lost to it (a build with ThreadSanitizer checks the sharing).
TEST_F(EditorOverM1, AudioBesideTheTickLosesNoBlockAndLightsTheMeters) {
  std::atomic<bool> stop{false};
  const uint64_t busyBefore = instrument->busyBlocks();
  std::thread audio([&] {
    ampora_test::HostBuffers b(4, 2, 128);
    for (int i = 0; !stop.load(); ++i) {
      for (int f = 0; f < 128; ++f)
        b.in[0][size_t(f)] = b.in[1][size_t(f)] = 0.3f * std::sin(0.05f * float(i * 128 + f));
      run(b);
    }
  });
  float highest = 0.0f;
  for (int i = 0; i < 200; ++i) {
    editor->tick();
    highest = std::max(highest, titleBar().leftOutputLevelMeter()->value());
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  stop.store(true);
  audio.join();
  EXPECT_GT(highest, 0.0f);
  EXPECT_GT(titleBar().leftInputLevelMeter()->value(), 0.0f);
  EXPECT_EQ(instrument->busyBlocks(), busyBefore) << "no block found the rack held by the tick";
}

// The output meter keeps the highest section peak until the editor takes
// it: a click followed by quieter sections is still seen, and a take
// resets it.
TEST(UIDatabaseMeters, TheOutputPeakIsTheMaximumSinceTheLastTake) {
  VL::ORA::DB::UIDatabase ui;
  struct Case {
    std::vector<std::pair<float, float>> sections;
    float left, right;
  } cases[] = {
      {{{0.9f, 0.1f}, {0.01f, 0.5f}, {0.0f, 0.0f}}, 0.9f, 0.5f},
      {{}, 0.0f, 0.0f},
      {{{std::nanf(""), 0.2f}, {0.3f, std::nanf("")}}, 0.3f, 0.2f},
  };
  for (const Case& c : cases) {
    for (const auto& s : c.sections) ui.setMeters(s.first, s.second);
    float left = -1.0f, right = -1.0f;
    ui.takeMeters(left, right);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    ui.takeMeters(left, right);
    EXPECT_EQ(left, 0.0f) << "the take resets";
    EXPECT_EQ(right, 0.0f);
  }
}

// A pointer system that counts, in place of the system's.
class CountingPointer : public vl::quick::support::PointerSystem {
 public:
  QPoint position() override { return {}; }
  void setPosition(const QPoint&) override {}
  int showPointer(bool show) override { return counter += show ? 1 : -1; }
  int monitorScalePercent() override { return 0; }
  int counter = 0;
};

TEST_F(EditorOverM1, TheDocumentsCallsSetOverlaysCursorsAndTheAudioTab) {
  editor->setupQml();
  EXPECT_FALSE(editor->showAudioSettingsPreferencesTab());
  editor->openAudioSettings();
  EXPECT_EQ(editor->visibleOverlay()->dialogOverlay(), QVisibleOverlay::DialogOverlay::PreferencesScreen);
  EXPECT_TRUE(editor->showAudioSettingsPreferencesTab());
  EXPECT_FALSE(editor->showAudioSettingsPreferencesTab()) << "once per request";

  const struct {
    void (AmporaEditor::*call)();
    QVisibleOverlay::DialogOverlay overlay;
  } overlays[] = {
      {&AmporaEditor::showRackPresetSaveCurrentAsOverlay, QVisibleOverlay::DialogOverlay::RackPresetSaveCurrentAs},
      {&AmporaEditor::showRackPresetSaveNewAsOverlay, QVisibleOverlay::DialogOverlay::RackPresetSaveNewAs},
      {&AmporaEditor::showPreferences, QVisibleOverlay::DialogOverlay::PreferencesScreen},
  };
  for (const auto& o : overlays) {
    (editor.get()->*o.call)();
    EXPECT_EQ(editor->visibleOverlay()->dialogOverlay(), o.overlay);
  }

  // Drag state: one signal per change; the override cursor is the editor's
  // own and goes with the standard cursor.
  int dragSignals = 0;
  QObject::connect(editor.get(), &AmporaEditor::isComponentDraggingChanged, [&] { ++dragSignals; });
  const QCursor* hostCursor = QGuiApplication::overrideCursor();
  editor->setDragMouseCursor();
  editor->setDragMouseCursor();
  EXPECT_TRUE(editor->isComponentDragging());
  EXPECT_EQ(dragSignals, 1);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
  editor->setStandardMouseCursor();
  editor->setStandardMouseCursor();
  EXPECT_FALSE(editor->isComponentDragging());
  EXPECT_EQ(dragSignals, 2);
  EXPECT_EQ(QGuiApplication::overrideCursor(), hostCursor);

  // Hiding through the pointer layer: one step down however often, one
  // step back.
  CountingPointer pointer;
  vl::quick::support::PointerSystem* previous = vl::quick::support::setPointerSystem(&pointer);
  editor->hideMouseCursor();
  editor->hideMouseCursor();
  EXPECT_EQ(pointer.counter, -1);
  editor->unhideMouseCursor();
  EXPECT_EQ(pointer.counter, 0);
  editor->hideMouseCursor();
  editor.reset();
  EXPECT_EQ(pointer.counter, 0) << "a closing editor shows the pointer again";
  vl::quick::support::setPointerSystem(previous);
}

TEST_F(EditorOverM1, ABrokenMainDocumentGivesTheRedWindowAndTheTickGoesOn) {
  editor.reset();
  const QString root = dir_.filePath(QStringLiteral("src"));
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/qt/qml")));
  QFile main(root + QStringLiteral("/qt/qml/main.qml"));
  ASSERT_TRUE(main.open(QIODevice::WriteOnly));
  main.write("import QtQuick 2.15\nItem { width: \n");
  main.close();
  ASSERT_TRUE(VL::GP::registryWriteString("AmporaSourceRootPath", root.toStdString()));
  editor = std::make_unique<AmporaEditor>(instrument);
  int errors = 0;
  QObject::connect(editor.get(), &AmporaEditor::onQMLLoadError, [&] { ++errors; });
  editor->setupQml();
  EXPECT_EQ(errors, 1);
  ASSERT_NE(editor->quickWindow(), nullptr);
  EXPECT_EQ(editor->quickWindow()->size(), QSize(800, 600));
  EXPECT_EQ(editor->quickWindow()->color(), QColor(Qt::red));
  EXPECT_TRUE(editor->tickRunning());
  const int before = editor->tickCount();
  QElapsedTimer waited;
  waited.start();
  while (editor->tickCount() < before + 2 && waited.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_GE(editor->tickCount(), before + 2);
}

// Without an instrument the editor opens and ticks.
TEST(AmporaEditorWithoutInstrument, OpensAndTicks) {
  AmporaEditor editor(nullptr);
  editor.setupQml();
  ASSERT_NE(editor.rootItem(), nullptr);
  editor.tick();
  EXPECT_EQ(editor.titleBar()->powerButtonState(), QStringLiteral("Off"));
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
