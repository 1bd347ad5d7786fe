#pragma once

// Crash reports.
//
// Armed once at start-up, the crash report catches the fatal signals
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) on an alternate stack and writes
// a text report (signal, fault address, back-trace; the full kind adds the
// memory map) to "<base name>-mini.vlcrash" and/or "<base name>-full.vlcrash"
// in the folder "Crashlogs" under the maker's and the application's folders
// in the user's documents. Everything the handler needs (texts, paths) is
// prepared at arming, so that nothing is allocated or formatted while the
// process is crashing. Only the first crash writes a report; afterwards the
// signal goes on to whatever handler the host had before.
//
// The handlers are process-wide, but only a crash of our own module is ours
// to report: the faulting instruction lies in the module that holds this
// code (or in the C or C++ run-time library called from it). Any other
// fatal signal (the host's own crashes, faults a host handles itself, signals
// other processes send) goes to the host's handler untouched, with the same
// information and context, and our handler stays in place.

#include <csignal>
#include <cstdint>
#include <string>

namespace VL::GP {

// Dump kinds (bits): 1 = mini report, 2 = full report.
enum CrashDumpKind : int {
  kCrashDumpMini = 1,
  kCrashDumpFull = 2,
};

// Armed-word values.
enum CrashReportState : int {
  kCrashReportNotArmed = 0,
  kCrashReportArmed = 1,
  kCrashReportUsed = 2,
};

// Arms the crash report and installs the signal handlers; prepares the texts
// only when it was not armed before (a used report is armed again with the
// texts prepared before). Returns true. Raises the error when the crash-log
// folder cannot be created or the local time cannot be read; the report then
// stays armed with what was prepared.
bool installCrashReport(const std::string& applicationName, int dumpKind);

// Disarms the crash report, gives the host's signal handlers back, and
// returns the previous state.
int uninstallCrashReport();

// The current state of the armed word.
int crashReportState();

// Prepares the texts and paths: base folder (the maker's documents folder, or
// the temporary folder followed by "Velorine"), then the application name,
// then "Crashlogs" (created with its parents); base name "<date time> -
// <name>" or "<date time> - <name> (<version>)" with the characters that
// cannot be in a file name replaced by "_". Only while the report is not
// armed: an armed (or used) report keeps its texts, which a crash on another
// thread may be reading, and the answer is false. Raises the error when the
// folder cannot be created or the local time cannot be read.
bool prepareCrashReport(const std::string& applicationName, const std::string& version, int dumpKind);

// The handler's work: when armed, marks the report used and writes the
// report files and the crash message (to standard error). Async-signal-safe.
// Returns true when it wrote a report.
bool crashExceptionFilter(int signal, const siginfo_t* info, const void* context);

// Writes one report file: dump 1 = mini, 2 = full. Async-signal-safe; true
// when the file was written.
bool writeMiniDump(const char* path, int dump, int signal, const siginfo_t* info);

// The base name for a date-time text, application name and version (may be
// empty), with "\\/:*?\"<>|" replaced by "_".
std::string crashReportBaseName(const std::string& dateTime, const std::string& applicationName,
                                const std::string& version);

// The prepared texts (empty before prepareCrashReport).
std::string crashReportFolder();
std::string crashReportMiniDumpPath();
std::string crashReportFullDumpPath();
std::string crashReportMessage();

// Replaces the base folder (normally the maker's folder in the user's
// documents); an empty path restores the normal one. For tests and tools.
void setCrashReportBaseFolder(const std::string& folder);

}  // namespace VL::GP
