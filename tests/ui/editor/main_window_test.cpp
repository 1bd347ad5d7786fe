// The editor's main window over the M1 rack (offscreen, software scene
// graph): its layout and height grip, the title bar, the overlay layer and
// its families (veil, focus and shortcuts), the message box, the status
// overlays, the preferences and the preset save-as dialogs, driven through
// the view models and through pointer events in the editor's window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlContext>
#include <QThread>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QWheelEvent>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/qt_test_main.h"
#include "tests/ui/editor/editor_fixture.h"
#include "tests/ui/objects/browser_library_fixture.h"
#include "ui/browser/browser_model.h"
#include "ui/objects/browser/browser_connectors.h"
#include "ui/objects/rack/rack_header.h"
#include "ui/objects/shell/app_info.h"
#include "ui/objects/shell/dimensions.h"
#include "ui/objects/shell/keyboard_handler.h"
#include "ui/objects/shell/message_box.h"
#include "ui/objects/shell/preferences.h"
#include "ui/objects/shell/title_bar.h"
#include "ui/objects/shell/visible_overlay.h"

namespace {

using vl::ampora::qt::QMessageBoxButton;
using vl::ampora::qt::QRackHeader;
using vl::ampora::qt::QVisibleOverlay;
using Dialog = QVisibleOverlay::DialogOverlay;
using Status = QVisibleOverlay::StatusOverlay;
using Application = QVisibleOverlay::ApplicationOverlay;
using Confirmation = QVisibleOverlay::ConfirmationOverlay;

// The item named `name` under `root`: in the visual tree (where repeaters
// and loaders put their items) or among the QObject children.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (root == nullptr) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return root->findChild<QQuickItem*>(name);
}

void settle() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

class MainWindowTest : public ampora_test::EditorM1Test {
 protected:
  void openEditor(bool standalone = false) {
    makeEditor(standalone);
    open();
    settle();
    ASSERT_NE(root(), nullptr);
  }
  QQuickItem* root() const { return editor->rootItem(); }
  QQuickWindow* window() const { return editor->quickWindow(); }
  QVisibleOverlay& overlay() const { return *editor->visibleOverlay(); }
  QQuickItem* item(const char* name) const {
    QQuickItem* found = findItem(root(), QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  static bool shown(const QQuickItem* item) { return item != nullptr && item->isVisible(); }
  // The item's rectangle in the root's (unscaled) coordinates.
  QRectF rectOf(QQuickItem* item) const {
    return QRectF(item->mapToItem(root(), QPointF(0, 0)), QSizeF(item->width(), item->height()));
  }
  QPointF centreOf(QQuickItem* item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }

  void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, at, window()->mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window(), &event);
  }
  void click(QPointF at) {
    mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    settle();
  }
  // Positioners lay out their items while the window polishes, before it
  // renders: a frame is drawn before a position is read.
  void render() { (void)window()->grabWindow(); }
  void click(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    render();
    click(centreOf(item));
  }
  void wheel(QPointF at) {
    QWheelEvent event(at, window()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window(), &event);
    settle();
  }
  bool keyboardEnabled() const { return editor->keyboardHandler()->enabled(); }
};

// The main window's frame at start, without the browser and with the debug
// line; the three loaders reload on the editor's signal.
TEST_F(MainWindowTest, LaysOutTheBrowserColumnAndTheRackFrame) {
  openEditor();
  EXPECT_EQ(root()->width(), 1110);
  EXPECT_EQ(root()->height(), 780);
  EXPECT_EQ(rectOf(item("browserColumn")), QRectF(0, 42, 340, 738));
  EXPECT_EQ(rectOf(item("rackFrame")), QRectF(342, 42, 768, 739));
  EXPECT_EQ(item("titleBarLoader")->height(), 40);
  EXPECT_FALSE(shown(item("veil")));
  EXPECT_FALSE(shown(item("debugLine")));

  editor->dimensions()->setBrowserVisible(false);
  settle();
  EXPECT_EQ(root()->width(), 768);
  EXPECT_FALSE(shown(item("browserColumn")));
  EXPECT_EQ(item("browserColumn")->width(), 340) << "keeps its width while hidden";
  EXPECT_EQ(rectOf(item("rackFrame")).left(), 0);
  EXPECT_EQ(rectOf(item("rackFrame")).width(), 768);
  editor->dimensions()->setBrowserVisible(true);

  editor->setDebugPanelVisible(true);
  editor->setDebugPanelText(QStringLiteral("debug text"));
  settle();
  EXPECT_TRUE(shown(item("debugLine")));
  EXPECT_EQ(rectOf(item("mainFrame")).bottom(), 780 - 22);
  editor->setDebugPanelVisible(false);
  settle();
  EXPECT_EQ(rectOf(item("mainFrame")).bottom(), 780);

  auto* titleBarLoader = item("titleBarLoader");
  auto* overlayLoader = item("overlayLoader");
  const QObject* titleBar = titleBarLoader->property("item").value<QObject*>();
  const QObject* layer = overlayLoader->property("item").value<QObject*>();
  ASSERT_NE(titleBar, nullptr);
  ASSERT_NE(layer, nullptr);
  QSignalSpy titleBarReloaded(titleBarLoader, SIGNAL(itemChanged()));
  QSignalSpy layerReloaded(overlayLoader, SIGNAL(itemChanged()));
  emit editor->reloadQml();
  settle();
  EXPECT_GE(titleBarReloaded.count(), 2) << "emptied and loaded again";
  EXPECT_GE(layerReloaded.count(), 2);
  EXPECT_NE(titleBarLoader->property("item").value<QObject*>(), nullptr);
  EXPECT_NE(overlayLoader->property("item").value<QObject*>(), nullptr);
}

// One move of the grip from a start height: the new height is quantised down
// to a multiple of 20, and the dimensions model keeps its minimum.
TEST_F(MainWindowTest, TheHeightGripAsksForHeightsInStepsOfTwenty) {
  openEditor();
  struct Case {
    int start;
    int dy;
    int expected;
  };
  const Case cases[] = {{700, 9, 700},   {700, 25, 720},    {700, -25, 660},
                        {660, -45, 640}, {700, -5000, 640}, {700, 1000000, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " moved " + std::to_string(c.dy));
    editor->dimensions()->setHeight(c.start);
    settle();
    ASSERT_EQ(editor->dimensions()->height(), c.start);
    auto* grip = item("heightGrip");
    const QPointF from = centreOf(grip);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPointF(0, c.dy), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPointF(0, c.dy), Qt::LeftButton, Qt::NoButton);
    settle();
    if (c.expected >= 0) {
      EXPECT_EQ(editor->dimensions()->height(), c.expected);
    } else {
      // A huge drag: the model's own upper limit.
      EXPECT_GT(editor->dimensions()->height(), 700);
      EXPECT_LT(editor->dimensions()->height(), 1000000);
    }
  }
  // The grip's own rule, also for the request the model refuses.
  QVariant asked;
  ASSERT_TRUE(QMetaObject::invokeMethod(item("heightGrip"), "requestedHeight", Q_RETURN_ARG(QVariant, asked),
                                        Q_ARG(QVariant, 660), Q_ARG(QVariant, 100), Q_ARG(QVariant, 55)));
  EXPECT_EQ(asked.toInt(), 600);
}

// A dialog disables and veils the main frame, takes the rack's focus and
// switches the shortcuts off; "none" reverses it. A status hides the
// dialog, a message box the about screen, each until it closes.
TEST_F(MainWindowTest, OverlaysVeilTheFrameAndHideEachOtherByFamily) {
  openEditor();
  auto* frame = item("mainFrame");
  auto* preferences = item("preferences");
  auto* about = item("aboutScreen");
  ASSERT_TRUE(frame->isEnabled());
  EXPECT_TRUE(keyboardEnabled());

  overlay().setDialogOverlay(Dialog::PreferencesScreen);
  settle();
  EXPECT_FALSE(frame->isEnabled());
  EXPECT_FALSE(frame->hasActiveFocus());
  EXPECT_FALSE(item("rackLoader")->hasActiveFocus());
  EXPECT_TRUE(shown(item("veil")));
  EXPECT_TRUE(shown(preferences));
  EXPECT_FALSE(keyboardEnabled());

  overlay().setStatusOverlay(Status::StatusOverlay);
  settle();
  EXPECT_FALSE(shown(preferences)) << "a status hides the dialogs";
  EXPECT_TRUE(shown(item("statusOverlay")));
  overlay().setStatusOverlay(Status::NoStatusOverlay);
  settle();
  EXPECT_TRUE(shown(preferences)) << "and brings them back";
  EXPECT_FALSE(keyboardEnabled()) << "the dialog is still open";

  QSignalSpy dialogChanges(&overlay(), &QVisibleOverlay::dialogOverlayChanged);
  overlay().setDialogOverlay(Dialog::PreferencesScreen);
  EXPECT_EQ(dialogChanges.count(), 0) << "the current value again emits nothing";

  overlay().setDialogOverlay(Dialog::NoDialogOverlay);
  settle();
  EXPECT_TRUE(frame->isEnabled());
  EXPECT_FALSE(shown(item("veil")));
  EXPECT_TRUE(keyboardEnabled());

  overlay().setApplicationOverlay(Application::AboutScreen);
  settle();
  EXPECT_TRUE(shown(about));
  EXPECT_EQ(about->width(), 640);
  EXPECT_EQ(about->height(), 390);
  editor->showMessageBox(QString(), QStringLiteral("A question"), {QMessageBoxButton(QStringLiteral("OK"))});
  settle();
  EXPECT_EQ(overlay().confirmationOverlay(), Confirmation::MessageBoxOverlay);
  EXPECT_FALSE(shown(about)) << "a message box hides the about screen";
  EXPECT_FALSE(keyboardEnabled()) << "hiding the about screen leaves the shortcuts off";
  click(item("messageBoxButton0"));
  EXPECT_EQ(overlay().confirmationOverlay(), Confirmation::NoConfirmationOverlay);
  EXPECT_TRUE(shown(about)) << "back once the box closed";
  EXPECT_FALSE(keyboardEnabled());

  // Clicks and the wheel over the about screen's surroundings reach nothing:
  // the browser button under the shield keeps the browser shown.
  auto* browserButton = item("browserButton");
  wheel(centreOf(browserButton));
  click(browserButton);
  EXPECT_TRUE(editor->dimensions()->browserVisible());
  EXPECT_EQ(overlay().applicationOverlay(), Application::AboutScreen);
  // A click on the screen itself closes it.
  click(QPointF(centreOf(about).x(), about->mapToScene(QPointF(0, about->height() - 5)).y()));
  EXPECT_EQ(overlay().applicationOverlay(), Application::NoApplicationOverlay);
  EXPECT_TRUE(keyboardEnabled());
  EXPECT_TRUE(frame->isEnabled());
}

// Message boxes: no title line for an empty title, 70-wide buttons that run
// their action once and close the box, an action that opens the next box
// leaves that one open, and odd button counts keep the window working.
TEST_F(MainWindowTest, MessageBoxButtonsRunTheirActionOnceAndClose) {
  openEditor();
  int runs[3] = {0, 0, 0};
  editor->showMessageBox(QString(), QStringLiteral("Pick one"),
                         {QMessageBoxButton(QStringLiteral("A"), [&runs] { ++runs[0]; }),
                          QMessageBoxButton(QStringLiteral("B"), [&runs] { ++runs[1]; }),
                          QMessageBoxButton(QStringLiteral("C"), [&runs] { ++runs[2]; })});
  settle();
  EXPECT_FALSE(shown(item("messageBoxTitle")));
  for (const char* name : {"messageBoxButton0", "messageBoxButton1", "messageBoxButton2"})
    EXPECT_EQ(item(name)->width(), 70) << name;
  render();
  auto* second = item("messageBoxButton1");
  const QPointF at = centreOf(second);
  click(at);
  click(at);
  EXPECT_EQ(runs[0], 0);
  EXPECT_EQ(runs[1], 1);
  EXPECT_EQ(runs[2], 0);
  EXPECT_EQ(overlay().confirmationOverlay(), Confirmation::NoConfirmationOverlay);

  editor->showMessageBox(QStringLiteral("Title"), QStringLiteral("Text"), {});
  settle();
  EXPECT_TRUE(shown(item("messageBoxTitle")));
  overlay().setConfirmationOverlay(Confirmation::NoConfirmationOverlay);
  std::vector<QMessageBoxButton> ten;
  for (int i = 0; i < 10; ++i) ten.emplace_back(QString::number(i));
  editor->showMessageBox(QString(), QStringLiteral("Ten"), ten);
  settle();
  EXPECT_TRUE(shown(item("messageBoxButton9")));
  click(item("messageBoxButton9"));
  EXPECT_EQ(overlay().confirmationOverlay(), Confirmation::NoConfirmationOverlay);

  // "Reset Library" asks first: "NO" resets nothing; "YES" requests the
  // reset and the notice that follows stays open.
  QSignalSpy resets(editor->preferences(), &vl::ampora::qt::QPreferences::resetLibraryTriggered);
  editor->confirmResetLibrary();
  settle();
  ASSERT_EQ(editor->messageBoxViewModel()->buttons().size(), 2);
  EXPECT_EQ(item("messageBoxButton0")->property("text").toString(), QStringLiteral("NO"));
  click(item("messageBoxButton0"));
  EXPECT_EQ(resets.count(), 0);
  editor->confirmResetLibrary();
  settle();
  EXPECT_EQ(item("messageBoxButton1")->property("text").toString(), QStringLiteral("YES"));
  click(item("messageBoxButton1"));
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(overlay().confirmationOverlay(), Confirmation::MessageBoxOverlay) << "the restart notice shows";
  EXPECT_TRUE(editor->messageBoxViewModel()->text().contains(QStringLiteral("restart")));
}

// The status closes through its one-second timer, started by each new text
// that is not empty; the scan status keeps open until the scan is complete.
TEST_F(MainWindowTest, StatusOverlaysCloseOnTheirTimer) {
  openEditor();
  auto* status = item("statusOverlay");
  auto* timer = status->property("closeTimer").value<QObject*>();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->property("interval").toInt(), 1000);
  overlay().setStatusOverlay(Status::StatusOverlay);
  editor->setStatusText(QStringLiteral("Saved"));
  settle();
  EXPECT_TRUE(timer->property("running").toBool());
  QMetaObject::invokeMethod(timer, "stop");
  editor->setStatusText(QString());
  EXPECT_FALSE(timer->property("running").toBool()) << "an empty text does not restart it";
  editor->setStatusText(QStringLiteral("Saved again"));
  EXPECT_TRUE(timer->property("running").toBool());
  QMetaObject::invokeMethod(timer, "triggered");
  settle();
  EXPECT_EQ(overlay().statusOverlay(), Status::NoStatusOverlay);
  EXPECT_FALSE(shown(status));

  auto* scan = item("browserScanningStatusOverlay");
  auto* scanTimer = scan->property("closeTimer").value<QObject*>();
  overlay().setStatusOverlay(Status::BrowserScanningStatusOverlay);
  settle();
  EXPECT_TRUE(shown(scan));
  EXPECT_TRUE(scan->property("keepOpen").toBool());
  editor->setStatusText(QStringLiteral("Scanning 1"));
  editor->setStatusText(QStringLiteral("Scanning 2"));
  EXPECT_FALSE(scanTimer->property("running").toBool()) << "texts during the scan";
  overlay().setStatusOverlay(Status::BrowserScanningStatusCompleteOverlay);
  settle();
  EXPECT_TRUE(shown(scan));
  EXPECT_FALSE(scan->property("keepOpen").toBool());
  EXPECT_TRUE(scanTimer->property("running").toBool());
  QMetaObject::invokeMethod(scanTimer, "triggered");
  settle();
  EXPECT_EQ(overlay().statusOverlay(), Status::NoStatusOverlay);
}

QStringList pageButtonTexts(QQuickItem* root) {
  QStringList texts;
  for (int i = 0; i < 8; ++i)
    if (auto* button = findItem(root, QStringLiteral("preferencesPageButton%1").arg(i)))
      texts << button->property("text").toString();
  return texts;
}

// The plug-in's pages, the MIDI channel choice and the page that shows.
TEST_F(MainWindowTest, PreferencesOfThePluginHaveNoAudioPage) {
  openEditor();
  overlay().setDialogOverlay(Dialog::PreferencesScreen);
  settle();
  EXPECT_EQ(pageButtonTexts(root()), (QStringList{"General", "MIDI", "Library"}));
  EXPECT_EQ(item("preferences")->height(), 440);
  auto* midiBox = item("midiChannelBox");
  QMetaObject::invokeMethod(midiBox, "activated", Q_ARG(int, 16));
  EXPECT_EQ(editor->preferences()->midiChannel(), 16) << "Omni";
  QMetaObject::invokeMethod(midiBox, "activated", Q_ARG(int, 0));
  EXPECT_EQ(editor->preferences()->midiChannel(), 0);
  // Choosing "Library" shows the library page.
  auto* bar = item("preferencesNavigationBar");
  bar->setProperty("currentIndex", 2);
  settle();
  EXPECT_TRUE(shown(item("resetButton")));
  EXPECT_FALSE(shown(midiBox));
  EXPECT_FALSE(shown(item("readMoreButton"))) << "no article address set";
  // Outside sound-design mode the page ends after the path field.
  EXPECT_FALSE(shown(item("exportButton")));
  click(item("resetButton"));
  EXPECT_EQ(overlay().confirmationOverlay(), Confirmation::MessageBoxOverlay) << "asks first";
}

TEST_F(MainWindowTest, PreferencesOfTheApplicationOpenOnAudioWhenAsked) {
  openEditor(true);
  EXPECT_EQ(pageButtonTexts(root()), (QStringList{"General", "Audio", "MIDI", "Library"}));
  EXPECT_EQ(item("preferences")->height(), 576);
  editor->openAudioSettings();
  settle();
  EXPECT_EQ(overlay().dialogOverlay(), Dialog::PreferencesScreen);
  EXPECT_EQ(item("preferencesNavigationBar")->property("currentIndex").toInt(), 1);

  // Latencies from the slider: multiples of 32 in 32..2048.
  QQuickItem* audioPage = nullptr;
  for (QObject* up = item("latencySlider"); up != nullptr; up = up->parent())
    if (up->metaObject()->indexOfMethod("quantisedLatency(QVariant)") >= 0) {
      audioPage = qobject_cast<QQuickItem*>(up);
      break;
    }
  ASSERT_NE(audioPage, nullptr);
  const std::pair<double, int> latencies[] = {{0, 32},      {47, 32},    {50, 64}, {256, 256},
                                              {2047, 2048}, {1e9, 2048}, {-5, 32}, {qQNaN(), 32}};
  for (const auto& latency : latencies) {
    QVariant result;
    QMetaObject::invokeMethod(audioPage, "quantisedLatency", Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, latency.first));
    EXPECT_EQ(result.toInt(), latency.second) << latency.first;
  }
  // Without a device settings panel the row is hidden.
  EXPECT_FALSE(shown(item("deviceSettingsButton")));
}

// The rack save dialog: the suggestion fully selected; the answers of the
// rack header shown in the error line; names with markup shown literally.
TEST_F(MainWindowTest, RackSaveDialogHandlesEveryAnswer) {
  openEditor();
  QRackHeader* header = editor->rackHeader();
  ASSERT_NE(header, nullptr);
  QRackHeader::SavePresetError answer = QRackHeader::SavePresetError::PresetExists;
  std::vector<QString> saved;
  header->setSavePresetCallback([&](QString name, QRackHeader::PresetMetadataAction) {
    saved.push_back(name);
    return answer;
  });
  header->setSuggestPresetNameCallback(
      [](QString name, QRackHeader::PresetMetadataAction) { return name.isEmpty() ? "Suggested" : name + " 2"; });

  overlay().setDialogOverlay(Dialog::RackPresetSaveCurrentAs);
  settle();
  auto* dialog = item("rackPresetSaveCurrentAs");
  auto* field = item("presetNameField");
  for (QQuickItem* candidate : dialog->findChildren<QQuickItem*>(QStringLiteral("presetNameField"))) field = candidate;
  ASSERT_TRUE(shown(dialog));
  EXPECT_FALSE(keyboardEnabled());
  EXPECT_EQ(dialog->property("presetName").toString(), QStringLiteral("Suggested"));
  EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("Suggested"));

  const QString tried = QStringLiteral("<b>x</b> & \"y\"");
  dialog->setProperty("presetName", tried);
  QMetaObject::invokeMethod(dialog, "accepted");
  settle();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.back(), tried);
  EXPECT_EQ(overlay().dialogOverlay(), Dialog::RackPresetSaveCurrentAs) << "stays open";
  const QString message = dialog->property("errorMessage").toString();
  EXPECT_TRUE(message.contains(QStringLiteral("<strong>&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;</strong>")))
      << message.toStdString();
  EXPECT_EQ(dialog->property("presetName").toString(), tried + " 2");

  answer = QRackHeader::SavePresetError::NameEmpty;
  dialog->setProperty("presetName", QString());
  QMetaObject::invokeMethod(dialog, "accepted");
  EXPECT_EQ(dialog->property("errorMessage").toString(), QStringLiteral("Please enter a preset name."));
  EXPECT_EQ(dialog->property("presetName").toString(), QString());

  answer = QRackHeader::SavePresetError::NameInvalid;
  QMetaObject::invokeMethod(dialog, "accepted");
  EXPECT_EQ(dialog->property("errorMessage").toString(), QStringLiteral("You have entered unsupported characters."));
  EXPECT_EQ(dialog->property("presetName").toString(), QStringLiteral("Suggested"));

  answer = QRackHeader::SavePresetError::UnknownError;
  QMetaObject::invokeMethod(dialog, "accepted");
  EXPECT_EQ(overlay().dialogOverlay(), Dialog::RackPresetSaveCurrentAs) << "nothing saved: stays open";
  EXPECT_FALSE(dialog->property("errorMessage").toString().isEmpty());

  dialog->setProperty("presetName", QString(200, QChar('n')));
  answer = QRackHeader::SavePresetError::NoError;
  QMetaObject::invokeMethod(dialog, "accepted");
  settle();
  EXPECT_EQ(saved.back().size(), 200);
  EXPECT_EQ(overlay().dialogOverlay(), Dialog::NoDialogOverlay);
  EXPECT_TRUE(keyboardEnabled());
}

// Outside sound design the component dialog has no bank field and saves
// into "User".
TEST_F(MainWindowTest, ComponentSaveDialogSavesIntoTheUserBank) {
  openEditor();
  editor->showComponentPresetSaveAsOverlay(panelOf(amp));
  settle();
  EXPECT_EQ(overlay().dialogOverlay(), Dialog::ComponentPresetSaveAs);
  auto* dialog = item("componentPresetSaveAs");
  EXPECT_TRUE(shown(dialog));
  EXPECT_EQ(dialog->width(), 400);
  EXPECT_EQ(dialog->height(), 280);
  EXPECT_EQ(dialog->property("bankName").toString(), QStringLiteral("User"));
  QQuickItem* bank = nullptr;
  for (QQuickItem* candidate : dialog->findChildren<QQuickItem*>(QStringLiteral("bankNameField"))) bank = candidate;
  ASSERT_NE(bank, nullptr);
  EXPECT_FALSE(bank->isVisible());
  EXPECT_FALSE(dialog->property("presetName").toString().isEmpty()) << "the suggestion";
  QQuickItem* cancel = nullptr;
  for (QQuickItem* candidate : dialog->findChildren<QQuickItem*>(QStringLiteral("cancelButton"))) cancel = candidate;
  ASSERT_NE(cancel, nullptr);
  click(cancel);
  EXPECT_EQ(overlay().dialogOverlay(), Dialog::NoDialogOverlay);
  EXPECT_TRUE(keyboardEnabled());
}

// The title bar: the gate's controls follow "G", the input label shows the
// level while hovered, the CPU bar, the browser button and the about button.
TEST_F(MainWindowTest, TitleBarFollowsItsParametersAndTheBrowser) {
  openEditor();
  auto* titleBar = editor->titleBar();
  QObject* gate = titleBar->property("parameters").toMap().value(QStringLiteral("G")).value<QObject*>();
  ASSERT_NE(gate, nullptr);

  editor->dimensions()->setBrowserVisible(false);
  gate->setProperty("value", true);
  settle();
  EXPECT_TRUE(shown(item("learnButton")));
  EXPECT_TRUE(shown(item("thresholdSlider")));
  const qreal outputWithGate = rectOf(item("outputSection")).left();
  gate->setProperty("value", false);
  settle();
  EXPECT_FALSE(shown(item("learnButton")));
  EXPECT_FALSE(shown(item("thresholdSlider")));
  EXPECT_EQ(rectOf(item("outputSection")).left(), outputWithGate) << "keeps its place";
  EXPECT_EQ(item("wordMark")->width(), 0);
  const qreal inputHidden = rectOf(item("inputSection")).left();
  editor->dimensions()->setBrowserVisible(true);
  settle();
  EXPECT_EQ(item("wordMark")->width(), 150);
  EXPECT_EQ(rectOf(item("inputSection")).left(), 342);
  EXPECT_EQ(rectOf(item("outputSection")).left(), 1110 - 370);
  EXPECT_LT(inputHidden, 342);
  EXPECT_LT(outputWithGate, 1110 - 370);

  auto* label = item("inputLabel");
  EXPECT_EQ(label->property("text").toString(), QStringLiteral("IN"));
  auto* input = item("inputLevelWidget");
  mouse(QEvent::MouseMove, centreOf(input), Qt::NoButton, Qt::NoButton);
  settle();
  QObject* level = titleBar->property("parameters").toMap().value(QStringLiteral("A")).value<QObject*>();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(label->property("text").toString(), level->property("valueStr").toString());
  EXPECT_NE(label->property("text").toString(), QStringLiteral("IN"));
  mouse(QEvent::MouseMove, QPointF(700, 400), Qt::NoButton, Qt::NoButton);
  settle();
  EXPECT_EQ(label->property("text").toString(), QStringLiteral("IN"));

  // Ten samples make one reading; the meter is the last sample / 5.
  for (int i = 0; i < vl::ampora::qt::QTitleBar::kSamplesPerUpdate; ++i) titleBar->updateCpuUsage(50.0f);
  EXPECT_EQ(titleBar->cpuUsageMeter(), 10u);
  EXPECT_EQ(item("cpuBarFill")->width(), 12);
  for (int i = 0; i < vl::ampora::qt::QTitleBar::kSamplesPerUpdate; ++i) titleBar->updateCpuUsage(0.0f);
  EXPECT_EQ(item("cpuBarFill")->width(), 0);
  EXPECT_EQ(item("cpuBarRest")->width(), 24);

  click(item("browserButton"));
  EXPECT_FALSE(editor->dimensions()->browserVisible());
  click(item("browserButton"));
  EXPECT_TRUE(editor->dimensions()->browserVisible());
  click(item("aboutButton"));
  EXPECT_EQ(overlay().applicationOverlay(), Application::AboutScreen);
}

// The preset browser over a private library of three user presets written
// by the save path: every view of the editor gets its own browser model and
// connectors, the column shows the frame with the library's result count
// and the info panel floats over the rack frame.
class MainWindowBrowserTest : public MainWindowTest {
 protected:
  void SetUp() override {
    world_ = std::make_unique<ampora_test::PrivateFolders>("ampora-main-window-browser");
    browser_test::openWorld(world_->root());
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    VL::DB::closeAttributeDatabase();
    world_.reset();
  }
  void writeLibrary(const std::vector<std::string>& names) {
    VL::PM::MGR::AQ4BrowserManager& manager = instrument->presetManager();
    const std::filesystem::path folder = std::filesystem::u8path(manager.userRackPresetsFolder());
    ampora_test::RackPresetLibrary library(folder);
    for (const std::string& name : names)
      ASSERT_FALSE(library.write({name, "", {}, {}, "", ""}, instrument).empty()) << name;
    manager.scanPresetFolder(folder, VL::PM::MGR::kUserPackId, nullptr);
  }
  // Ticks the editor (which hands the controller's answers to this thread)
  // until `done` holds or two seconds have passed.
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      editor->tick();
      settle();
      QThread::msleep(10);
    }
    return done();
  }
  QString footerText() const {
    QQuickItem* message = findItem(root(), QStringLiteral("ResultMessage"));
    return message != nullptr ? message->property("text").toString() : QString();
  }
  QObject* published() const {
    return editor->engine()->rootContext()->contextProperty(QStringLiteral("qBrowserModel")).value<QObject*>();
  }

  std::unique_ptr<ampora_test::PrivateFolders> world_;
};

TEST_F(MainWindowBrowserTest, EachOpeningShowsAFreshBrowserOverTheLibrary) {
  writeLibrary({"Clean", "Crunch", "Lead"});
  openEditor();
  QPointer<vl::ampora::qt::QBrowserModel> first = editor->browserModel();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(editor->browserConnector(), nullptr);
  EXPECT_EQ(published(), first.data());
  QObject* frame = item("browserLoader")->property("item").value<QObject*>();
  ASSERT_NE(frame, nullptr) << "the column shows the browser frame";
  EXPECT_EQ(frame->property("model").value<QObject*>(), first.data());
  EXPECT_TRUE(waitFor([this] { return footerText() == QStringLiteral("3 Results"); })) << footerText().toStdString();

  // The info panel floats over the rack frame while asked for, with the
  // model's info panel.
  QQuickItem* panel = item("infoPanelLoader");
  EXPECT_FALSE(shown(panel));
  first->showRackPresetInfo(true);
  settle();
  EXPECT_TRUE(shown(panel));
  QObject* panelItem = panel->property("item").value<QObject*>();
  ASSERT_NE(panelItem, nullptr);
  EXPECT_EQ(panelItem->property("model").value<QObject*>(), first->infoPanelModel());
  EXPECT_TRUE(rectOf(item("rackFrame")).contains(rectOf(panel).topLeft()));
  // Hiding the column hides the info panel with it.
  editor->dimensions()->setBrowserVisible(false);
  settle();
  EXPECT_FALSE(shown(panel));
  editor->dimensions()->setBrowserVisible(true);

  // Closing the editor takes the model with it; the next opening makes a
  // new one that reads the library again.
  editor.reset();
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(first.isNull());
  openEditor();
  ASSERT_NE(editor->browserModel(), nullptr);
  EXPECT_EQ(published(), editor->browserModel());
  EXPECT_TRUE(waitFor([this] { return footerText() == QStringLiteral("3 Results"); })) << footerText().toStdString();

  // A second view of the same editor replaces the model too; the old one
  // is gone before the new view reads it.
  QPointer<vl::ampora::qt::QBrowserModel> second = editor->browserModel();
  open();
  settle();
  EXPECT_TRUE(second.isNull());
  ASSERT_NE(editor->browserModel(), nullptr);
  EXPECT_EQ(published(), editor->browserModel());
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
