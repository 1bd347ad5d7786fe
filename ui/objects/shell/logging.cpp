#include "ui/objects/shell/logging.h"

#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "host/core/thread_helpers.h"

namespace vl::ampora::qt::logging {

namespace {

// Messages logged on the audio thread. A plain constant-initialised atomic,
// so that counting needs neither the logger nor its first construction.
std::atomic<uint64_t> g_audioThreadMessages{0};

// Each handler goes in at most once per process (see LoggingSetupState).
std::atomic<bool> g_fileHandlerInstalled{false};
std::atomic<bool> g_renderFilterInstalled{false};
std::atomic<QtMessageHandler> g_renderFilterPrevious{nullptr};

// How long the end of the process, or a fatal message, waits for the
// writer to write what is queued.
constexpr std::chrono::milliseconds kExitFlushTimeout{500};

// Tagged node indices: the index in the low 32 bits, a modification count
// in the high 32 bits that every change of the word increments, so that a
// compare-and-swap never succeeds on a word that changed and changed back.
constexpr uint32_t kNil = 0xFFFFFFFFu;
constexpr uint64_t pack(uint32_t index, uint32_t tag) { return (uint64_t(tag) << 32) | index; }
constexpr uint32_t indexOf(uint64_t word) { return uint32_t(word); }
constexpr uint32_t tagOf(uint64_t word) { return uint32_t(word >> 32); }

// UTF-16 to UTF-8 straight into a fixed buffer, cut at a character
// boundary when it is full; a lone surrogate becomes U+FFFD. No allocation.
size_t encodeUtf8(const QString& text, char* out, size_t capacity) {
  const QChar* s = text.constData();
  const int n = text.size();
  size_t length = 0;
  for (int i = 0; i < n; ++i) {
    uint32_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(s[i], s[i + 1]);
      ++i;
    } else if (QChar::isSurrogate(c)) {
      c = 0xFFFD;
    }
    const size_t bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (length + bytes > capacity) break;
    char* p = out + length;
    switch (bytes) {
      case 1:
        p[0] = char(c);
        break;
      case 2:
        p[0] = char(0xC0 | (c >> 6));
        p[1] = char(0x80 | (c & 0x3F));
        break;
      case 3:
        p[0] = char(0xE0 | (c >> 12));
        p[1] = char(0x80 | ((c >> 6) & 0x3F));
        p[2] = char(0x80 | (c & 0x3F));
        break;
      default:
        p[0] = char(0xF0 | (c >> 18));
        p[1] = char(0x80 | ((c >> 12) & 0x3F));
        p[2] = char(0x80 | ((c >> 6) & 0x3F));
        p[3] = char(0x80 | (c & 0x3F));
        break;
    }
    length += bytes;
  }
  return length;
}

// The application's line format (kMessagePattern) written straight into a
// node: "[yyyyMMdd h:mm:ss.zzz <letter>] <thread id> " in local time, the
// letter D, W, C or F (none for info messages), the thread id as Qt prints
// it (the kernel's id of the thread). Qt's own formatter takes several
// microseconds, most of it for the time text; here the date and time text
// is remade once a second per thread.
struct TimeText {
  time_t second = -1;
  char text[32] = {};
  size_t length = 0;
};
thread_local TimeText t_timeText;
thread_local long t_threadId = 0;

size_t appendDecimal(char* out, unsigned long value) {
  char digits[24];
  size_t n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

// At most kLinePrefixCapacity bytes.
constexpr size_t kLinePrefixCapacity = 64;
static_assert(FileLoggerImpl::kMessageCapacity > 4 * kLinePrefixCapacity, "room for the message after the prefix");
size_t formatLinePrefix(QtMsgType type, char* out) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  TimeText& time = t_timeText;
  if (now.tv_sec != time.second) {
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    const int n = std::snprintf(time.text, sizeof time.text, "%04d%02d%02d %d:%02d:%02d", local.tm_year + 1900,
                                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    time.length = n > 0 ? std::min(size_t(n), sizeof time.text - 1) : 0;
    time.second = now.tv_sec;
  }
  if (t_threadId == 0) t_threadId = long(::syscall(SYS_gettid));

  size_t length = 0;
  out[length++] = '[';
  std::memcpy(out + length, time.text, time.length);
  length += time.length;
  const long ms = now.tv_nsec / 1000000;
  out[length++] = '.';
  out[length++] = char('0' + ms / 100);
  out[length++] = char('0' + ms / 10 % 10);
  out[length++] = char('0' + ms % 10);
  out[length++] = ' ';
  switch (type) {
    case QtDebugMsg:
      out[length++] = 'D';
      break;
    case QtWarningMsg:
      out[length++] = 'W';
      break;
    case QtCriticalMsg:
      out[length++] = 'C';
      break;
    case QtFatalMsg:
      out[length++] = 'F';
      break;
    default:
      break;
  }
  out[length++] = ']';
  out[length++] = ' ';
  length += appendDecimal(out + length, (unsigned long)t_threadId);
  out[length++] = ' ';
  return length;
}

// Qt lets the environment's QT_MESSAGE_PATTERN override the pattern the
// program sets; then Qt's formatter makes the line.
bool patternOverridden() {
  static const bool overridden = qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN");
  return overridden;
}

// The number after the first "nodes in " of a statistics line, up to the
// next blank; 0 when there is none or it is not a decimal number.
qint64 batchCountOf(const QString& line) {
  static const QLatin1String kNodesIn("nodes in ");
  const int at = line.indexOf(kNodesIn);
  if (at < 0) return 0;
  QStringRef number = line.midRef(at + kNodesIn.size());
  const int blank = number.indexOf(QLatin1Char(' '));
  if (blank >= 0) number = number.left(blank);
  bool ok = false;
  const qint64 value = number.toLongLong(&ok, 10);
  return ok ? value : 0;
}

void flushAtExit() { FileLoggerImpl::instance().waitUntilWritten(kExitFlushTimeout); }

void installFileHandlerOnce() {
  if (g_fileHandlerInstalled.exchange(true)) return;
  FileLoggerImpl::instance().setPreviousHandler(qInstallMessageHandler(&logMessageHandler));
}

void installRenderFilterOnce() {
  if (g_renderFilterInstalled.exchange(true)) return;
  g_renderFilterPrevious.store(qInstallMessageHandler(&renderFilterHandler));
}

}  // namespace

// ---------------------------------------------------------------------------
// The logger

struct FileLoggerImpl::Impl {
  static constexpr uint32_t kNodeCount = kQueueCapacity + 1;

  // One queued message. Producers write `text` and `length` only while the
  // node is theirs (taken from the free list, not yet linked); the writer
  // reads them while the node is the queue's head, and gives the node back
  // with its next dequeue.
  struct alignas(64) Node {
    std::atomic<uint64_t> next{pack(kNil, 0)};
    std::atomic<uint32_t> freeNext{kNil};
    uint32_t length = 0;
    char text[kMessageCapacity];
  };

  Impl() : nodes(new Node[kNodeCount]) {
    // Node 0 is the queue's first dummy; the others are free.
    for (uint32_t i = 1; i < kNodeCount; ++i) nodes[i].freeNext.store(i + 1 < kNodeCount ? i + 1 : kNil);
    freeTop.store(pack(1, 0));
    if (::sem_init(&wake, 0, 0) != 0) throw std::runtime_error("cannot create the log writer's semaphore");
  }

  // Treiber stack of free nodes.
  uint32_t takeFreeNode() {
    uint64_t top = freeTop.load();
    for (;;) {
      if (indexOf(top) == kNil) return kNil;
      const uint32_t next = nodes[indexOf(top)].freeNext.load();
      if (freeTop.compare_exchange_weak(top, pack(next, tagOf(top) + 1))) return indexOf(top);
    }
  }
  void giveBackNode(uint32_t index) {
    uint64_t top = freeTop.load();
    for (;;) {
      nodes[index].freeNext.store(indexOf(top));
      if (freeTop.compare_exchange_weak(top, pack(index, tagOf(top) + 1))) return;
    }
  }

  // Michael-Scott queue, many producers.
  void append(uint32_t index) {
    Node& node = nodes[index];
    const uint64_t old = node.next.load();
    node.next.store(pack(kNil, tagOf(old) + 1));
    for (;;) {
      uint64_t last = tail.load();
      uint64_t next = nodes[indexOf(last)].next.load();
      if (last != tail.load()) continue;
      if (indexOf(next) == kNil) {
        if (nodes[indexOf(last)].next.compare_exchange_strong(next, pack(index, tagOf(next) + 1))) {
          tail.compare_exchange_strong(last, pack(index, tagOf(last) + 1));
          return;
        }
      } else {
        tail.compare_exchange_strong(last, pack(indexOf(next), tagOf(last) + 1));
      }
    }
  }

  // The one consumer (the writer): the index of the oldest message, which
  // becomes the queue's dummy and stays valid until the next call; the
  // dummy before it goes back to the free list. kNil when empty.
  uint32_t takeOldest() {
    for (;;) {
      uint64_t first = head.load();
      uint64_t last = tail.load();
      const uint64_t next = nodes[indexOf(first)].next.load();
      if (first != head.load()) continue;
      if (indexOf(first) == indexOf(last)) {
        if (indexOf(next) == kNil) return kNil;
        tail.compare_exchange_strong(last, pack(indexOf(next), tagOf(last) + 1));
        continue;
      }
      if (head.compare_exchange_strong(first, pack(indexOf(next), tagOf(first) + 1))) {
        giveBackNode(indexOf(first));
        return indexOf(next);
      }
    }
  }

  bool openCurrentLocked() {
    file.setFileName(currentName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return true;
    std::fprintf(stderr, "Could not open log file: %s\n", currentName.toLocal8Bit().constData());
    std::fflush(stderr);
    return false;
  }

  void writeLocked(const Node& node) {
    if (file.isOpen() && file.size() >= maxSizePerFile) {
      file.close();
      if (QFile::exists(previousName)) QFile::remove(previousName);
      QFile::rename(currentName, previousName);
      openCurrentLocked();
    }
    if (!file.isOpen()) return;  // lost: the file did not open again
    file.write(node.text, qint64(node.length));
    file.write("\n", 1);
  }

  bool queueEmpty() {
    const uint64_t first = head.load();
    return indexOf(nodes[indexOf(first)].next.load()) == kNil;
  }

  // Takes a node, lets `fill` write the text (it returns the length), and
  // queues it; when no node is free the message is dropped and counted.
  // Never waits.
  template <class Fill>
  void push(Fill&& fill) {
    const uint32_t index = takeFreeNode();
    if (index == kNil) {
      dropped.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    Node& node = nodes[index];
    node.length = uint32_t(fill(node.text));
    append(index);
    // (The writer may have taken messages whose producers have not counted
    // them yet: the difference can be below 0.)
    const int64_t waiting = int64_t(accepted.fetch_add(1) + 1 - processed.load());
    // Waking a thread costs a system call of several microseconds: only a
    // writer in deep sleep, or one that naps while the queue fills up, is
    // woken, once.
    const int sleep = writerSleep.load();
    if ((sleep == kDeepSleep || (sleep == kNap && waiting >= int64_t(kQueueCapacity / 2))) &&
        writerSleep.exchange(kAwake) != kAwake)
      ::sem_post(&wake);
  }

  void writerLoop() {
    try {
      VL::AB::setCurrentThreadName("AmporaLogWriter");
    } catch (const std::exception&) {
      // An unnamed thread writes as well.
    }
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        for (uint32_t index = takeOldest(); index != kNil; index = takeOldest()) {
          writeLocked(nodes[index]);
          processed.fetch_add(1);
        }
        if (file.isOpen()) file.flush();
      }
      written.notify_all();
      // Within a second of the last message the writer naps and looks
      // again every few milliseconds, so that the messages of a busy time
      // wake nobody; after that it sleeps until a message wakes it. A
      // producer that sees the sleep clears it and posts once; one that came
      // before the sleep was announced is seen here. No message waits
      // unseen, and a post that comes after a nap ended only makes the next
      // look come early.
      const auto now = std::chrono::steady_clock::now();
      if (processed.load() != processedAtLastLook) {
        processedAtLastLook = processed.load();
        lastMessage = now;
      }
      const bool nap = now - lastMessage < kNapPeriod;
      writerSleep.store(nap ? kNap : kDeepSleep);
      if (!queueEmpty() && writerSleep.exchange(kAwake) != kAwake) continue;
      if (nap) {
        timespec until{};
        ::clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += long(kNapLength.count()) * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
          until.tv_sec += 1;
          until.tv_nsec -= 1000000000L;
        }
        while (::sem_timedwait(&wake, &until) != 0 && errno == EINTR) {
        }
      } else {
        while (::sem_wait(&wake) != 0 && errno == EINTR) {
        }
      }
      writerSleep.store(kAwake);
    }
  }

  std::unique_ptr<Node[]> nodes;
  alignas(64) std::atomic<uint64_t> head{pack(0, 0)};
  alignas(64) std::atomic<uint64_t> tail{pack(0, 0)};
  alignas(64) std::atomic<uint64_t> freeTop{pack(kNil, 0)};
  alignas(64) std::atomic<uint64_t> accepted{0};
  std::atomic<uint64_t> processed{0};
  std::atomic<uint64_t> dropped{0};
  std::atomic<QtMessageHandler> previous{nullptr};
  // How the writer waits on `wake`: kAwake, kNap (a timed wait of
  // kNapLength) or kDeepSleep (until posted).
  static constexpr int kAwake = 0;
  static constexpr int kNap = 1;
  static constexpr int kDeepSleep = 2;
  static constexpr std::chrono::milliseconds kNapLength{5};
  static constexpr std::chrono::seconds kNapPeriod{1};
  alignas(64) std::atomic<int> writerSleep{kAwake};
  sem_t wake;
  // The writer's own: when it last wrote a message.
  uint64_t processedAtLastLook = 0;
  std::chrono::steady_clock::time_point lastMessage{};

  // Guards the file, its names and size limit, the writer's draining and
  // the start of the writer.
  std::mutex mutex;
  std::condition_variable written;
  QFile file;
  QString currentName;
  QString previousName;
  qint64 maxSizePerFile = 0;
  bool writerStarted = false;
};

FileLoggerImpl::FileLoggerImpl() : impl_(std::make_unique<Impl>()) {}

FileLoggerImpl::~FileLoggerImpl() = default;

FileLoggerImpl& FileLoggerImpl::instance() {
  static FileLoggerImpl* const logger = [] {
    auto* made = new FileLoggerImpl;
    std::atexit(&flushAtExit);
    return made;
  }();
  return *logger;
}

bool FileLoggerImpl::openFiles(const QString& folder, const QString& baseName, unsigned limit) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->file.close();
  const QDir dir(folder);
  impl_->currentName = dir.filePath(QStringLiteral("%1_1.log").arg(baseName));
  impl_->previousName = dir.filePath(QStringLiteral("%1_2.log").arg(baseName));
  impl_->maxSizePerFile = qint64(limit / 2);
  // Started also when the file does not open: then the writer takes the
  // messages and loses them, as it does whenever the file is closed.
  if (!impl_->writerStarted) {
    impl_->writerStarted = true;
    std::thread([impl = impl_.get()] { impl->writerLoop(); }).detach();
  }
  return impl_->openCurrentLocked();
}

void FileLoggerImpl::setPreviousHandler(QtMessageHandler handler) { impl_->previous.store(handler); }

QtMessageHandler FileLoggerImpl::previousHandler() const { return impl_->previous.load(); }

void FileLoggerImpl::enqueue(const QString& text) {
  if (VL::AB::inAudioContext()) {
    countAudioThreadMessage();
    return;
  }
  impl_->push([&text](char* out) { return encodeUtf8(text, out, kMessageCapacity); });
}

void FileLoggerImpl::enqueueMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (VL::AB::inAudioContext()) {
    countAudioThreadMessage();
    return;
  }
  if (patternOverridden()) {
    enqueue(qFormatLogMessage(type, context, message));
    return;
  }
  impl_->push([type, &message](char* out) {
    const size_t prefix = formatLinePrefix(type, out);
    return prefix + encodeUtf8(message, out + prefix, kMessageCapacity - prefix);
  });
}

bool FileLoggerImpl::waitUntilWritten(std::chrono::milliseconds timeout) {
  const uint64_t target = impl_->accepted.load();
  // A napping writer would look only at its next turn.
  if (impl_->processed.load() < target && impl_->writerSleep.load() != Impl::kAwake &&
      impl_->writerSleep.exchange(Impl::kAwake) != Impl::kAwake)
    ::sem_post(&impl_->wake);
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->written.wait_for(lock, timeout, [&] { return impl_->processed.load() >= target; });
}

std::unique_lock<std::mutex> FileLoggerImpl::holdWriter() { return std::unique_lock<std::mutex>(impl_->mutex); }

uint64_t FileLoggerImpl::droppedMessages() const { return impl_->dropped.load(); }

uint64_t FileLoggerImpl::audioThreadMessages() const { return g_audioThreadMessages.load(); }

QString FileLoggerImpl::currentFileName() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->currentName;
}

QString FileLoggerImpl::previousFileName() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->previousName;
}

void FileLoggerImpl::countAudioThreadMessage() { g_audioThreadMessages.fetch_add(1, std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// Handlers and set-up

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.isEmpty()) return;
  // Before anything that allocates, formats or writes.
  if (VL::AB::inAudioContext()) {
    g_audioThreadMessages.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  FileLoggerImpl& logger = FileLoggerImpl::instance();
  logger.enqueueMessage(type, context, message);
  // Qt ends the process after a fatal message's handlers: the file gets it
  // first.
  if (type == QtFatalMsg) logger.waitUntilWritten(kExitFlushTimeout);
  if (QtMessageHandler previous = logger.previousHandler()) previous(type, context, message);
}

std::optional<QString> filterRenderStatistics(const QString& message) {
  if (message.contains(QLatin1String("Vertices"))) return std::nullopt;
  qint64 opaque = 0;
  qint64 alpha = 0;
  const QStringList lines = message.split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    if (line.contains(QLatin1String("Opaque:"))) opaque += batchCountOf(line);
    if (line.contains(QLatin1String("Alpha:"))) alpha += batchCountOf(line);
  }
  if (opaque + alpha != 0) return QStringLiteral("Batch count: opaque: %1  alpha: %2").arg(opaque).arg(alpha);
  return message;
}

void renderFilterHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const std::optional<QString> filtered = filterRenderStatistics(message);
  if (!filtered) return;
  if (QtMessageHandler previous = g_renderFilterPrevious.load()) previous(type, context, *filtered);
}

void setupLogging(LoggingSetupState& state) {
  if (state.loggingSetUp) return;
  state.loggingSetUp = true;

  const bool fileLogging = qEnvironmentVariableIsSet(kEnableFileLoggingVariable);
  if (!fileLogging)
    std::cout << "File logging is not enabled with " << kEnableFileLoggingVariable << " env variable" << std::endl;

  qSetMessagePattern(QString::fromLatin1(kMessagePattern));

  if (fileLogging && qEnvironmentVariableIsSet(kLogFileLocationVariable)) {
    QString folder = qEnvironmentVariable(kLogFileLocationVariable);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
      std::cerr << "Unable to create log file directory" << std::endl;
    } else if (FileLoggerImpl::instance().openFiles(folder, QString::fromLatin1(kLogFileBaseName), kLogSizeLimit)) {
      installFileHandlerOnce();
    }
  }

  if (qEnvironmentVariableIsSet(kRenderFilterVariable) && !state.renderFilterInstalled) {
    state.renderFilterInstalled = true;
    installRenderFilterOnce();
  }
}

}  // namespace vl::ampora::qt::logging
