#pragma once

// File logging of the user interface's diagnostic output (Qt's debug,
// warning, critical and fatal messages), switched on by environment
// variables in the standalone application only; the plug-in never sets it
// up.
//
// `setupLogging` gives every message one line format and, when
// "AQ6_ENABLE_FILE_LOGGING" and "AQ6_LOG_FILE_LOCATION" are set, writes the
// messages to "Ampora6_1.log" in that folder; at 5,242,880 bytes the file
// becomes "Ampora6_2.log" (replacing the one before) and a new
// "Ampora6_1.log" starts, so the pair holds about 10 MiB.
// "AQ6_ENABLE_QSG_RENDER_FILTER" condenses the scene graph renderer's
// statistics into one line per frame.
//
// Threads: any thread may log. A logging thread formats its message
// straight into a node of a fixed pool (33 nodes of 4 KiB, allocated once)
// that a lock-free queue hands to the logger's one writer thread (started
// by the first openFiles that finds its folder); it never waits for the
// writer or the file, and the logger itself allocates nothing per message.
// When all 32 nodes wait, the message is dropped from the file (counted)
// and still reaches the previous handler. On the audio thread
// (`VL::AB::inAudioContext`) a message is counted and dropped before
// anything is formatted: the audio thread never allocates, blocks or
// writes to a stream.

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace vl::ampora::qt::logging {

// The line format of every message.
constexpr const char* kMessagePattern =
    "[%{time yyyyMMdd h:mm:ss.zzz} "
    "%{if-debug}D%{endif}%{if-warning}W%{endif}%{if-critical}C%{endif}%{if-fatal}F%{endif}] "
    "%{threadid} %{message}";
// The log files are "<base>_1.log" (being written) and "<base>_2.log" (the
// one before).
constexpr const char* kLogFileBaseName = "Ampora6";
// Both files together; each file is rotated at half of it.
constexpr unsigned kLogSizeLimit = 10485760;

constexpr const char* kEnableFileLoggingVariable = "AQ6_ENABLE_FILE_LOGGING";
constexpr const char* kLogFileLocationVariable = "AQ6_LOG_FILE_LOCATION";
constexpr const char* kRenderFilterVariable = "AQ6_ENABLE_QSG_RENDER_FILTER";

// What one caller (the standalone application's editor start) has set up.
// The message handlers themselves are installed at most once per process
// whatever the callers' states say: installing one a second time would
// make it its own previous handler and every message would recurse.
struct LoggingSetupState {
  bool loggingSetUp = false;
  bool renderFilterInstalled = false;
};

// Once per state: the notice on standard output when file logging is not
// enabled, the message pattern, file logging when both variables are set
// (the folder is made with its parents), the render filter when its
// variable is set. User-interface thread.
void setupLogging(LoggingSetupState& state);

// The Qt message handler of file logging: an empty message goes nowhere;
// on the audio thread the message is counted and dropped; otherwise it is
// formatted with the message pattern, queued for the file and passed to the
// previous handler unchanged.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The Qt message handler of the render filter: drops messages holding
// "Vertices", replaces renderer statistics by their batch counts (see
// filterRenderStatistics) and passes the result to the handler it replaced.
void renderFilterHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The render filter's rule: nothing when the message holds "Vertices";
// "Batch count: opaque: <o>  alpha: <a>" when its lines' "Opaque:" and
// "Alpha:" counts (the number after "nodes in ") add up to more than 0;
// else the message unchanged.
std::optional<QString> filterRenderStatistics(const QString& message);

class FileLoggerImpl {
 public:
  // Bytes of UTF-8 one queued message keeps; a longer message is cut at a
  // character boundary.
  static constexpr size_t kMessageCapacity = 4096 - 64;
  // Messages that can wait for the writer at once.
  static constexpr uint32_t kQueueCapacity = 32;

  // The process-wide logger, made on first use and never destroyed (a
  // message logged while the process ends still finds it). Whatever waits
  // when the process exits is written first, for at most half a second.
  static FileLoggerImpl& instance();

  FileLoggerImpl(const FileLoggerImpl&) = delete;
  FileLoggerImpl& operator=(const FileLoggerImpl&) = delete;

  // Opens "<base>_1.log" in `folder` for appending (closing the file open
  // before); the first call that finds its folder starts the writer
  // thread. False when the folder does not exist, or, with "Could not open
  // log file: <path>" on standard error, when the file does not open (the
  // messages are then lost until a file opens).
  bool openFiles(const QString& folder, const QString& baseName, unsigned limit);
  // The handler logMessageHandler passes messages on to.
  void setPreviousHandler(QtMessageHandler handler);
  QtMessageHandler previousHandler() const;
  // Queues a formatted message for the file; never waits. Dropped (and
  // counted) when no node is free or on the audio thread.
  void enqueue(const QString& text);
  // Formats a message in the line format of kMessagePattern straight into
  // a node and queues it, without allocating (Qt's formatter when the
  // environment's QT_MESSAGE_PATTERN overrides the pattern). Dropped as
  // enqueue's.
  void enqueueMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);

  // Waits until every message queued before the call has been written (or
  // lost to a closed file); false when `timeout` passed first.
  bool waitUntilWritten(std::chrono::milliseconds timeout);
  // Holds the writer (and openFiles) while the lock lives: messages keep
  // queueing and are written when it goes.
  std::unique_lock<std::mutex> holdWriter();

  // Messages dropped because every node was waiting.
  uint64_t droppedMessages() const;
  // Messages logged on the audio thread, all dropped.
  uint64_t audioThreadMessages() const;
  // Full paths of "<base>_1.log" and "<base>_2.log"; empty before openFiles.
  QString currentFileName() const;
  QString previousFileName() const;

  // Called by logMessageHandler on the audio thread.
  void countAudioThreadMessage();

 private:
  struct Impl;

  FileLoggerImpl();
  ~FileLoggerImpl();

  std::unique_ptr<Impl> impl_;
};

}  // namespace vl::ampora::qt::logging
