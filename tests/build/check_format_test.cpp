// The formatting check that runs first in continuous integration: it fails
// on a file that is not formatted, and it fails when it cannot check at all
// (no clang-format, or clang-format failing), rather than passing.
//
// The script runs on a small work tree of its own with a PATH that holds
// only the programs it needs, and a stand-in clang-format where a case asks
// for one.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The program of that name on this process's PATH.
std::optional<fs::path> onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) return candidate;
  }
  return std::nullopt;
}

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

struct ScriptRun {
  int status = -1;
  std::string output;
};

// Runs the shell command and collects its standard output and error.
ScriptRun run(const std::string& command) {
  ScriptRun result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int raw = ::pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

class CheckFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"git", "bash"})
      if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    fs::create_directories(tree() / "scripts");
    fs::copy_file(fs::path(AMPORA_SOURCE_DIR) / "scripts/check-format.sh", tree() / "scripts/check-format.sh",
                  fs::copy_options::none);
    fs::copy_file(fs::path(AMPORA_SOURCE_DIR) / ".clang-format", tree() / ".clang-format");
    writeFile(tree() / "src/formatted.cpp", "int answer() { return 42; }\n");
    ASSERT_EQ(run("git -C '" + tree().string() + "' init -q").status, 0);
    // Every program the script and git call, and no clang-format.
    fs::create_directories(bin());
    for (const char* tool : {"bash", "env", "git", "dirname", "xargs", "grep", "cut", "sort", "sed", "head", "nproc",
                             "mktemp", "rm", "cat", "tr", "ls"})
      if (std::optional<fs::path> found = onPath(tool)) fs::create_symlink(*found, bin() / tool);
  }

  fs::path tree() const { return temp_.path() / "tree"; }
  fs::path bin() const { return temp_.path() / "bin"; }
  ScriptRun check() {
    return run("cd '" + tree().string() + "' && PATH='" + bin().string() + "' scripts/check-format.sh");
  }
  // A clang-format that is a shell script with this body.
  void standIn(const std::string& body) {
    writeFile(bin() / "clang-format", "#!/bin/sh\n" + body + "\n");
    fs::permissions(bin() / "clang-format", fs::perms::owner_all);
  }

  ampora_test::TempFolder temp_{"check-format"};
};

}  // namespace

TEST_F(CheckFormatTest, FailsWhenClangFormatIsMissingOrFails) {
  struct Case {
    const char* what;
    // The stand-in's body; null: no clang-format at all.
    const char* standIn;
    const char* says;
  };
  const Case cases[] = {
      {"missing", nullptr, "clang-format is not installed"},
      {"an error (a broken style file)", "echo 'Error reading .clang-format: Invalid argument' >&2; exit 1",
       "Error reading .clang-format"},
      {"a crash", "kill -SEGV $$", "clang-format failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(bin() / "clang-format");
    if (c.standIn != nullptr) standIn(c.standIn);
    const ScriptRun result = check();
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
  }
}

TEST_F(CheckFormatTest, PassesAFormattedTreeAndNamesAFileThatIsNot) {
  const std::optional<fs::path> clangFormat = onPath("clang-format");
  if (!clangFormat) GTEST_SKIP() << "clang-format is not installed";
  fs::create_symlink(*clangFormat, bin() / "clang-format");
  ScriptRun result = check();
  EXPECT_EQ(result.status, 0) << result.output;
  writeFile(tree() / "src/untidy.cpp", "int  answer( ){return 42;}\n");
  result = check();
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find("src/untidy.cpp"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("formatted.cpp"), std::string::npos) << result.output;
}
