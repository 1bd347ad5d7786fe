// The embedded Qt Quick window and the QML URL interceptor. The embedding
// tests need an X server (they run under Xvfb in CI) and skip without one;
// the interceptor tests need none.

#include "app/embedded_quick_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>

#include <xcb/xcb.h>

#include "app/input_codes.h"
#include "app/quick_window_delegate.h"
#include "app/window.h"
#include "support/qt_test_main.h"
#include "support/x11_test_window.h"

using vl::qt::QrcUrlInterceptor;

namespace {

// ---------------------------------------------------------------------------
// URL interceptor

struct InterceptCase {
  const char* url;
  QQmlAbstractUrlInterceptor::DataType type;
  const char* expected;
};

TEST(QrcUrlInterceptor, MapsByFirstPrefixInAscendingOrder) {
  QrcUrlInterceptor interceptor;
  interceptor.addMapping(QStringLiteral("file:///src/qml/"), QStringLiteral("file:///disk/a/"));
  interceptor.addMapping(QStringLiteral("file:///src/qml/Ampora/"), QStringLiteral("file:///disk/b/"));
  interceptor.addMapping(QStringLiteral("qrc:/Colors/"), QStringLiteral("/home/me/colors/"));
  interceptor.addMapping(QStringLiteral("qrc:/Spaced/"), QStringLiteral("file:///x/"));
  // A later mapping of the same prefix replaces the earlier one.
  interceptor.addMapping(QStringLiteral("qrc:/Spaced/"), QStringLiteral("file:///with space/"));
  EXPECT_EQ(interceptor.mappings().size(), 4);

  using T = QQmlAbstractUrlInterceptor;
  const InterceptCase cases[] = {
      // Both prefixes match; the shorter one sorts first and wins.
      {"file:///src/qml/Ampora/main.qml", T::QmlFile, "file:///disk/a/Ampora/main.qml"},
      {"file:///src/qml/Other.qml", T::UrlString, "file:///disk/a/Other.qml"},
      // JavaScript and qmldir files are never rewritten.
      {"file:///src/qml/Ampora/logic.js", T::JavaScriptFile, "file:///src/qml/Ampora/logic.js"},
      {"file:///src/qml/Ampora/qmldir", T::QmldirFile, "file:///src/qml/Ampora/qmldir"},
      // A folder replacement gives a local file.
      {"qrc:/Colors/Dark.qml", T::QmlFile, "file:///home/me/colors/Dark.qml"},
      // Matching is on the decoded text, and case-sensitive.
      {"qrc:/Spaced/My%20Doc.qml", T::QmlFile, "file:///with%20space/My%20Doc.qml"},
      {"qrc:/colors/Dark.qml", T::QmlFile, "qrc:/colors/Dark.qml"},
      {"qrc:/Unmapped/Main.qml", T::QmlFile, "qrc:/Unmapped/Main.qml"},
  };
  for (const InterceptCase& c : cases) {
    const QUrl in(QString::fromUtf8(c.url));
    EXPECT_EQ(interceptor.intercept(in, c.type).toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected)) << c.url;
  }
}

TEST(QrcUrlInterceptor, EmptyMapChangesNothing) {
  QrcUrlInterceptor interceptor;
  const QUrl url(QStringLiteral("qrc:/Ampora/main.qml"));
  EXPECT_EQ(interceptor.intercept(url, QQmlAbstractUrlInterceptor::QmlFile), url);
}

// ---------------------------------------------------------------------------
// Embedding under X11

// The host's window; it records the key events and configure notifications
// that reached it.
class HostWindow : public ampora_test::X11TestWindow {
 public:
  HostWindow()
      : X11TestWindow(XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY) {
    drain();
  }

  struct KeySeen {
    bool press;
    uint8_t keyCode;
  };
  std::vector<KeySeen> keys;
  int configures = 0;

  void drain() {
    drainEvents([this](const xcb_generic_event_t& e) {
      const uint8_t type = e.response_type & 0x7F;
      if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto& k = reinterpret_cast<const xcb_key_press_event_t&>(e);
        if (k.event == id()) keys.push_back(KeySeen{type == XCB_KEY_PRESS, k.detail});
      } else if (type == XCB_CONFIGURE_NOTIFY) {
        ++configures;
      }
    });
  }
};

// An item that takes the A key and nothing else.
class KeyItem : public QQuickItem {
 public:
  int pressed = 0;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_A) {
      ++pressed;
      e->accept();
    } else {
      e->ignore();
    }
  }
  void keyReleaseEvent(QKeyEvent* e) override { e->setAccepted(e->key() == Qt::Key_A); }
};

void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class Embedding : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vl::qt::x11::available()) GTEST_SKIP() << "needs an X server (DISPLAY)";
    host_ = std::make_unique<HostWindow>();
    ASSERT_TRUE(host_->ok());
  }

  std::unique_ptr<HostWindow> host_;
};

TEST_F(Embedding, WindowBecomesAnXChildAndTheParentFitsTheContent) {
  vl::qt::ForeignWindowHolder holder;
  auto* window = new vl::qt::QuickWindow;
  QPointer<QWindow> guard(window);
  window->resize(200, 100);
  // A QML root of 1000 x 700 shown at scale 0.75.
  auto* root = new QQuickItem(window->contentItem());
  root->setSize(QSizeF(1000, 700));
  root->setScale(0.75);

  vl::qt::attachToNativeParentAndFit(holder, host_->id(), window, true);
  settle();
  ASSERT_TRUE(holder.window);
  const std::vector<xcb_window_t> kids = host_->children();
  EXPECT_NE(std::find(kids.begin(), kids.end(), static_cast<xcb_window_t>(window->winId())), kids.end());
  EXPECT_EQ(vl::qt::wantedParentSize(window), QSize(750, 525));
  EXPECT_EQ(host_->size(), QSize(750, 525));

  // The parent follows later size changes of the window.
  root->setScale(1.0);
  window->resize(1000, 700);
  settle();
  EXPECT_EQ(host_->size(), QSize(1000, 700));

  // Fitting a parent that already has the size changes nothing.
  host_->drain();
  host_->configures = 0;
  vl::qt::fitNativeParentToWindow(window, host_->id());
  host_->drain();
  EXPECT_EQ(host_->configures, 0);

  // Releasing the holder detaches the window, and takes it along.
  holder.reset();
  settle();
  EXPECT_TRUE(guard.isNull());
  EXPECT_TRUE(host_->children().empty());
}

TEST_F(Embedding, AParentTheWindowLeftIsNeverResizedAgain) {
  HostWindow other;
  ASSERT_TRUE(other.ok());
  vl::qt::ForeignWindowHolder holder;
  auto* window = new vl::qt::QuickWindow;
  window->resize(200, 100);
  vl::qt::attachToNativeParentAndFit(holder, host_->id(), window, true);
  settle();
  ASSERT_EQ(host_->size(), QSize(200, 100));

  // The window's size changes (and its size signals come) only once the X
  // server has reported the new geometry; wait for that, however busy the
  // machine is.
  auto resizeAndSettle = [&](int width, int height) {
    window->resize(width, height);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (window->size() != QSize(width, height) && std::chrono::steady_clock::now() < deadline) settle();
    settle();
  };
  // A parent that follows is resized by a request of ours after the window's
  // own size signal: wait until the server reports it.
  auto waitForSize = [&](auto& parent, QSize wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (parent.size() != wanted && std::chrono::steady_clock::now() < deadline) settle();
  };

  // Re-attached through the same holder: only the new parent follows.
  vl::qt::attachToNativeParentAndFit(holder, other.id(), window, true);
  settle();
  resizeAndSettle(260, 160);
  waitForSize(other, QSize(260, 160));
  EXPECT_EQ(other.size(), QSize(260, 160));
  EXPECT_EQ(host_->size(), QSize(200, 100));

  // Re-attached without fitting: nobody follows any more.
  vl::qt::attachToNativeParent(holder, other.id(), window);
  settle();
  resizeAndSettle(280, 170);
  EXPECT_EQ(other.size(), QSize(260, 160));
  EXPECT_EQ(host_->size(), QSize(200, 100));

  // Fitted to the first host again, then taken to another holder: the first
  // holder's following ends with the move.
  vl::qt::attachToNativeParentAndFit(holder, host_->id(), window, true);
  settle();
  waitForSize(*host_, QSize(280, 170));
  EXPECT_EQ(host_->size(), QSize(280, 170));
  vl::qt::ForeignWindowHolder second;
  window->setParent(nullptr);
  vl::qt::attachToNativeParent(second, other.id(), window);
  settle();
  resizeAndSettle(300, 180);
  EXPECT_EQ(host_->size(), QSize(280, 170));
  EXPECT_EQ(other.size(), QSize(260, 160));
  second.reset();
}

TEST_F(Embedding, UnwantedKeysGoBackToTheHost) {
  vl::qt::ForeignWindowHolder holder;
  auto* window = new vl::qt::QuickWindow;
  window->resize(100, 100);
  auto* item = new KeyItem;
  item->setParentItem(window->contentItem());
  item->setSize(QSizeF(100, 100));
  vl::qt::attachToNativeParent(holder, host_->id(), window);
  settle();
  item->forceActiveFocus();
  host_->drain();
  host_->keys.clear();

  const quint32 keyA = 38, keyF5 = 71;
  auto press = [&](int key, quint32 code, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, code, 0, 0, text);
    QCoreApplication::sendEvent(window, &e);
  };
  auto release = [&](int key, quint32 code, bool arrivesAccepted) {
    QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier, code, 0, 0, QString());
    e.setAccepted(arrivesAccepted);
    QCoreApplication::sendEvent(window, &e);
  };

  // Grab off: the letter goes to the host and nothing reaches the scene.
  press(Qt::Key_A, keyA, QStringLiteral("a"));
  release(Qt::Key_A, keyA, true);  // its press went to the host
  host_->drain();
  ASSERT_EQ(host_->keys.size(), 2u);
  EXPECT_TRUE(host_->keys[0].press);
  EXPECT_EQ(host_->keys[0].keyCode, keyA);
  EXPECT_FALSE(host_->keys[1].press);
  EXPECT_EQ(item->pressed, 0);

  // A release whose press the host did not see goes there only when it
  // arrives not accepted.
  host_->keys.clear();
  release(Qt::Key_B, 56, true);
  release(Qt::Key_B, 56, false);
  host_->drain();
  ASSERT_EQ(host_->keys.size(), 1u);
  EXPECT_FALSE(host_->keys[0].press);

  // Grab on: the scene keeps what it takes; what no item takes still goes
  // to the host.
  window->setKeyboardGrab(true);
  host_->keys.clear();
  press(Qt::Key_A, keyA, QStringLiteral("a"));
  press(Qt::Key_F5, keyF5, QString());
  host_->drain();
  EXPECT_EQ(item->pressed, 1);
  ASSERT_EQ(host_->keys.size(), 1u);
  EXPECT_EQ(host_->keys[0].keyCode, keyF5);

  // A key the host handed over is never sent back.
  window->setKeyboardGrab(false);
  window->setForwardToParent(false);
  host_->keys.clear();
  press(Qt::Key_F5, keyF5, QString());
  release(Qt::Key_F5, keyF5, false);
  window->setForwardToParent(true);
  press(Qt::Key_F5, keyF5, QString());  // marker: the next key that does go
  host_->drain();
  ASSERT_EQ(host_->keys.size(), 1u);
  EXPECT_TRUE(host_->keys[0].press);
}

TEST_F(Embedding, EmbeddingOperationsOwnTheirHolder) {
  auto* window = new vl::qt::QuickWindow;
  QPointer<QWindow> guard(window);
  window->resize(120, 80);
  vl::qt::ForeignWindowHolder* holder = vl::qt::embedInNativeParent(window, host_->id(), true);
  settle();
  EXPECT_EQ(host_->size(), QSize(120, 80));
  vl::qt::releaseEmbedding(holder);
  settle();
  EXPECT_TRUE(guard.isNull());
}

TEST_F(Embedding, AttachedWindowHostsAWindowLayerChild) {
  // The native editor path: the host's window as an attached window, a
  // window-layer window created as its child.
  VL::UIA::AttachedWindow host;
  VL::UIA::attachToNativeWindow(host, host_->id());
  ASSERT_NE(host.impl(), nullptr);
  EXPECT_EQ(host.impl()->nativeHandle(), host_->id());

  VL::UIA::Window editor;
  VL::UIA::WindowCreationParams params;
  params.given = VL::UIA::kGivenSize | VL::UIA::kGivenParent;
  params.rect = VL::UIA::PixelRect(0, 0, 160, 90);
  params.parent = &host;
  ASSERT_TRUE(VL::UIA::createQtWindow(editor, params, VL::UIA::kWindowEditor));
  editor.impl()->setShown(true);
  settle();
  const std::vector<xcb_window_t> kids = host_->children();
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(kids[0], static_cast<xcb_window_t>(editor.impl()->nativeHandle()));
  EXPECT_EQ(vl::qt::x11::parentWindow(editor.impl()->nativeHandle()), host_->id());

  // Closing: the editor's window goes first, then the attached window lets
  // go of the host's window, which stays.
  editor.impl()->destroyWindow();
  EXPECT_EQ(editor.impl(), nullptr);
  VL::UIA::releaseWindowImpl(host);
  EXPECT_EQ(host.impl(), nullptr);
  settle();
  EXPECT_TRUE(host_->children().empty());
  EXPECT_EQ(host_->size(), QSize(400, 300));
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Software);
}
