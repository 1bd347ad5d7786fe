// The standalone application in this process with its editor in a window
// of its own (off-screen): the product's application runs as the
// standalone one, the editor is a top-level window, and without an audio
// device the editor's header says so, naming the device it waits for.

#include <gtest/gtest.h>

#include <QApplication>
#include <QQuickItem>
#include <QWindow>

#include <chrono>
#include <thread>

#include "../shell/plugin_test_environment.h"
#include "app/app_module.h"
#include "host/shell/editor_qml.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "host/standalone/standalone_application.h"
#include "support/qt_test_main.h"

namespace {

using VL::ORA::STANDALONE::StandaloneApplication;
using VL::ORA::STANDALONE::StandaloneOptions;

QString headerStatus(StandaloneApplication& application) {
  auto* editor = dynamic_cast<VL::AB::EditorQML*>(application.editor());
  if (editor == nullptr) return "<no editor>";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (editor->rootItem() == nullptr && std::chrono::steady_clock::now() < end) QApplication::processEvents();
  if (editor->rootItem() == nullptr) return "<no document>";
  QApplication::processEvents();
  auto* status = editor->rootItem()->findChild<QQuickItem*>("audioStatus");
  return status != nullptr ? status->property("text").toString() : "<no status>";
}

TEST(StandaloneEditor, TheEditorIsAWindowOfItsOwnAndItsHeaderSaysThereIsNoDevice) {
  ampora_test::PluginTestEnvironment environment;
  StandaloneOptions options;
  options.driver = "JACK";
  options.device = "a server nobody runs";
  StandaloneApplication application(options);
  ASSERT_TRUE(application.start());
  EXPECT_EQ(VL::UIA::pluginFormat(), 1u);  // the standalone application, not a plug-in
  ASSERT_NE(application.host(), nullptr);
  EXPECT_EQ(application.host()->deviceHandle().device(), nullptr);
  QWindow* window = application.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parent(), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->title(), "Ampora 6");
  // It names the device the program waits for.
  EXPECT_EQ(headerStatus(application).toStdString(),
            "No audio device: waiting for JACK a server nobody runs (start with --driver and --device to choose "
            "another)");
  application.shutdown();
  EXPECT_EQ(application.host(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
