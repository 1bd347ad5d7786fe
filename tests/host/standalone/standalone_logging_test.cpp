// The standalone application sets up file logging from the environment as
// it opens its editor: with both variables set, the log folder is made and
// Qt's messages reach "Ampora6_1.log" in the application's line format.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QWindow>

#include <filesystem>

#include "../shell/plugin_test_environment.h"
#include "host/standalone/standalone_application.h"
#include "support/qt_test_main.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "ui/objects/shell/logging.h"

namespace {

namespace fs = std::filesystem;
using VL::ORA::STANDALONE::StandaloneApplication;
using VL::ORA::STANDALONE::StandaloneOptions;

TEST(StandaloneLogging, TheEditorsStartLogsQtMessagesToTheNamedFolder) {
  ampora_test::PluginTestEnvironment environment;
  ampora_test::TempFolder folder("standalone-logging");
  const fs::path logs = folder.path() / "logs";
  ampora_test::ScopedEnvironment variables;
  variables.set("AQ6_ENABLE_FILE_LOGGING", "1");
  variables.set("AQ6_LOG_FILE_LOCATION", logs.string());
  variables.unset("AQ6_ENABLE_QSG_RENDER_FILTER");

  StandaloneOptions options;
  options.driver = "JACK";
  options.device = "a server nobody runs";
  StandaloneApplication application(options);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(application.start());
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("File logging is not enabled"), std::string::npos);
  ASSERT_NE(application.window(), nullptr);
  ASSERT_TRUE(fs::is_regular_file(logs / "Ampora6_1.log"));

  qWarning("standalone message for the log");
  ASSERT_TRUE(vl::ampora::qt::logging::FileLoggerImpl::instance().waitUntilWritten(std::chrono::seconds(5)));
  QFile file(QString::fromStdString((logs / "Ampora6_1.log").string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\] \\d+ standalone message for the log\\n"))))
      << text.toStdString();
  application.shutdown();
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
