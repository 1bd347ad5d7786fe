// The file logger behind the Qt message handler: one formatted line per
// message in "Ampora6_1.log", the rotation to "Ampora6_2.log", a burst that
// outruns the writer, the audio thread, eight threads at once, and the
// render filter's condensing of the renderer statistics.

#include "ui/objects/shell/logging.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/core/thread_helpers.h"
#include "support/alloc_counter.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace vl::ampora::qt::logging;
using namespace std::chrono_literals;

constexpr qint64 kHalfLimit = 5242880;

// The handler the logger passes messages on to.
std::atomic<int> g_passedOn{0};
std::mutex g_passedMutex;
QStringList g_passedTexts;

void recordingHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
  ++g_passedOn;
  std::lock_guard<std::mutex> lock(g_passedMutex);
  g_passedTexts << message;
}

QStringList readLines(const fs::path& file) {
  QFile f(QString::fromStdString(file.string()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void log(QtMsgType type, const QString& message) {
  const QMessageLogContext context;
  logMessageHandler(type, context, message);
}

class FileLoggingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qSetMessagePattern(QString::fromLatin1(kMessagePattern)); }

  void SetUp() override {
    ASSERT_TRUE(logger().waitUntilWritten(5s));
    logger().setPreviousHandler(&recordingHandler);
    g_passedOn = 0;
    std::lock_guard<std::mutex> lock(g_passedMutex);
    g_passedTexts.clear();
  }
  void TearDown() override { EXPECT_TRUE(logger().waitUntilWritten(5s)); }

  static FileLoggerImpl& logger() { return FileLoggerImpl::instance(); }
  bool open() { return logger().openFiles(QString::fromStdString(folder_.path().string()), "Ampora6", kLogSizeLimit); }
  fs::path current() const { return folder_.path() / "Ampora6_1.log"; }
  fs::path previous() const { return folder_.path() / "Ampora6_2.log"; }
  QStringList written() {
    EXPECT_TRUE(logger().waitUntilWritten(5s));
    return readLines(current());
  }

  ampora_test::TempFolder folder_{"file-logging"};
};

TEST_F(FileLoggingTest, EachMessageIsOneFormattedLineAndReachesThePreviousHandler) {
  ASSERT_TRUE(open());
  EXPECT_EQ(logger().currentFileName().toStdString(), current().string());
  EXPECT_EQ(logger().previousFileName().toStdString(), previous().string());
  struct Case {
    QtMsgType type;
    QString message;
    const char* letter;  // null: nothing written, nothing passed on
  };
  const std::vector<Case> cases = {
      {QtDebugMsg, "debug text", "D"},       {QtWarningMsg, QString::fromUtf8("warning \xC3\xA9\xE2\x82\xAC"), "W"},
      {QtCriticalMsg, "critical text", "C"}, {QtInfoMsg, "info text", ""},
      {QtWarningMsg, "", nullptr},
  };
  QStringList expected;
  for (const Case& c : cases) {
    log(c.type, c.message);
    if (c.letter)
      expected << QStringLiteral("^\\[\\d{8} \\d{1,2}:\\d{2}:\\d{2}\\.\\d{3} %1\\] \\d+ %2$")
                      .arg(QLatin1String(c.letter), QRegularExpression::escape(c.message));
  }
  const QStringList lines = written();
  ASSERT_EQ(lines.size(), expected.size()) << lines.join('\n').toStdString();
  for (int i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(QRegularExpression(expected[i]).match(lines[i]).hasMatch()) << lines[i].toStdString();
  // Unchanged, and the empty message not at all.
  std::lock_guard<std::mutex> lock(g_passedMutex);
  EXPECT_EQ(g_passedTexts, (QStringList{"debug text", cases[1].message, "critical text", "info text"}));
}

// The file's lines are the ones Qt's formatter makes of the pattern (the
// time may differ by the moment between the two).
TEST_F(FileLoggingTest, LinesMatchQtsFormatterOfThePattern) {
  ASSERT_TRUE(open());
  const QtMsgType types[] = {QtDebugMsg, QtWarningMsg, QtCriticalMsg, QtInfoMsg};
  QStringList expected;
  for (QtMsgType type : types) {
    log(type, QStringLiteral("same text"));
    expected << qFormatLogMessage(type, QMessageLogContext(), QStringLiteral("same text"));
  }
  const QStringList lines = written();
  ASSERT_EQ(lines.size(), expected.size());
  const QRegularExpression time(QStringLiteral("^\\[(\\d{8} \\d{1,2}:\\d{2}:\\d{2}\\.\\d{3}) "));
  for (int i = 0; i < lines.size(); ++i) {
    const QRegularExpressionMatch ours = time.match(lines[i]);
    const QRegularExpressionMatch qts = time.match(expected[i]);
    ASSERT_TRUE(ours.hasMatch() && qts.hasMatch()) << lines[i].toStdString() << " / " << expected[i].toStdString();
    EXPECT_EQ(lines[i].mid(ours.capturedEnd(1)), expected[i].mid(qts.capturedEnd(1)));
    const QDateTime a = QDateTime::fromString(ours.captured(1), QStringLiteral("yyyyMMdd h:mm:ss.zzz"));
    const QDateTime b = QDateTime::fromString(qts.captured(1), QStringLiteral("yyyyMMdd h:mm:ss.zzz"));
    ASSERT_TRUE(a.isValid() && b.isValid());
    EXPECT_LE(std::abs(a.msecsTo(b)), 1000);
  }
}

TEST_F(FileLoggingTest, TheFileTurnsIntoThePreviousOneAtHalfTheLimit) {
  struct Case {
    qint64 size;
    bool rotates;
  };
  for (const Case c : {Case{kHalfLimit - 1, false}, Case{kHalfLimit, true}, Case{kHalfLimit + 4000, true}}) {
    SCOPED_TRACE(c.size);
    {
      std::ofstream(previous()) << "older file\n";
      std::ofstream(current(), std::ios::trunc).close();
      fs::resize_file(current(), uintmax_t(c.size));
    }
    ASSERT_TRUE(open());
    log(QtWarningMsg, "first");
    ASSERT_TRUE(logger().waitUntilWritten(5s));
    if (c.rotates) {
      EXPECT_EQ(qint64(fs::file_size(previous())), c.size);
      // The new file is far from the limit: the next message stays in it.
      log(QtWarningMsg, "second");
      ASSERT_TRUE(logger().waitUntilWritten(5s));
      const QStringList lines = readLines(current());
      ASSERT_EQ(lines.size(), 2);
      EXPECT_TRUE(lines[0].endsWith(" first"));
      EXPECT_TRUE(lines[1].endsWith(" second"));
    } else {
      EXPECT_EQ(readLines(previous()), QStringList{"older file"});
      EXPECT_GT(qint64(fs::file_size(current())), c.size);
    }
  }
}

TEST_F(FileLoggingTest, ABurstWhileTheWriterIsHeldLosesTheSurplusInTheFileOnly) {
  ASSERT_TRUE(open());
  const uint64_t droppedBefore = logger().droppedMessages();
  {
    auto hold = logger().holdWriter();
    for (int i = 0; i < 40; ++i) log(QtWarningMsg, QStringLiteral("burst %1").arg(i));
  }
  EXPECT_EQ(g_passedOn.load(), 40);
  EXPECT_EQ(logger().droppedMessages() - droppedBefore, 8u);
  // The pool is whole again afterwards.
  ASSERT_TRUE(logger().waitUntilWritten(5s));
  log(QtWarningMsg, "after the burst");
  const QStringList lines = written();
  ASSERT_EQ(lines.size(), 33);
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(lines[i].endsWith(QStringLiteral(" burst %1").arg(i))) << i;
  EXPECT_TRUE(lines[32].endsWith(" after the burst"));
}

TEST_F(FileLoggingTest, OnTheAudioThreadAMessageIsCountedAndDroppedWithoutAllocating) {
  ASSERT_TRUE(open());
  const QString message = QStringLiteral("from the audio thread");
  const uint64_t before = logger().audioThreadMessages();
  uint64_t allocations = 0;
  {
    VL::AB::AudioContextScope audio;
    ampora::test::ScopedAllocationCounter counter;
    log(QtWarningMsg, message);
    log(QtCriticalMsg, message);
    logger().enqueue(message);
    allocations = counter.allocations();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(logger().audioThreadMessages() - before, 3u);
  EXPECT_EQ(g_passedOn.load(), 0);
  log(QtWarningMsg, "off the audio thread");
  const QStringList lines = written();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(" off the audio thread"));
}

TEST_F(FileLoggingTest, EightThreadsLogAtOnceAndEveryWrittenLineIsWholeAndInOrder) {
  ASSERT_TRUE(open());
  constexpr int kThreads = 8;
  constexpr int kMessages = 500;
  const uint64_t droppedBefore = logger().droppedMessages();
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &ready] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kMessages; ++i) log(QtWarningMsg, QStringLiteral("thread %1 message %2").arg(t).arg(i));
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(g_passedOn.load(), kThreads * kMessages);

  const QStringList lines = written();
  EXPECT_EQ(uint64_t(lines.size()) + (logger().droppedMessages() - droppedBefore), uint64_t(kThreads * kMessages));
  EXPECT_GE(lines.size(), int(FileLoggerImpl::kQueueCapacity));
  const QRegularExpression shape(QStringLiteral("^\\[[^\\]]+ W\\] \\d+ thread (\\d) message (\\d+)$"));
  std::vector<int> last(kThreads, -1);
  for (const QString& line : lines) {
    const QRegularExpressionMatch m = shape.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    const int t = m.captured(1).toInt();
    const int i = m.captured(2).toInt();
    EXPECT_GT(i, last[size_t(t)]) << line.toStdString();
    last[size_t(t)] = i;
  }
}

TEST_F(FileLoggingTest, TextIsUtf8CutAtACharacterBoundary) {
  ASSERT_TRUE(open());
  QString longText = QStringLiteral("x");
  for (int i = 0; i < 2000; ++i) longText += QChar(0x20AC);  // three bytes each
  const QString loneSurrogate = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
  logger().enqueue(longText);
  logger().enqueue(loneSurrogate);
  const QStringList lines = written();
  ASSERT_EQ(lines.size(), 2);
  // 1 + 3 x 1343 bytes fit into the node; the 1344th character does not.
  EXPECT_EQ(lines[0].toUtf8().size(), 4030);
  EXPECT_EQ(lines[0], longText.left(1344));
  EXPECT_EQ(lines[1], QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b"));
}

TEST_F(FileLoggingTest, AFileThatDoesNotOpenIsReportedAndLosesItsMessages) {
  // No folder, and a folder whose log file name is taken by a folder.
  EXPECT_FALSE(logger().openFiles(QString::fromStdString((folder_.path() / "missing").string()), "Ampora6", 100));
  EXPECT_FALSE(logger().openFiles(QString(), "Ampora6", 100));
  fs::create_directories(current());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(open());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open log file: " + current().string() + "\n");
  log(QtWarningMsg, "lost");
  EXPECT_TRUE(logger().waitUntilWritten(5s));
  EXPECT_EQ(g_passedOn.load(), 1);

  // Another folder works again.
  ampora_test::TempFolder other("file-logging-other");
  ASSERT_TRUE(logger().openFiles(QString::fromStdString(other.path().string()), "Ampora6", kLogSizeLimit));
  log(QtWarningMsg, "kept");
  ASSERT_TRUE(logger().waitUntilWritten(5s));
  const QStringList lines = readLines(other.path() / "Ampora6_1.log");
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(" kept"));
}

TEST(RenderFilter, RendererStatisticsBecomeOneBatchCountLine) {
  struct Case {
    const char* message;
    const char* expected;  // null: dropped
  };
  const Case cases[] = {
      {"Renderer::render()\n -> Opaque: 10 nodes in 3 batches...\n -> Alpha: 4 nodes in 2 batches...",
       "Batch count: opaque: 3  alpha: 2"},
      {" -> Opaque: 1 nodes in 2 batches\n -> Opaque: 1 nodes in 5\n\n -> Alpha: 0 nodes in 0 batches",
       "Batch count: opaque: 7  alpha: 0"},
      {" -> Vertices: 120 Indices: 300", nullptr},
      {"Opaque: 2 nodes in 1 batches\n Vertices: 12", nullptr},
      {"vertices are lower case here", "vertices are lower case here"},
      {" -> Opaque: 5 nodes in many batches\n -> Alpha: 3 nodes",
       " -> Opaque: 5 nodes in many batches\n -> Alpha: 3 nodes"},
      {"a plain message", "a plain message"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::optional<QString> result = filterRenderStatistics(QString::fromUtf8(c.message));
    if (c.expected == nullptr) {
      EXPECT_FALSE(result.has_value()) << c.message;
    } else {
      ASSERT_TRUE(result.has_value()) << c.message;
      EXPECT_EQ(result->toStdString(), c.expected) << c.message;
    }
  }
}

}  // namespace
