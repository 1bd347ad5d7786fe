#include "platform/crash_report.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/debug_log.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::GP;
using ampora_test::ScopedEnvironment;
using ampora_test::TempFolder;

// Points the user's documents folder at <root>/Documents for this process;
// `environment` puts the variables back.
void redirectDocuments(const fs::path& root, ScopedEnvironment& environment) {
  fs::create_directories(root / "config");
  environment.set("HOME", root.string());
  environment.set("XDG_CONFIG_HOME", (root / "config").string());
  environment.set("XDG_DOCUMENTS_DIR", (root / "Documents").string());
}

fs::path crashFolderUnder(const fs::path& root) { return root / "Documents" / "Velorine" / "Ampora 6" / "Crashlogs"; }

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
  return files;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The arming date as the report names it: the user's short date with the
// characters a file name cannot hold replaced.
std::string todaysDateText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  char date[128] = {};
  ::strftime_l(date, sizeof date, "%x", &local, loc);
  ::freelocale(loc);
  return crashReportBaseName(date, "", "").substr(0, std::strlen(date));
}

// Runs `body` in a forked child and returns its wait status.
template <typename Body>
int runInChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(99);  // the body was expected to end the child
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

[[gnu::noinline]] void crashWithNullWrite() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 7;
}

// A fault inside the C library, called from this program's code.
[[gnu::noinline]] void crashInTheCLibrary() {
  // Called through a pointer the compiler cannot see through, so the call
  // really reaches the C library.
  void* (*volatile fill)(void*, int, std::size_t) = std::memset;
  void* volatile nowhere = nullptr;
  fill(nowhere, 0, 4096);
}

// Machine code outside every module (anonymous executable memory): the
// stand-in for a host's own code. It loads the 32-bit value at its argument
// (mov (%rdi), %eax; ret).
using ForeignLoad = int (*)(const volatile void*);
ForeignLoad foreignLoad() {
  static const unsigned char code[] = {0x8B, 0x07, 0xC3};
  void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return nullptr;
  std::memcpy(page, code, sizeof code);
  if (::mprotect(page, 4096, PROT_READ | PROT_EXEC) != 0) return nullptr;
  return reinterpret_cast<ForeignLoad>(page);
}

[[gnu::noinline]] void crashInForeignCode() {
  ForeignLoad load = foreignLoad();
  if (!load) ::_exit(77);
  load(nullptr);
}

TEST(CrashReportName, BaseNameReplacesCharactersFileNamesCannotHold) {
  EXPECT_EQ(crashReportBaseName("16/12/2025 20:13:05", "Ampora 6", ""), "16_12_2025 20_13_05 - Ampora 6");
  EXPECT_EQ(crashReportBaseName("16.12.2025 20:13:05", "Ampora 6", "6.3.0"), "16.12.2025 20_13_05 - Ampora 6 (6.3.0)");
  EXPECT_EQ(crashReportBaseName("a\\b*c?d\"e<f>g|h", "x", ""), "a_b_c_d_e_f_g_h - x");
}

TEST(CrashReport, PreparesFolderPathsAndMessage) {
  ScopedEnvironment environment;
  TempFolder temp("crash-report");
  redirectDocuments(temp.path(), environment);
  prepareCrashReport("Ampora 6", "", kCrashDumpMini);
  const fs::path folder = crashFolderUnder(temp.path());
  EXPECT_EQ(fs::path(crashReportFolder()), folder);
  EXPECT_TRUE(fs::is_directory(folder));

  const fs::path mini = crashReportMiniDumpPath();
  const fs::path full = crashReportFullDumpPath();
  EXPECT_EQ(mini.parent_path(), folder);
  const std::regex miniName("[^:/]+ - Ampora 6-mini\\.vlcrash");
  EXPECT_TRUE(std::regex_match(mini.filename().string(), miniName)) << mini;
  EXPECT_EQ(mini.filename().string().rfind(todaysDateText(), 0), 0u) << mini;
  EXPECT_EQ(full.string(), mini.string().substr(0, mini.string().size() - 13) + "-full.vlcrash");

  EXPECT_EQ(crashReportMessage(),
            "Ampora 6 has encountered a major problem and has been terminated.\n\nA crashlog file has been "
            "created at the following location:\n\n" +
                mini.string() +
                "\n\nPlease provide this crashlog to the Velorine technical support.\n\nThank you for your "
                "cooperation!");
  prepareCrashReport("Ampora 6", "6.3.0", kCrashDumpFull);
  EXPECT_NE(crashReportMessage().find(crashReportFullDumpPath()), std::string::npos);
  EXPECT_NE(crashReportFullDumpPath().find(" - Ampora 6 (6.3.0)-full.vlcrash"), std::string::npos);
}

TEST(CrashReport, CrashingChildWritesExactlyOneReportAndDiesOfTheSignal) {
  TempFolder temp("crash-report");
  const int status = runInChild([&] {
    ScopedEnvironment environment;  // the child ends without restoring
    redirectDocuments(temp.path(), environment);
    installCrashReport("Ampora 6", kCrashDumpMini);
    crashWithNullWrite();
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  const auto files = filesIn(crashFolderUnder(temp.path()));
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex("[^:/]+ - Ampora 6-mini\\.vlcrash"))) << name;
  EXPECT_EQ(name.rfind(todaysDateText(), 0), 0u) << name;
  const std::string report = readAll(files[0]);
  EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report;
  EXPECT_NE(report.find("Address: 0x0000000000000000"), std::string::npos) << report;
  EXPECT_NE(report.find("Back-trace:\n"), std::string::npos);
  EXPECT_EQ(report.find("Memory map:"), std::string::npos);
}

TEST(CrashReport, OnlyCrashesOfThisModuleAreReported) {
  struct Case {
    const char* name;
    void (*crash)();
    bool reported;
  };
  const Case cases[] = {
      {"null write in this module", crashWithNullWrite, true},
      {"fault in the C library called from this module", crashInTheCLibrary, true},
      {"fault in code of no module (the host's)", crashInForeignCode, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("crash-report");
    const int status = runInChild([&] {
      ScopedEnvironment environment;  // the child ends without restoring
      redirectDocuments(temp.path(), environment);
      installCrashReport("Ampora 6", kCrashDumpMini);
      c.crash();
    });
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no executable memory here";
    // The process dies of the signal either way.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(filesIn(crashFolderUnder(temp.path())).size(), c.reported ? 1u : 0u);
  }
}

// The host's handler: a fault on its guard page is part of its normal work
// (a script engine or a garbage collector does this): it opens the page and
// returns. Any other fault ends the process with 43.
char* guardPage = nullptr;
int guardFaults = 0;
void hostGuardHandler(int, siginfo_t* info, void*) {
  if (info && info->si_addr == guardPage && info->si_code == SEGV_ACCERR) {
    ++guardFaults;
    ::mprotect(guardPage, 4096, PROT_READ | PROT_WRITE);
    return;
  }
  ::_exit(43);
}

TEST(CrashReport, AFaultTheHostHandlesReachesItUntouchedAndLeavesTheReportArmed) {
  TempFolder temp("crash-report");
  const int status = runInChild([&] {
    guardPage = static_cast<char*>(::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    struct sigaction host {};
    host.sa_sigaction = hostGuardHandler;
    host.sa_flags = SA_SIGINFO;
    ::sigaction(SIGSEGV, &host, nullptr);
    ScopedEnvironment environment;  // the child ends without restoring
    redirectDocuments(temp.path(), environment);
    installCrashReport("Ampora 6", kCrashDumpMini);

    ForeignLoad load = foreignLoad();
    if (!load || guardPage == MAP_FAILED) ::_exit(77);
    if (load(guardPage) != 0) ::_exit(2);  // the host opened its page; the load went on
    if (guardFaults != 1) ::_exit(3);
    if (crashReportState() != kCrashReportArmed) ::_exit(4);  // nothing was reported
    struct sigaction now {};
    ::sigaction(SIGSEGV, nullptr, &now);
    if (now.sa_sigaction == hostGuardHandler) ::_exit(5);  // ours is still in place

    crashWithNullWrite();  // a real crash of ours: reported, then the host's handler
  });
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no executable memory here";
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 43);
  EXPECT_EQ(filesIn(crashFolderUnder(temp.path())).size(), 1u);
}

TEST(CrashReport, TheTextsCannotBeRewrittenWhileArmed) {
  TempFolder temp("crash-report");
  setCrashReportBaseFolder(temp.path().string());
  ASSERT_TRUE(installCrashReport("Ampora 6", kCrashDumpMini));
  const std::string message = crashReportMessage();
  const std::string mini = crashReportMiniDumpPath();
  EXPECT_FALSE(prepareCrashReport("Other", "9.9", kCrashDumpFull));
  EXPECT_EQ(crashReportMessage(), message);
  EXPECT_EQ(crashReportMiniDumpPath(), mini);
  EXPECT_FALSE(fs::exists(temp.path() / "Other"));

  // Not armed, the texts may be prepared again.
  EXPECT_EQ(uninstallCrashReport(), kCrashReportArmed);
  EXPECT_TRUE(prepareCrashReport("Other", "9.9", kCrashDumpFull));
  EXPECT_NE(crashReportFullDumpPath().find(" - Other (9.9)-full.vlcrash"), std::string::npos);
  setCrashReportBaseFolder("");
}

TEST(CrashReport, TheHostsHandlerGetsTheSignalAfterTheReport) {
  TempFolder temp("crash-report");
  const int status = runInChild([&] {
    struct sigaction host {};
    host.sa_handler = [](int) { ::_exit(42); };
    ::sigaction(SIGSEGV, &host, nullptr);
    ScopedEnvironment environment;  // the child ends without restoring
    redirectDocuments(temp.path(), environment);
    installCrashReport("Ampora 6", kCrashDumpMini);
    crashWithNullWrite();
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 42);
  EXPECT_EQ(filesIn(crashFolderUnder(temp.path())).size(), 1u);
}

TEST(CrashReport, AbortWritesTheReportAndEndsTheProcessByAbort) {
  TempFolder temp("crash-report");
  const int status = runInChild([&] {
    ScopedEnvironment environment;  // the child ends without restoring
    redirectDocuments(temp.path(), environment);
    installCrashReport("Ampora 6", kCrashDumpMini | kCrashDumpFull);
    std::abort();
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  const auto files = filesIn(crashFolderUnder(temp.path()));
  ASSERT_EQ(files.size(), 2u);
  int full = 0, mini = 0;
  for (const auto& f : files) {
    const std::string n = f.filename().string();
    const std::string text = readAll(f);
    EXPECT_NE(text.find("(SIGABRT)"), std::string::npos);
    if (n.size() > 13 && n.compare(n.size() - 13, 13, "-full.vlcrash") == 0) {
      ++full;
      EXPECT_NE(text.find("Memory map:"), std::string::npos);
    }
    if (n.size() > 13 && n.compare(n.size() - 13, 13, "-mini.vlcrash") == 0) ++mini;
  }
  EXPECT_EQ(full, 1);
  EXPECT_EQ(mini, 1);
}

TEST(CrashReport, OnlyTheFirstCrashWritesAndDumpKindsChooseTheFiles) {
  struct Case {
    int kind;
    bool full, mini;
  };
  for (const Case c : {Case{kCrashDumpMini, false, true}, Case{kCrashDumpFull, true, false},
                       Case{kCrashDumpMini | kCrashDumpFull, true, true}}) {
    TempFolder temp("crash-report");
    setCrashReportBaseFolder(temp.path().string());
    ASSERT_TRUE(installCrashReport("Ampora 6", c.kind));
    EXPECT_EQ(crashReportState(), kCrashReportArmed);
    EXPECT_EQ(fs::path(crashReportFolder()), temp.path() / "Ampora 6" / "Crashlogs");

    siginfo_t info{};
    info.si_signo = SIGBUS;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(crashExceptionFilter(SIGBUS, &info, nullptr));
    EXPECT_FALSE(crashExceptionFilter(SIGBUS, &info, nullptr));  // a second crash writes nothing
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, "Ampora 6: " + crashReportMessage() + "\n");
    EXPECT_EQ(crashReportState(), kCrashReportUsed);

    EXPECT_EQ(fs::exists(crashReportFullDumpPath()), c.full) << c.kind;
    EXPECT_EQ(fs::exists(crashReportMiniDumpPath()), c.mini) << c.kind;
    EXPECT_EQ(filesIn(crashReportFolder()).size(), size_t(c.full) + size_t(c.mini));
    // The message names the mini report unless only the full one is written.
    EXPECT_NE(shown.find(c.kind == kCrashDumpFull ? crashReportFullDumpPath() : crashReportMiniDumpPath()),
              std::string::npos);

    EXPECT_EQ(uninstallCrashReport(), kCrashReportUsed);
    EXPECT_EQ(crashReportState(), kCrashReportNotArmed);
    setCrashReportBaseFolder("");
  }
}

TEST(CrashReport, UninstallGivesTheHostsHandlersBack) {
  struct sigaction host {
  }, saved{}, seen{};
  host.sa_handler = [](int) {};
  ::sigaction(SIGSEGV, &host, &saved);

  TempFolder temp("crash-report");
  setCrashReportBaseFolder(temp.path().string());
  ASSERT_TRUE(installCrashReport("Ampora 6", kCrashDumpMini));
  ::sigaction(SIGSEGV, nullptr, &seen);
  EXPECT_TRUE(seen.sa_flags & SA_SIGINFO);
  EXPECT_EQ(uninstallCrashReport(), kCrashReportArmed);
  ::sigaction(SIGSEGV, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, host.sa_handler);
  // Armed again after a stop: new texts, same behaviour.
  ASSERT_TRUE(installCrashReport("Ampora 6", kCrashDumpMini));
  EXPECT_EQ(uninstallCrashReport(), kCrashReportArmed);
  setCrashReportBaseFolder("");
  ::sigaction(SIGSEGV, &saved, nullptr);
}

TEST(CrashReport, FolderThatCannotBeCreatedIsAnErrorAndTheReportStaysArmed) {
  TempFolder temp("crash-report");
  const fs::path blocker = temp.path() / "file";
  std::ofstream(blocker) << "x";
  setCrashReportBaseFolder(blocker.string());
  EXPECT_THROW(installCrashReport("Ampora 6", kCrashDumpMini), fs::filesystem_error);
  EXPECT_EQ(crashReportState(), kCrashReportArmed);
  EXPECT_EQ(uninstallCrashReport(), kCrashReportArmed);
  setCrashReportBaseFolder("");
}

class DebugLog : public testing::Test {
 protected:
  void SetUp() override {
    setDebugOutputFunction([this](const std::string& text) { lines.push_back(text); });
  }
  void TearDown() override { setDebugOutputFunction(nullptr); }
  std::vector<std::string> lines;
};

TEST_F(DebugLog, ChannelsDecideWhatIsWritten) {
  struct Case {
    const char* channel;
    bool enabled;
    const char* line;
  };
  const Case cases[] = {
      {"+GP.VolumeInfo.rescanInternal", true, "GP.VolumeInfo.rescanInternal: rescan\n"},
      {"VLS", false, nullptr},
      {"-GP.Quiet", false, nullptr},
      {"", true, "rescan\n"},
      {nullptr, true, "rescan\n"},
      {"+", true, "rescan\n"},
  };
  for (const Case& c : cases) {
    lines.clear();
    EXPECT_EQ(debugChannelEnabled(c.channel), c.enabled) << (c.channel ? c.channel : "(none)");
    debugLog(c.channel, "rescan");
    if (c.line)
      EXPECT_EQ(lines, std::vector<std::string>{c.line});
    else
      EXPECT_TRUE(lines.empty());
  }
}

TEST_F(DebugLog, PrintfCutsAt511Characters) {
  debugPrintf("%d-%s", 12, "x");
  const std::string longText(600, 'a');
  debugPrintf("%s", longText.c_str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "12-x");
  EXPECT_EQ(lines[1], std::string(511, 'a'));
}

}  // namespace
