// Cost of one log message for the thread that logs it, with file logging
// on (a temporary folder) and the writer thread draining the queue beside:
//   BM_LogMessage/threads:N       N threads (1, 8) logging messages that
//                                 are queued for the file: each thread
//                                 waits, untimed, for the writer after
//                                 every four
//   BM_LogMessageFlood/threads:N  N threads logging without pause: most
//                                 messages find the 32 waiting places
//                                 taken and are dropped
// The counter "ns_per_message" is the mean time of one message on the
// thread that logs it (the time column of a threaded run with manual
// timing is divided by the thread count once more); "written" is the share
// of messages that reached the file. The previous handler does nothing, so
// only the logger's own work (format into a node, queue, wake the writer)
// is measured.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ui/objects/shell/logging.h"

namespace {

using vl::ampora::qt::logging::FileLoggerImpl;

void quietHandler(QtMsgType, const QMessageLogContext&, const QString&) {}

// The temporary folder of this run; removed at exit, as every run writes
// hundreds of megabytes of log.
std::string& logFolder() {
  static std::string folder;
  return folder;
}

void removeLogFolder() {
  std::error_code ignored;
  if (!logFolder().empty()) std::filesystem::remove_all(logFolder(), ignored);
}

// The logger writing into a fresh temporary folder, once per run.
FileLoggerImpl& openedLogger() {
  static FileLoggerImpl& logger = []() -> FileLoggerImpl& {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-file-logging-XXXXXX").string();
    const char* folder = ::mkdtemp(pattern.data());
    if (folder != nullptr) {
      logFolder() = folder;
      std::atexit(&removeLogFolder);
    }
    qSetMessagePattern(QString::fromLatin1(vl::ampora::qt::logging::kMessagePattern));
    FileLoggerImpl& l = FileLoggerImpl::instance();
    if (folder == nullptr || !l.openFiles(QString::fromLocal8Bit(folder), "Ampora6", 1u << 30)) std::abort();
    l.setPreviousHandler(&quietHandler);
    return l;
  }();
  return logger;
}

// The share of this run's messages that reached the file.
void countWritten(benchmark::State& state, FileLoggerImpl& logger, uint64_t droppedBefore) {
  logger.waitUntilWritten(std::chrono::seconds(5));
  if (state.thread_index() != 0) return;
  const double all = double(state.iterations()) * state.threads();
  const double dropped = double(logger.droppedMessages() - droppedBefore);
  state.counters["written"] = all > 0 ? 1.0 - dropped / all : 0.0;
}

QString messageOf(const benchmark::State& state) {
  return QStringLiteral("QQmlComponent: rack item %1 has no panel document yet").arg(state.thread_index());
}

void BM_LogMessage(benchmark::State& state) {
  FileLoggerImpl& logger = openedLogger();
  const QMessageLogContext context;
  const QString message = messageOf(state);
  const uint64_t droppedBefore = logger.droppedMessages();
  // Each message timed on its own; after every four (8 x 4 fill the 32
  // places) the thread waits, untimed, until the writer has them, so the
  // messages measured are queued ones.
  int sinceWait = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    vl::ampora::qt::logging::logMessageHandler(QtWarningMsg, context, message);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(took);
    seconds += took;
    if (++sinceWait == 4) {
      sinceWait = 0;
      logger.waitUntilWritten(std::chrono::seconds(5));
    }
  }
  countWritten(state, logger, droppedBefore);
  // Summed over the threads: the mean time of one message on its thread.
  state.counters["ns_per_message"] = 1e9 * seconds / double(state.iterations() * uint64_t(state.threads()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogMessage)->Threads(1)->Threads(8)->UseManualTime();

// Messages as fast as the threads can make them: nearly all find the
// places taken and are dropped, which is what such a flood costs.
void BM_LogMessageFlood(benchmark::State& state) {
  FileLoggerImpl& logger = openedLogger();
  const QMessageLogContext context;
  const QString message = messageOf(state);
  const uint64_t droppedBefore = logger.droppedMessages();
  for (auto _ : state) vl::ampora::qt::logging::logMessageHandler(QtWarningMsg, context, message);
  countWritten(state, logger, droppedBefore);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogMessageFlood)->Threads(1)->Threads(8);

}  // namespace
