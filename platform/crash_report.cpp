#include "platform/crash_report.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <locale.h>
#include <ucontext.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "platform/known_folders.h"

namespace VL::GP {

namespace {

// Prepared texts, fixed buffers so that the handler never allocates. Longer
// texts are cut to their buffer and always terminated.
struct Prepared {
  int kind = kCrashDumpMini;
  char caption[4096] = {};
  char version[256] = {};
  char folder[4096] = {};
  char fullPath[4096] = {};
  char miniPath[4096] = {};
  char message[8192] = {};
};

Prepared prepared;
std::atomic<int> armed{kCrashReportNotArmed};
// Serialises preparing, arming and disarming. The texts are written only
// while the report is not armed, so a crash (which reads them only after it
// turned the armed word from 1 to 2) never sees them half written.
std::mutex prepareMutex;

constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::mutex installMutex;  // guards installation and the base-folder override
bool handlersInstalled = false;
struct sigaction previousActions[kCrashSignals.size()];
std::string baseFolderOverride;

// Address ranges of loaded modules, found at arming so that the handler only
// compares numbers. Inside a host, only a crash in our own module is ours to
// report; the host's crashes (and faults it handles itself, such as the guard
// pages of a script engine) go on to its handler untouched.
struct AddressRange {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
  bool contains(std::uintptr_t address) const { return address >= low && address < high; }
};

AddressRange ownModule;
// The C and C++ run-time libraries, the unwinder and a sanitizer's run-time
// (whose interceptors stand between our code and the C library): a crash
// inside them belongs to whoever called them.
constexpr std::size_t kMaxRuntimeModules = 6;
AddressRange runtimeModules[kMaxRuntimeModules];
std::size_t runtimeModuleCount = 0;

struct RangeQuery {
  std::uintptr_t address = 0;
  AddressRange found;
};

int findLoadedRange(dl_phdr_info* info, std::size_t, void* data) {
  auto* query = static_cast<RangeQuery*>(data);
  AddressRange range{UINTPTR_MAX, 0};
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t low = info->dlpi_addr + segment.p_vaddr;
    range.low = std::min(range.low, low);
    range.high = std::max(range.high, low + segment.p_memsz);
  }
  if (range.high == 0 || !range.contains(query->address)) return 0;
  query->found = range;
  return 1;
}

// The address range of the loaded module that holds `address`; empty when
// none does.
AddressRange moduleRangeOf(const void* address) {
  RangeQuery query;
  query.address = reinterpret_cast<std::uintptr_t>(address);
  if (!address) return {};
  dl_iterate_phdr(findLoadedRange, &query);
  return query.found;
}

void findModuleRanges() {
  ownModule = moduleRangeOf(reinterpret_cast<const void*>(&moduleRangeOf));
  runtimeModuleCount = 0;
  // Looked up by name, so that a call stub in our own module never stands
  // for the library. The C library by a function no sanitizer intercepts
  // (a sanitizer answers "abort" with its own), the sanitizer by "abort".
  for (const char* symbol :
       {"gnu_get_libc_version", "abort", "_ZSt9terminatev", "_Unwind_RaiseException", "__cxa_throw"}) {
    const AddressRange range = moduleRangeOf(dlsym(RTLD_DEFAULT, symbol));
    if (range.high == 0 || (range.low == ownModule.low && range.high == ownModule.high)) continue;
    bool known = false;
    for (std::size_t i = 0; i < runtimeModuleCount; ++i)
      known = known || (runtimeModules[i].low == range.low && runtimeModules[i].high == range.high);
    if (!known && runtimeModuleCount < kMaxRuntimeModules) runtimeModules[runtimeModuleCount++] = range;
  }
}

bool inRuntime(std::uintptr_t address) {
  for (std::size_t i = 0; i < runtimeModuleCount; ++i)
    if (runtimeModules[i].contains(address)) return true;
  return false;
}

// Whether a signal is a crash of our own module. The faulting instruction
// decides: inside our module it is ours, inside another module or in code of
// no module it is not. Inside the run-time libraries (a fault in memcpy,
// abort) the first caller outside them decides. A signal another process
// sent is never ours. Without a known range of our own, every crash counts,
// as before the ranges existed.
bool crashIsOurs(const siginfo_t* info, const void* context) {
  if (ownModule.high == 0) return true;
  if (info && info->si_code <= 0 && info->si_pid != ::getpid()) return false;
  if (!context) return false;
  const auto* uc = static_cast<const ucontext_t*>(context);
  const auto pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  if (ownModule.contains(pc)) return true;
  if (!inRuntime(pc)) return false;
  // Walk out of the run-time libraries: the back-trace from here runs
  // through this handler and the signal frame to the faulting instruction,
  // then on through its callers (return addresses: the byte before one lies
  // inside the calling function).
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  int i = 0;
  while (i < count && reinterpret_cast<std::uintptr_t>(frames[i]) != pc) ++i;
  for (++i; i < count; ++i) {
    const std::uintptr_t caller = reinterpret_cast<std::uintptr_t>(frames[i]) - 1;
    if (inRuntime(caller)) continue;
    return ownModule.contains(caller);
  }
  return false;
}

// The alternate signal stack of the arming thread; static so that it never
// goes away while a thread may still have it set.
alignas(16) char alternateStack[64 * 1024];
bool alternateStackSet = false;

void copyCut(char* destination, std::size_t capacity, const std::string& source) {
  std::size_t n = std::min(source.size(), capacity - 1);
  // Never cut a UTF-8 sequence in two.
  if (n < source.size())
    while (n > 0 && (static_cast<unsigned char>(source[n]) & 0xC0) == 0x80) --n;
  std::memcpy(destination, source.data(), n);
  destination[n] = '\0';
}

// Async-signal-safe formatted writing to a file descriptor.
class SafeWriter {
 public:
  explicit SafeWriter(int fd) : fd_(fd) {}
  ~SafeWriter() { flush(); }
  SafeWriter& text(const char* s) {
    while (s && *s) put(*s++);
    return *this;
  }
  SafeWriter& decimal(long long value) {
    char digits[24];
    int n = 0;
    unsigned long long v =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    if (value < 0) put('-');
    while (n > 0) put(digits[--n]);
    return *this;
  }
  SafeWriter& hex(std::uintptr_t value) {
    text("0x");
    for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4)
      put("0123456789abcdef"[(value >> shift) & 0xF]);
    return *this;
  }
  bool flush() {
    std::size_t done = 0;
    while (done < used_) {
      const ssize_t w = ::write(fd_, buffer_ + done, used_ - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        failed_ = true;
        break;
      }
      done += static_cast<std::size_t>(w);
    }
    used_ = 0;
    return !failed_;
  }
  bool failed() const { return failed_; }

 private:
  void put(char c) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
  }
  int fd_;
  char buffer_[512];
  std::size_t used_ = 0;
  bool failed_ = false;
};

const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "signal";
  }
}

// Copies /proc/self/maps into the report (full reports only).
void writeMemoryMap(SafeWriter& out, int fd) {
  out.text("\nMemory map:\n");
  out.flush();
  const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  char chunk[1024];
  for (;;) {
    const ssize_t r = ::read(maps, chunk, sizeof chunk);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    ssize_t done = 0;
    while (done < r) {
      const ssize_t w = ::write(fd, chunk + done, static_cast<std::size_t>(r - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += w;
    }
  }
  ::close(maps);
}

struct sigaction* previousActionOf(int signal) {
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
    if (kCrashSignals[i] == signal) return &previousActions[i];
  return nullptr;
}

// Gives the signal to the disposition the host had: restores it, and sends
// the signal again when it came from kill, raise or abort (it stays blocked
// until this handler returns). A fault raised by an instruction simply
// happens again when the handler returns, now under the host's disposition.
void restoreHostActionAndResend(int signal, const siginfo_t* info) {
  if (struct sigaction* previous = previousActionOf(signal)) ::sigaction(signal, previous, nullptr);
  if (!info || info->si_code <= 0) ::raise(signal);
}

// Passes a signal that is not ours to the host's handler as if ours were not
// there: the same signal, information and context, and our handler stays in
// place for later crashes. A default or ignored disposition is restored and
// takes its course, which for these signals ends the process.
void handOnUntouched(int signal, siginfo_t* info, void* context) {
  struct sigaction* previous = previousActionOf(signal);
  if (!previous) return;
  void (*simple)(int) = previous->sa_handler;
  if (simple == SIG_IGN && info && info->si_code <= 0) return;  // a sent signal that the host ignores
  if (simple == SIG_DFL || simple == SIG_IGN) {
    restoreHostActionAndResend(signal, info);
    return;
  }
  const bool withInfo = (previous->sa_flags & SA_SIGINFO) != 0;
  void (*full)(int, siginfo_t*, void*) = previous->sa_sigaction;
  if (previous->sa_flags & SA_RESETHAND) {
    // The kernel would have reset the host's disposition on delivery.
    previous->sa_handler = SIG_DFL;
    previous->sa_flags &= ~SA_SIGINFO;
  }
  if (withInfo)
    full(signal, info, context);
  else
    simple(signal);
}

void onCrashSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  if (!crashIsOurs(info, context)) {
    handOnUntouched(signal, info, context);
    errno = savedErrno;
    return;
  }
  crashExceptionFilter(signal, info, context);
  restoreHostActionAndResend(signal, info);
  errno = savedErrno;
}

void installHandlersLocked() {
  if (handlersInstalled) return;
  // backtrace() loads its unwinder on first use; do that now, not while
  // crashing.
  void* frames[4];
  ::backtrace(frames, 4);
  findModuleRanges();

  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ours{};
    ours.ss_sp = alternateStack;
    ours.ss_size = sizeof alternateStack;
    ours.ss_flags = 0;
    alternateStackSet = ::sigaltstack(&ours, nullptr) == 0;
  }

  struct sigaction action {};
  action.sa_sigaction = onCrashSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : kCrashSignals) sigaddset(&action.sa_mask, s);
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) ::sigaction(kCrashSignals[i], &action, &previousActions[i]);
  handlersInstalled = true;
}

void uninstallHandlersLocked() {
  if (!handlersInstalled) return;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    struct sigaction current {};
    ::sigaction(kCrashSignals[i], nullptr, &current);
    // Give the host's handler back only when ours is still the one in place.
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onCrashSignal)
      ::sigaction(kCrashSignals[i], &previousActions[i], nullptr);
  }
  if (alternateStackSet) {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == alternateStack && !(current.ss_flags & SS_ONSTACK)) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      ::sigaltstack(&off, nullptr);
    }
    alternateStackSet = false;
  }
  handlersInstalled = false;
}

std::filesystem::path baseFolder() {
  {
    std::lock_guard<std::mutex> lock(installMutex);
    if (!baseFolderOverride.empty()) return baseFolderOverride;
  }
  // The maker's folder in the user's documents; the temporary folder when
  // that cannot be named.
  try {
    std::filesystem::path documents = getDocumentsMakerFolder();
    if (!documents.empty()) return documents;
  } catch (const std::exception&) {
  }
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec || temp.empty()) temp = "/tmp";
  return temp / "Velorine";
}

// "<short date> <24-hour time>" in the user's formats; the date alone when
// the time comes out empty, empty when the date does.
std::string dateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || !::localtime_r(&now, &local))
    throw std::runtime_error("could not convert calendar time to local time");
  locale_t userLocale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (!userLocale) userLocale = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  char date[128] = {};
  char time[128] = {};
  if (userLocale) {
    ::strftime_l(date, sizeof date, "%x", &local, userLocale);
    ::strftime_l(time, sizeof time, "%H:%M:%S", &local, userLocale);
    ::freelocale(userLocale);
  } else {
    std::strftime(date, sizeof date, "%x", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
  }
  if (!*date) return {};
  if (!*time) return date;
  return std::string(date) + " " + time;
}

}  // namespace

std::string crashReportBaseName(const std::string& dateTime, const std::string& applicationName,
                                const std::string& version) {
  std::string name = dateTime + " - " + applicationName;
  if (!version.empty()) name += " (" + version + ")";
  for (char& c : name)
    if (std::strchr("\\/:*?\"<>|", c) && c != '\0') c = '_';
  return name;
}

namespace {

// Writes the texts and paths; the caller holds prepareMutex and the report
// is not armed.
void prepareTexts(const std::string& applicationName, const std::string& version, int dumpKind) {
  prepared.kind = dumpKind;
  copyCut(prepared.caption, sizeof prepared.caption, applicationName);
  copyCut(prepared.version, sizeof prepared.version, version);

  const std::filesystem::path folder = baseFolder() / applicationName / "Crashlogs";
  std::filesystem::create_directories(folder);
  copyCut(prepared.folder, sizeof prepared.folder, folder.string());

  const std::string base = (folder / crashReportBaseName(dateTimeText(), applicationName, version)).string();
  copyCut(prepared.fullPath, sizeof prepared.fullPath, base + "-full.vlcrash");
  copyCut(prepared.miniPath, sizeof prepared.miniPath, base + "-mini.vlcrash");

  const std::string message =
      std::string(prepared.caption) +
      " has encountered a major problem and has been terminated.\n\nA crashlog file has been created at the "
      "following location:\n\n" +
      (dumpKind == kCrashDumpFull ? prepared.fullPath : prepared.miniPath) +
      "\n\nPlease provide this crashlog to the Velorine technical support.\n\nThank you for your cooperation!";
  copyCut(prepared.message, sizeof prepared.message, message);
}

}  // namespace

bool prepareCrashReport(const std::string& applicationName, const std::string& version, int dumpKind) {
  std::lock_guard<std::mutex> lock(prepareMutex);
  if (armed.load() != kCrashReportNotArmed) return false;
  prepareTexts(applicationName, version, dumpKind);
  return true;
}

bool installCrashReport(const std::string& applicationName, int dumpKind) {
  {
    std::lock_guard<std::mutex> lock(installMutex);
    installHandlersLocked();
  }
  std::lock_guard<std::mutex> lock(prepareMutex);
  if (armed.load() == kCrashReportNotArmed) {
    try {
      prepareTexts(applicationName, std::string(), dumpKind);
    } catch (...) {
      armed.store(kCrashReportArmed);
      throw;
    }
  }
  armed.store(kCrashReportArmed);
  return true;
}

int uninstallCrashReport() {
  int before;
  {
    std::lock_guard<std::mutex> lock(prepareMutex);
    before = armed.exchange(kCrashReportNotArmed);
  }
  std::lock_guard<std::mutex> lock(installMutex);
  uninstallHandlersLocked();
  return before;
}

int crashReportState() { return armed.load(); }

bool writeMiniDump(const char* path, int dump, int signal, const siginfo_t* info) {
  if (!path || !*path) return false;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok;
  {
    SafeWriter out(fd);
    out.text(prepared.caption).text(dump == kCrashDumpFull ? " crash report (full)\n" : " crash report (mini)\n");
    if (prepared.version[0]) out.text("Version: ").text(prepared.version).text("\n");
    out.text("Signal: ").decimal(signal).text(" (").text(signalName(signal)).text(")\n");
    if (info) {
      out.text("Code: ").decimal(info->si_code).text("\n");
      out.text("Address: ").hex(reinterpret_cast<std::uintptr_t>(info->si_addr)).text("\n");
    }
    out.text("Process: ").decimal(::getpid()).text("\n");
    out.text("Thread: ").decimal(static_cast<long long>(::syscall(SYS_gettid))).text("\n");
    out.text("\nBack-trace:\n");
    out.flush();
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    if (dump == kCrashDumpFull) writeMemoryMap(out, fd);
    ok = out.flush();
  }
  if (::fsync(fd) != 0 && errno != EINVAL) ok = false;
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool crashExceptionFilter(int signal, const siginfo_t* info, const void* /*context*/) {
  int expected = kCrashReportArmed;
  if (!armed.compare_exchange_strong(expected, kCrashReportUsed)) return false;
  bool fullWritten = false;
  if (prepared.kind & kCrashDumpFull) fullWritten = writeMiniDump(prepared.fullPath, kCrashDumpFull, signal, info);
  if ((prepared.kind & kCrashDumpMini) && (!(prepared.kind & kCrashDumpFull) || fullWritten))
    writeMiniDump(prepared.miniPath, kCrashDumpMini, signal, info);
  SafeWriter err(STDERR_FILENO);
  err.text(prepared.caption).text(": ").text(prepared.message).text("\n");
  return true;
}

std::string crashReportFolder() { return prepared.folder; }
std::string crashReportMiniDumpPath() { return prepared.miniPath; }
std::string crashReportFullDumpPath() { return prepared.fullPath; }
std::string crashReportMessage() { return prepared.message; }

void setCrashReportBaseFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(installMutex);
  baseFolderOverride = folder;
}

}  // namespace VL::GP
