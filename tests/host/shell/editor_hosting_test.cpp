// The VST 2.4 editor hosting: key translation, the host-window resizing, and
// the editor controllers with real QML editors. The embedding tests need an
// X server (Xvfb in CI) and skip without one; the rest run on Qt's
// offscreen platform.

#include "host/shell/vst/editor_controller.h"
#include "host/shell/vst/editor_controller_qt.h"
#include "host/shell/vst/editor_controller_uia.h"
#include "host/shell/vst/interface_vst.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <xcb/xcb.h>

#include "app/embedded_quick_window.h"
#include "app/input_codes.h"
#include "app/window.h"
#include "host/shell/editor_qml.h"
#include "support/qt_test_main.h"
#include "support/x11_test_window.h"

using VL::VST2::AbstractEditorController;
using VL::VST2::EditorControllerQt;
using VL::VST2::EditorControllerUIA;
using VL::VST2::ERect;
using VL::VST2::HostWindowTree;
using VL::VST2::VstKeyCode;

namespace {

bool onX11() { return vl::qt::x11::available(); }

#define REQUIRE_X11()                                            \
  do {                                                           \
    if (!onX11()) GTEST_SKIP() << "needs an X server (DISPLAY)"; \
  } while (false)

void settle(int ms = 50) {
  QElapsedTimer timer;
  timer.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (timer.elapsed() < ms);
}

QUrl dataUrl(const char* name) {
  return QUrl::fromLocalFile(QStringLiteral(AMPORA_TEST_DATA_DIR "/editor_hosting/") + QString::fromUtf8(name));
}

// ---------------------------------------------------------------------------
// A plug-in object and a host that records what the plug-in asks of it.

struct HostRecord {
  int32_t opcode;
  int32_t index;
  intptr_t value;
  std::string text;
};

// What the host answers and what it was asked.
struct HostState {
  std::vector<HostRecord> calls;
  // Can-do texts answered 1.
  std::vector<std::string> canDo;
  intptr_t vendorSpecificAnswer = 0;

  std::vector<HostRecord> callsOf(int32_t opcode, const std::string& text = std::string()) const {
    std::vector<HostRecord> out;
    for (const HostRecord& r : calls)
      if (r.opcode == opcode && (text.empty() || r.text == text)) out.push_back(r);
    return out;
  }
};

intptr_t recordingHost(VL::VST2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float) {
  auto* state = effect ? static_cast<HostState*>(effect->user) : nullptr;
  std::string text;
  if (opcode == VL::VST2::audioMasterCanDo && ptr) text = static_cast<const char*>(ptr);
  if (state) state->calls.push_back(HostRecord{opcode, index, value, text});
  switch (opcode) {
    case VL::VST2::audioMasterVersion:
      return VL::VST2::kVstVersion;
    case VL::VST2::audioMasterSizeWindow:
      return 1;
    case VL::VST2::audioMasterCanDo:
      if (!state) return 0;
      for (const std::string& t : state->canDo)
        if (t == text) return 1;
      return 0;
    case VL::VST2::audioMasterVendorSpecific:
      return state ? state->vendorSpecificAnswer : 0;
    default:
      return 0;
  }
}

class TestEffect : public VL::VST2::AudioEffectX {
 public:
  TestEffect() : AudioEffectX(&recordingHost, 1, 1) { getAeffect()->user = &host; }

  std::vector<HostRecord> sizeWindowCalls() const { return host.callsOf(VL::VST2::audioMasterSizeWindow); }

  HostState host;
};

// A QML editor as the product makes one: its view is created by setupQml.
class TestEditor : public VL::AB::EditorQML {
 public:
  explicit TestEditor(QUrl url) : EditorQML(nullptr), url_(std::move(url)) {}
  void setupQml() override { createView(url_, ContextProperties(), QSize(640, 480)); }

 private:
  QUrl url_;
};

// The Qt controller for a new editor of the document, with the view created
// (as the editor hosting makes it).
std::unique_ptr<EditorControllerQt> makeQtController(TestEffect& effect, bool hostCanSize, const char* document) {
  auto* controller = VL::AB::makeEditorController(&effect, hostCanSize, new TestEditor(dataUrl(document)));
  return std::unique_ptr<EditorControllerQt>(dynamic_cast<EditorControllerQt*>(controller));
}

VL::AB::EditorQML* qmlOf(const EditorControllerQt& controller) {
  return dynamic_cast<VL::AB::EditorQML*>(controller.editor());
}

// ---------------------------------------------------------------------------
// The host's window.

class HostWindow : public ampora_test::X11TestWindow {
 public:
  // Key events the host's window received since the last call.
  int keyEvents() {
    int count = 0;
    drainEvents([&count](const xcb_generic_event_t& event) {
      const uint8_t type = event.response_type & 0x7F;
      if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) ++count;
    });
    return count;
  }
};

// ---------------------------------------------------------------------------
// Keys from the host to Qt

struct QtKeyCase {
  int character;
  int virt;
  int modifier;
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
};

TEST(VstKeyToQtKeyEvent, MapsVirtualKeysCharactersAndModifiers) {
  using namespace VL::VST2;
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const QtKeyCase cases[] = {
      {0, VKEY_BACK, 0, Qt::Key_Backspace, none, ""},
      {0, VKEY_RETURN, 0, Qt::Key_Return, none, ""},
      {0, VKEY_ESCAPE, 0, Qt::Key_Escape, none, ""},
      {0, VKEY_SPACE, 0, Qt::Key_Space, none, " "},
      {0, VKEY_NEXT, 0, Qt::Key_PageDown, none, ""},
      {0, VKEY_PAGEDOWN, 0, Qt::Key_PageDown, none, ""},
      {0, VKEY_HOME, 0, Qt::Key_Home, none, ""},
      {0, VKEY_DOWN, 0, Qt::Key_Down, none, ""},
      {0, VKEY_SNAPSHOT, 0, Qt::Key_Print, none, ""},
      {0, VKEY_SEPARATOR, 0, Qt::Key_Enter, none, ""},
      {0, VKEY_NUMPAD0, 0, Qt::Key_0, Qt::KeypadModifier, ""},
      {0, VKEY_NUMPAD9, 0, Qt::Key_9, Qt::KeypadModifier, ""},
      {0, VKEY_MULTIPLY, 0, Qt::Key_Asterisk, Qt::KeypadModifier, ""},
      // Numpad subtract carries no keypad modifier, unlike its neighbours.
      {0, VKEY_SUBTRACT, 0, Qt::Key_Minus, none, ""},
      {0, VKEY_DIVIDE, 0, Qt::Key_Slash, Qt::KeypadModifier, ""},
      {0, VKEY_F1, 0, Qt::Key_F1, none, ""},
      {0, VKEY_F12, 0, Qt::Key_F12, none, ""},
      {0, VKEY_SCROLL, 0, Qt::Key_ScrollLock, none, ""},
      {0, VKEY_EQUALS, 0, Qt::Key_Equal, none, ""},
      // Characters: the key is the upper-case form, the text follows shift.
      {'a', 0, 0, Qt::Key_A, none, "a"},
      {'a', 0, MODIFIER_SHIFT, Qt::Key_A, Qt::ShiftModifier, "A"},
      {'Q', 0, 0, Qt::Key_Q, none, "q"},
      {'5', 0, MODIFIER_CONTROL, Qt::Key_5, Qt::ControlModifier, "5"},
      {'x', 0, MODIFIER_ALTERNATE, Qt::Key_X, Qt::AltModifier, "x"},
      {'x', 0, MODIFIER_COMMAND, Qt::Key_X, Qt::MetaModifier, "x"},
      {13, 0, 0, Qt::Key_Enter, none, "\r"},
      // Only the low byte counts.
      {0x161, 0, 0, Qt::Key_A, none, "a"},
      // Two modifier flags at once give no modifier at all; the text still
      // follows the shift bit.
      {'s', 0, MODIFIER_SHIFT | MODIFIER_CONTROL, Qt::Key_S, none, "S"},
      {0, VKEY_LEFT, MODIFIER_SHIFT | MODIFIER_CONTROL, Qt::Key_Left, none, ""},
      // Keys without a table entry come from the (empty) character.
      {0, VKEY_SHIFT, 0, 0, none, ""},
  };
  for (const QtKeyCase& c : cases) {
    VstKeyCode key{c.character, static_cast<unsigned char>(c.virt), static_cast<unsigned char>(c.modifier)};
    auto event = VL::VST2::vstKeyToQtKeyEvent(QEvent::KeyPress, key);
    SCOPED_TRACE(testing::Message() << "character " << c.character << " virt " << c.virt << " modifier " << c.modifier);
    EXPECT_EQ(event->type(), QEvent::KeyPress);
    EXPECT_EQ(event->key(), c.key);
    EXPECT_EQ(event->modifiers(), c.modifiers);
    EXPECT_EQ(event->text(), QString::fromUtf8(c.text));
    EXPECT_FALSE(event->isAutoRepeat());
    EXPECT_EQ(event->count(), 1);
    EXPECT_FALSE(event->isAccepted());
  }
  VstKeyCode release{0, VKEY_TAB, 0};
  EXPECT_EQ(VL::VST2::vstKeyToQtKeyEvent(QEvent::KeyRelease, release)->type(), QEvent::KeyRelease);
}

TEST(VstKeyToUiaKey, MapsKeysAndAddsModifierBits) {
  using namespace VL::VST2;
  struct Case {
    int character;
    int virt;
    int modifier;
    uint32_t expected;
  };
  const Case cases[] = {
      {'a', 0, 0, 'A'},
      {0, 0, 0, 0},
      {0, VKEY_BACK, 0, VL::UIA::kKeyBackspace},
      {0, VKEY_RETURN, 0, VL::UIA::kKeyReturn},
      {0, VKEY_ENTER, 0, VL::UIA::kKeyReturn},
      {0, VKEY_ESCAPE, 0, VL::UIA::kKeyEscape},
      {0, VKEY_SPACE, 0, 32},
      {0, VKEY_NEXT, 0, VL::UIA::kKeyPageDown},
      {0, VKEY_HOME, 0, VL::UIA::kKeyHome},
      {0, VKEY_RIGHT, 0, VL::UIA::kKeyRight},
      {0, VKEY_DELETE, 0, VL::UIA::kKeyDelete},
      {0, VKEY_NUMPAD3, 0, 0x800033},
      {0, VKEY_SEPARATOR, 0, 0x800005},
      {0, VKEY_DIVIDE, 0, 0x80002F},
      {0, VKEY_F5, 0, 0x10005},
      {0, VKEY_CLEAR, 0, 0},
      {0, VKEY_EQUALS, 0, 0},
      {'z', 0, MODIFIER_SHIFT, 'Z' | VL::UIA::kModifierShift},
      {0, VKEY_UP, MODIFIER_ALTERNATE | MODIFIER_CONTROL,
       VL::UIA::kKeyUp | VL::UIA::kModifierAlt | VL::UIA::kModifierControl},
      // Command adds nothing; no key stays no key.
      {0, VKEY_TAB, MODIFIER_COMMAND, VL::UIA::kKeyTab},
      {0, VKEY_CLEAR, MODIFIER_SHIFT, 0},
  };
  for (const Case& c : cases) {
    VstKeyCode key{c.character, static_cast<unsigned char>(c.virt), static_cast<unsigned char>(c.modifier)};
    EXPECT_EQ(vstKeyToUiaKey(key), c.expected) << "character " << c.character << " virt " << c.virt;
  }
}

// ---------------------------------------------------------------------------
// Resizing the host's windows for hosts that cannot size them

class FakeTree : public HostWindowTree {
 public:
  struct Node {
    uintptr_t parent = 0;
    std::string className;
    Geometry geometry;
  };

  void add(uintptr_t id, uintptr_t parent, Geometry geometry, std::string className = "") {
    nodes[id] = Node{parent, std::move(className), geometry};
  }

  uintptr_t parent(uintptr_t window) override { return nodes.count(window) ? nodes[window].parent : 0; }
  std::string className(uintptr_t window) override {
    return nodes.count(window) ? nodes[window].className : std::string();
  }
  bool geometry(uintptr_t window, Geometry& geometry) override {
    if (!nodes.count(window)) return false;
    geometry = nodes[window].geometry;
    return true;
  }
  void resize(uintptr_t window, int32_t width, int32_t height) override {
    nodes[window].geometry.width = width;
    nodes[window].geometry.height = height;
    ++resizes;
  }
  void move(uintptr_t window, int32_t x, int32_t y) override {
    nodes[window].geometry.x = x;
    nodes[window].geometry.y = y;
  }

  QSize sizeOf(uintptr_t id) { return QSize(nodes[id].geometry.width, nodes[id].geometry.height); }
  QPoint positionOf(uintptr_t id) { return QPoint(nodes[id].geometry.x, nodes[id].geometry.y); }

  std::map<uintptr_t, Node> nodes;
  int resizes = 0;
};

// The plug-in's parent (1) fills a container (2) exactly; the container
// sits in a frame (3) that is 3 pixels wider on each side; the frame sits in
// the host's big main window (4).
FakeTree framedHost() {
  FakeTree tree;
  tree.add(4, 0, {10, 10, 1200, 900});
  tree.add(3, 4, {100, 50, 406, 306});
  tree.add(2, 3, {3, 3, 400, 300});
  tree.add(1, 2, {0, 0, 400, 300});
  return tree;
}

TEST(ResizeHostWindowChain, ResizesTightFramesAndKeepsTheOuterFrameInPlace) {
  FakeTree tree = framedHost();
  VL::VST2::resizeHostWindowChain(tree, 6, 750, 525, 1);
  EXPECT_EQ(tree.sizeOf(1), QSize(750, 525));
  EXPECT_EQ(tree.sizeOf(2), QSize(750, 525));
  EXPECT_EQ(tree.sizeOf(3), QSize(756, 531));
  EXPECT_EQ(tree.positionOf(3), QPoint(100, 50));
  // The host's main window is left alone.
  EXPECT_EQ(tree.sizeOf(4), QSize(1200, 900));
}

TEST(ResizeHostWindowChain, WithoutFrameAllowanceOnlyTheGivenWindowChanges) {
  FakeTree tree = framedHost();
  VL::VST2::resizeHostWindowChain(tree, 0, 750, 525, 1);
  EXPECT_EQ(tree.sizeOf(1), QSize(750, 525));
  EXPECT_EQ(tree.sizeOf(2), QSize(400, 300));
  EXPECT_EQ(tree.sizeOf(3), QSize(406, 306));
  EXPECT_EQ(tree.resizes, 1);
}

TEST(ResizeHostWindowChain, StopsAtWideParentsMdiClientsAndMissingWindows) {
  {
    // A parent far wider than its child is no frame: only the child.
    FakeTree tree;
    tree.add(2, 0, {0, 0, 1000, 800});
    tree.add(1, 2, {5, 5, 400, 300});
    VL::VST2::resizeHostWindowChain(tree, 6, 750, 525, 1);
    EXPECT_EQ(tree.sizeOf(1), QSize(750, 525));
    EXPECT_EQ(tree.sizeOf(2), QSize(1000, 800));
  }
  {
    // An MDI client is never resized.
    FakeTree tree;
    tree.add(3, 0, {0, 0, 1000, 800}, "MDIClient");
    tree.add(2, 3, {20, 30, 400, 300});
    tree.add(1, 2, {0, 0, 400, 300});
    VL::VST2::resizeHostWindowChain(tree, 6, 750, 525, 1);
    EXPECT_EQ(tree.sizeOf(1), QSize(750, 525));
    EXPECT_EQ(tree.sizeOf(2), QSize(750, 525));
    EXPECT_EQ(tree.positionOf(2), QPoint(20, 30));
    EXPECT_EQ(tree.sizeOf(3), QSize(1000, 800));
  }
  {
    FakeTree tree = framedHost();
    VL::VST2::resizeHostWindowChain(tree, 6, 750, 525, 0);
    EXPECT_EQ(tree.resizes, 0);
  }
}

// ---------------------------------------------------------------------------
// The Qt controller

TEST(EditorControllerQt, GetRectBeforeOpenReportsTheScaledUserInterface) {
  TestEffect effect;
  auto controller = makeQtController(effect, true, "scaled_root.qml");
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(qmlOf(*controller), nullptr);
  EXPECT_EQ(qmlOf(*controller)->currentSize(), QSize(750, 525));

  // Through the plug-in's dispatcher, as a host asks.
  effect.setEditor(controller.release());
  ERect* rect = nullptr;
  EXPECT_EQ(effect.dispatcher(VL::VST2::effEditGetRect, 0, 0, &rect, 0.0f), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->right, 750);
  EXPECT_EQ(rect->bottom, 525);
  EXPECT_FALSE(effect.getEditor()->getRect(nullptr));
  EXPECT_TRUE(effect.sizeWindowCalls().empty());
}

TEST(EditorControllerQt, AHostThatCanSizeIsAskedAndTheEditorBecomesItsChild) {
  REQUIRE_X11();
  HostWindow host;
  TestEffect effect;
  auto controller = makeQtController(effect, true, "scaled_root.qml");
  ASSERT_NE(controller, nullptr);

  ASSERT_TRUE(controller->open(host.handle()));
  settle();
  EXPECT_TRUE(controller->isOpen());
  QWindow* window = controller->editorWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(controller->foreignParent()->winId(), static_cast<WId>(host.id()));
  EXPECT_EQ(window->parent(), controller->foreignParent());
  // The X server's window tree: the editor's window is the host window's
  // child.
  const std::vector<xcb_window_t> kids = host.children();
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(kids[0], static_cast<xcb_window_t>(window->winId()));
  EXPECT_EQ(vl::qt::x11::parentWindow(window->winId()), host.id());

  const auto calls = effect.sizeWindowCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, 750);
  EXPECT_EQ(calls[0].value, 525);
  // The plug-in never resizes the host's windows itself.
  EXPECT_EQ(host.size(), QSize(400, 300));

  // A size change of the user interface reaches the host at once.
  qmlOf(*controller)->rootItem()->setWidth(800);
  const auto later = effect.sizeWindowCalls();
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[1].index, 600);
  EXPECT_EQ(later[1].value, 525);
  EXPECT_EQ(window->size(), QSize(600, 525));

  controller->close();
  settle();
  EXPECT_FALSE(controller->isOpen());
  EXPECT_EQ(controller->editor(), nullptr);
  EXPECT_EQ(controller->foreignParent(), nullptr);
  EXPECT_TRUE(host.children().empty());
}

TEST(EditorControllerQt, AHostThatCannotSizeGetsItsWindowResized) {
  REQUIRE_X11();
  HostWindow host;
  TestEffect effect;
  auto controller = makeQtController(effect, false, "scaled_root.qml");
  ASSERT_NE(controller, nullptr);

  ASSERT_TRUE(controller->open(host.handle()));
  settle();
  EXPECT_EQ(host.size(), QSize(750, 525));
  EXPECT_TRUE(effect.sizeWindowCalls().empty());

  qmlOf(*controller)->rootItem()->setScale(0.5);
  settle();
  EXPECT_EQ(host.size(), QSize(500, 350));
  EXPECT_TRUE(effect.sizeWindowCalls().empty());
}

TEST(EditorControllerQt, ALoadErrorShowsTheErrorWindowInsteadOfCrashing) {
  TestEffect effect;
  auto controller = makeQtController(effect, true, "broken.qml");
  ASSERT_NE(controller, nullptr);
  ERect* rect = nullptr;
  ASSERT_TRUE(controller->getRect(&rect));
  EXPECT_EQ(rect->right, 800);
  EXPECT_EQ(rect->bottom, 600);
  auto* quick = qobject_cast<QQuickWindow*>(controller->editorWindow());
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quick->color(), QColor(Qt::red));
  EXPECT_EQ(qmlOf(*controller)->rootItem(), nullptr);

  if (onX11()) {
    HostWindow host;
    EXPECT_TRUE(controller->open(host.handle()));
    settle();
    EXPECT_EQ(host.children().size(), 1u);
    controller->close();
    settle();
    EXPECT_TRUE(host.children().empty());
  }
}

// Notes the window's forwarding flag whenever a key event reaches it.
class ForwardingProbe : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      if (auto* window = qobject_cast<vl::qt::QuickWindow*>(watched))
        forwardingSeen.push_back(window->forwardToParent());
    }
    return false;
  }
  std::vector<bool> forwardingSeen;
};

TEST(EditorControllerQt, HostKeysBecomeQtKeyEventsAndNeverGoBack) {
  // The host's window outlives the editor, as in a host.
  std::unique_ptr<HostWindow> host;
  if (onX11()) host = std::make_unique<HostWindow>();
  TestEffect effect;
  auto controller = makeQtController(effect, true, "keys.qml");
  ASSERT_NE(controller, nullptr);
  if (host) {
    ASSERT_TRUE(controller->open(host->handle()));
    settle();
    host->keyEvents();
  }
  VL::AB::EditorQML* editor = qmlOf(*controller);
  QQuickItem* root = editor->rootItem();
  ASSERT_NE(root, nullptr);
  auto* window = qobject_cast<vl::qt::QuickWindow*>(controller->editorWindow());
  ASSERT_NE(window, nullptr);
  ForwardingProbe probe;
  window->installEventFilter(&probe);
  root->findChild<QQuickItem*>(QStringLiteral("target"))->forceActiveFocus();

  // With the keyboard grab on, the user interface takes the key.
  editor->setKeyboardGrabEnabled(true);
  VstKeyCode a{'a', 0, VL::VST2::MODIFIER_SHIFT};
  EXPECT_TRUE(controller->onKeyDown(a));
  EXPECT_EQ(root->property("lastKey").toInt(), int(Qt::Key_A));
  EXPECT_EQ(root->property("lastText").toString(), QStringLiteral("A"));
  EXPECT_EQ(root->property("lastModifiers").toInt(), int(Qt::ShiftModifier));
  VstKeyCode left{0, VL::VST2::VKEY_LEFT, 0};
  EXPECT_TRUE(controller->onKeyDown(left));
  EXPECT_EQ(root->property("lastKey").toInt(), int(Qt::Key_Left));
  EXPECT_TRUE(controller->onKeyUp(left));
  EXPECT_EQ(root->property("presses").toInt(), 2);
  EXPECT_EQ(root->property("releases").toInt(), 1);

  // With the grab off the key is not meant for the editor: false, and the
  // scene does not see it.
  editor->setKeyboardGrabEnabled(false);
  VstKeyCode b{'b', 0, 0};
  EXPECT_FALSE(controller->onKeyDown(b));
  EXPECT_FALSE(controller->onKeyUp(b));
  EXPECT_EQ(root->property("presses").toInt(), 2);

  // Every delivery ran with forwarding off; it is on again afterwards, and
  // the host's window never got a key back.
  ASSERT_EQ(probe.forwardingSeen.size(), 5u);
  for (bool seen : probe.forwardingSeen) EXPECT_FALSE(seen);
  EXPECT_TRUE(window->forwardToParent());
  if (host) {
    EXPECT_EQ(host->keyEvents(), 0);
  }
  window->removeEventFilter(&probe);
}

TEST(EditorControllerQt, KeysReportFalseWithoutAQuickWindow) {
  TestEffect effect;
  auto controller = makeQtController(effect, true, "scaled_root.qml");
  ASSERT_NE(controller, nullptr);
  controller->close();
  VstKeyCode a{'a', 0, 0};
  EXPECT_FALSE(controller->onKeyDown(a));
  EXPECT_FALSE(controller->onKeyUp(a));
  ERect* rect = nullptr;
  EXPECT_FALSE(controller->getRect(&rect));
  EXPECT_FALSE(controller->open(reinterpret_cast<void*>(uintptr_t(1))));
}

TEST(EditorControllerQt, FiftyOpenCloseCyclesLeaveNoWindowAndNoEngine) {
  REQUIRE_X11();
  HostWindow host;
  settle();
  const int windowsBefore = QGuiApplication::allWindows().size();
  const int enginesBefore = VL::AB::EditorQML::liveEngineCount();
  for (int i = 0; i < 50; ++i) {
    TestEffect effect;
    auto controller = makeQtController(effect, i % 2 == 0, "scaled_root.qml");
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->open(host.handle()));
    QCoreApplication::processEvents();
    controller->close();
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  settle();
  EXPECT_EQ(QGuiApplication::allWindows().size(), windowsBefore);
  EXPECT_EQ(VL::AB::EditorQML::liveEngineCount(), enginesBefore);
  EXPECT_TRUE(host.children().empty());
}

TEST(MakeEditorController, ChoosesTheControllerByKindAndDropsUnknownKinds) {
  class OddEditor : public VL::AB::Editor {
   public:
    explicit OddEditor(bool* deleted) : Editor(nullptr), deleted_(deleted) {}
    ~OddEditor() override { *deleted_ = true; }
    VL::AB::EditorSize size() const override { return {10, 20}; }
    int32_t kind() const override { return 7; }

   private:
    bool* deleted_;
  };
  class DrawnEditor : public VL::AB::Editor {
   public:
    DrawnEditor() : Editor(nullptr) {}
    VL::AB::EditorSize size() const override { return {320, 200}; }
    int32_t kind() const override { return kDrawn; }
  };

  TestEffect effect;
  bool deleted = false;
  EXPECT_EQ(VL::AB::makeEditorController(&effect, true, new OddEditor(&deleted)), nullptr);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(VL::AB::makeEditorController(&effect, true, nullptr), nullptr);

  std::unique_ptr<AbstractEditorController> drawn(VL::AB::makeEditorController(&effect, false, new DrawnEditor));
  auto* uia = dynamic_cast<EditorControllerUIA*>(drawn.get());
  ASSERT_NE(uia, nullptr);
  EXPECT_NE(uia->editorWindow().picture(), nullptr);
  ERect* rect = nullptr;
  ASSERT_TRUE(uia->getRect(&rect));
  EXPECT_EQ(rect->right, 320);
  EXPECT_EQ(rect->bottom, 200);
  EXPECT_FALSE(uia->getRect(nullptr));

  if (onX11()) {
    HostWindow host;
    ASSERT_TRUE(uia->open(host.handle()));
    settle();
    const std::vector<xcb_window_t> kids = host.children();
    ASSERT_EQ(kids.size(), 1u);
    ASSERT_NE(uia->editorWindow().impl(), nullptr);
    EXPECT_EQ(kids[0], static_cast<xcb_window_t>(uia->editorWindow().impl()->nativeHandle()));
    EXPECT_TRUE(uia->editorWindow().hasRefreshTimer() || VL::UIA::EventTimerManager::current() == nullptr);
    VL::UIA::PreferredSizeEventData preferred;
    EXPECT_TRUE(uia->editorWindow().sendEvent(VL::UIA::kEventWindowPreferredSize, &preferred, 0));
    EXPECT_EQ(preferred.width, 320);
    EXPECT_EQ(preferred.height, 200);
    uia->close();
    settle();
    EXPECT_TRUE(host.children().empty());
    EXPECT_FALSE(uia->editorWindow().hasRefreshTimer());
  }
}

// ---------------------------------------------------------------------------
// The editor layer of the plug-in object

// The editor layer over the bridge, with the application's answer to the
// open-editor event played by the test: a QML editor of a document, or none.
class TestPlugIn : public VL::AB::InterfaceVST {
 public:
  static VL::AB::PlugInRecord record() {
    VL::AB::PlugInRecord r;
    r.hostCallback = &recordingHost;
    r.uniqueId = VL::VST2::fourCharCode('V', 'l', '$', 'A');
    return r;
  }

  TestPlugIn() : InterfaceVST(record()) {
    getAeffect()->user = &host;
    setFlag(VL::VST2::effFlagsHasEditor, true);
  }

  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
    VL::VST2::AEffect* e = getAeffect();
    return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
  }

  const char* document = "scaled_root.qml";
  int requests = 0;
  HostState host;

 protected:
  VL::AB::Editor* requestEditor() override {
    ++requests;
    return document ? new TestEditor(dataUrl(document)) : nullptr;
  }
};

TEST(InterfaceVST, EditorOpcodesMakeOpenAndCloseAControllerPerOpening) {
  std::unique_ptr<HostWindow> host;
  if (onX11()) host = std::make_unique<HostWindow>();
  TestPlugIn plugIn;
  plugIn.host.canDo = {"sizeWindow"};
  EXPECT_EQ(plugIn.editorController(), nullptr);

  // The rectangle is known before the editor opens.
  ERect* rect = nullptr;
  EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, 750);
  EXPECT_EQ(rect->bottom, 525);
  EXPECT_EQ(plugIn.requests, 1);
  auto* controller = dynamic_cast<EditorControllerQt*>(plugIn.editorController());
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(controller->hostCanSizeWindow());
  EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditIdle), 1);

  if (host) {
    EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditOpen, 0, 0, host->handle()), 1);
    settle();
    EXPECT_EQ(plugIn.requests, 1);
    ASSERT_EQ(host->children().size(), 1u);
    EXPECT_EQ(host->children()[0], static_cast<xcb_window_t>(controller->editorWindow()->winId()));
    const auto sizes = plugIn.host.callsOf(VL::VST2::audioMasterSizeWindow);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].index, 750);
    EXPECT_EQ(sizes[0].value, 525);
    // Keys through the dispatcher: character in index, virtual key in
    // value, modifiers in opt.
    dynamic_cast<VL::AB::EditorQML*>(controller->editor())->setKeyboardGrabEnabled(true);
    EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditKeyDown, 'a', 0), 1);
  }

  EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditClose), 1);
  EXPECT_EQ(plugIn.editorController(), nullptr);
  // The descriptor still says the plug-in has an editor.
  EXPECT_NE(plugIn.getAeffect()->flags & VL::VST2::effFlagsHasEditor, 0);
  settle();
  if (host) {
    EXPECT_TRUE(host->children().empty());
  }

  // The next opening asks the application for a fresh editor.
  rect = nullptr;
  EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditGetRect, 0, 0, &rect), 1);
  EXPECT_EQ(plugIn.requests, 2);
  EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditClose), 1);
}

TEST(InterfaceVST, WithoutAnEditorFromTheApplicationTheDefaultsAnswer) {
  TestPlugIn plugIn;
  plugIn.document = nullptr;
  ERect* rect = reinterpret_cast<ERect*>(uintptr_t(1));
  EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(rect, nullptr);
  EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(42))), 0);
  EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditKeyDown, 'a', 0), 0);
  EXPECT_EQ(plugIn.dispatch(VL::VST2::effEditClose), 0);
  EXPECT_EQ(plugIn.editorController(), nullptr);
  EXPECT_EQ(plugIn.requests, 2);
  int32_t value = 0;
  EXPECT_FALSE(plugIn.editorViewValue(value));
  EXPECT_FALSE(plugIn.setEditorViewValue(1));
}

TEST(InterfaceVST, EditorOpcodesFromAnotherThreadMakeNoEditor) {
  TestPlugIn plugIn;
  intptr_t rectAnswer = -1;
  intptr_t openAnswer = -1;
  ERect* rect = reinterpret_cast<ERect*>(uintptr_t(1));
  std::thread other([&] {
    rectAnswer = plugIn.dispatch(VL::VST2::effEditGetRect, 0, 0, &rect);
    openAnswer = plugIn.dispatch(VL::VST2::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(42)));
  });
  other.join();
  EXPECT_EQ(rectAnswer, 0);
  EXPECT_EQ(rect, nullptr);
  EXPECT_EQ(openAnswer, 0);
  EXPECT_EQ(plugIn.requests, 0);
  EXPECT_EQ(plugIn.editorController(), nullptr);
}

TEST(InterfaceVST, ViewValueCanDoAndTheVst3ClassIdentifier) {
  TestPlugIn plugIn;
  ERect* rect = nullptr;
  ASSERT_EQ(plugIn.dispatch(VL::VST2::effEditGetRect, 0, 0, &rect), 1);
  int32_t value = -1;
  EXPECT_TRUE(plugIn.editorViewValue(value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(plugIn.setEditorViewValue(5));
  EXPECT_TRUE(plugIn.editorViewValue(value));
  EXPECT_EQ(value, 5);

  char openClose[] = "openCloseAnyThread";
  EXPECT_EQ(plugIn.dispatch(VL::VST2::effCanDo, 0, 0, openClose), -1);
  char longer[] = "openCloseAnyThreadX";
  EXPECT_NE(plugIn.dispatch(VL::VST2::effCanDo, 0, 0, longer), -1);
  char pxs[] = "PXSCallbacks";
  EXPECT_EQ(plugIn.dispatch(VL::VST2::effCanDo, 0, 0, pxs), 1);

  // "VST", 'Vl$A' and "ampora 6" with a zero for the ninth character.
  const uint8_t expected[16] = {0x56, 0x53, 0x54, 0x56, 0x6c, 0x24, 0x41, 0x61,
                                0x6D, 0x70, 0x6F, 0x72, 0x61, 0x20, 0x36, 0x00};
  for (char last : {'A', 'a'}) {
    uint8_t id[16] = {};
    EXPECT_EQ(plugIn.dispatch(VL::VST2::effVendorSpecific, VL::VST2::fourCharCode('s', 't', 'C', last),
                              VL::VST2::fourCharCode('F', 'U', 'I', 'D'), id),
              1);
    EXPECT_EQ(std::memcmp(id, expected, 16), 0) << last;
  }
  // A ten-character name keeps nine; a short one is padded with zeros.
  uint8_t id[16] = {};
  ASSERT_TRUE(VL::AB::vst3ClassIdentifier(0x01020304, "ABCDEFGHIJ", id));
  const uint8_t nine[16] = {0x56, 0x53, 0x54, 0x01, 0x02, 0x03, 0x04, 0x61,
                            0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69};
  EXPECT_EQ(std::memcmp(id, nine, 16), 0);
  ASSERT_TRUE(VL::AB::vst3ClassIdentifier(-1, "", id));
  const uint8_t empty[16] = {0x56, 0x53, 0x54, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(id, empty, 16), 0);
  EXPECT_FALSE(VL::AB::vst3ClassIdentifier(1, "x", nullptr));
  plugIn.dispatch(VL::VST2::effEditClose);
}

TEST(InterfaceVST, ControllerCallbacksAskTheHostOnceAndOnlyWhenSupported) {
  using Layer = VL::AB::InterfaceVSTControllerIntegration;
  {
    TestPlugIn plugIn;
    EXPECT_FALSE(plugIn.sendControllerCallback(7, nullptr, 3));
    EXPECT_FALSE(plugIn.hostHasControllerCallbacks());
    EXPECT_EQ(plugIn.host.callsOf(VL::VST2::audioMasterCanDo, Layer::kControllerCallbacksCanDo).size(), 1u);
    EXPECT_TRUE(plugIn.host.callsOf(VL::VST2::audioMasterVendorSpecific).empty());
  }
  {
    TestPlugIn plugIn;
    plugIn.host.canDo = {Layer::kControllerCallbacksCanDo};
    plugIn.host.vendorSpecificAnswer = 1;
    int payload = 0;
    EXPECT_TRUE(plugIn.sendControllerCallback(0x1234, &payload, 9));
    plugIn.host.vendorSpecificAnswer = 2;
    EXPECT_FALSE(plugIn.sendControllerCallback(0x1234, &payload, 9));
    EXPECT_EQ(plugIn.host.callsOf(VL::VST2::audioMasterCanDo, Layer::kControllerCallbacksCanDo).size(), 1u);
    const auto sent = plugIn.host.callsOf(VL::VST2::audioMasterVendorSpecific);
    ASSERT_EQ(sent.size(), 2u);
    const uint32_t tag = (uint32_t(uint8_t(Layer::kControllerTag[0])) << 8) | uint8_t(Layer::kControllerTag[1]);
    EXPECT_EQ(uint32_t(sent[0].index), (tag << 16) | 0x1234u);
    EXPECT_EQ(sent[0].value, 9);
  }
}

TEST(InterfaceVST, FiftyOpenCloseCyclesThroughTheDispatcherLeakNothing) {
  REQUIRE_X11();
  HostWindow host;
  settle();
  const int windowsBefore = QGuiApplication::allWindows().size();
  const int enginesBefore = VL::AB::EditorQML::liveEngineCount();
  TestPlugIn plugIn;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(plugIn.dispatch(VL::VST2::effEditOpen, 0, 0, host.handle()), 1);
    plugIn.dispatch(VL::VST2::effEditIdle);
    QCoreApplication::processEvents();
    ASSERT_EQ(plugIn.dispatch(VL::VST2::effEditClose), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(plugIn.requests, 50);
  settle();
  EXPECT_EQ(QGuiApplication::allWindows().size(), windowsBefore);
  EXPECT_EQ(VL::AB::EditorQML::liveEngineCount(), enginesBefore);
  EXPECT_TRUE(host.children().empty());
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Software);
}
