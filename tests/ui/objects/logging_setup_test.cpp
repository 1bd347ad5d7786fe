// Setting up the standalone application's logging from the environment:
// the notice without "AQ6_ENABLE_FILE_LOGGING", the log folder made and the
// handler installed once with both variables, the folder or file that
// cannot be made, and the render filter in front of the handler it
// replaces. Qt's message handler is process-wide: this program is the
// only one that installs the logging handlers.

#include "ui/objects/shell/logging.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace vl::ampora::qt::logging;
using namespace std::chrono_literals;

QStringList g_caught;

void catchingHandler(QtMsgType, const QMessageLogContext&, const QString& message) { g_caught << message; }

QStringList readLines(const fs::path& file) {
  QFile f(QString::fromStdString(file.string()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

class LoggingSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.unset(kEnableFileLoggingVariable);
    environment_.unset(kLogFileLocationVariable);
    environment_.unset(kRenderFilterVariable);
    g_caught.clear();
    qSetMessagePattern(QStringLiteral("%{message}"));
  }
  // Runs the set-up with a fresh state; what it wrote on both streams.
  std::pair<std::string, std::string> setUpLogging() {
    LoggingSetupState state;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    setupLogging(state);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(state.loggingSetUp);
    return {out, err};
  }

  ampora_test::ScopedEnvironment environment_;
  ampora_test::TempFolder folder_{"logging-setup"};
};

const std::string kNotice = "File logging is not enabled with AQ6_ENABLE_FILE_LOGGING env variable\n";

TEST_F(LoggingSetupTest, WithoutTheSwitchTheNoticeIsPrintedAndNoFileIsMade) {
  environment_.set(kLogFileLocationVariable, (folder_.path() / "logs").string());
  const auto [out, err] = setUpLogging();
  EXPECT_EQ(out, kNotice);
  EXPECT_EQ(err, "");
  EXPECT_FALSE(fs::exists(folder_.path() / "logs"));
  // The line format is set all the same.
  EXPECT_EQ(qFormatLogMessage(QtCriticalMsg, QMessageLogContext(), QStringLiteral("text")).section(' ', 2, 2), "C]");

  // A state that is set up already does nothing.
  LoggingSetupState done;
  done.loggingSetUp = true;
  testing::internal::CaptureStdout();
  setupLogging(done);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(LoggingSetupTest, WithBothVariablesMessagesReachTheFileOnceAndThePreviousHandler) {
  const fs::path logs = folder_.path() / "made" / "for" / "logs";
  environment_.set(kEnableFileLoggingVariable, "");
  environment_.set(kLogFileLocationVariable, logs.string());
  const QtMessageHandler before = qInstallMessageHandler(&catchingHandler);
  const auto [out, err] = setUpLogging();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  ASSERT_TRUE(fs::is_regular_file(logs / "Ampora6_1.log"));
  // A second set-up (another editor) must not put the handler in front of
  // itself: each message still arrives once.
  setUpLogging();
  qWarning("through Qt's handler");
  ASSERT_TRUE(FileLoggerImpl::instance().waitUntilWritten(5s));
  const QStringList lines = readLines(logs / "Ampora6_1.log");
  ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].startsWith("[")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(" W] " + lines[0].section(' ', 3, 3) + " through Qt's handler"))
      << lines[0].toStdString();
  EXPECT_EQ(g_caught, QStringList{"through Qt's handler"});
  qInstallMessageHandler(before);
}

TEST_F(LoggingSetupTest, AFolderOrFileThatCannotBeMadeIsReported) {
  std::ofstream(folder_.path() / "a file") << "not a folder";
  fs::create_directories(folder_.path() / "taken" / "Ampora6_1.log");
  struct Case {
    fs::path folder;
    std::string error;
  };
  const Case cases[] = {
      {folder_.path() / "a file" / "logs", "Unable to create log file directory\n"},
      {folder_.path() / "taken",
       "Could not open log file: " + (folder_.path() / "taken" / "Ampora6_1.log").string() + "\n"},
  };
  environment_.set(kEnableFileLoggingVariable, "1");
  for (const Case& c : cases) {
    environment_.set(kLogFileLocationVariable, c.folder.string());
    const auto [out, err] = setUpLogging();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, c.error);
  }
}

TEST_F(LoggingSetupTest, TheRenderFilterCondensesStatisticsForTheHandlerItReplaced) {
  environment_.set(kRenderFilterVariable, "");
  const QtMessageHandler before = qInstallMessageHandler(&catchingHandler);
  const auto [out, err] = setUpLogging();
  EXPECT_EQ(out, kNotice);
  qDebug("Renderer::render()\n -> Opaque: 10 nodes in 3 batches...\n -> Alpha: 4 nodes in 2 batches...");
  qDebug(" -> Vertices: 1200 Indices: 3000");
  qDebug("something else");
  EXPECT_EQ(g_caught, (QStringList{"Batch count: opaque: 3  alpha: 2", "something else"}));
  qInstallMessageHandler(before);
}

}  // namespace
