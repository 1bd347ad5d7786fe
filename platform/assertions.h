#pragma once

// Failed internal checks and the one way of the platform library to show a
// message box.
//
// A failed internal check reports "Error <file>:<line>" (and its text) through
// showMessageBox and ends the process with exit code 1. Only conditions of the
// module's own making may fail a check: input from outside (a file, a chunk, a
// preset, a settings value) is an error that the reader reports, never an
// assertion.
//
// showMessageBox goes to the installed message function (the Qt layer
// installs one that shows a QMessageBox); without one the message is written
// to standard error and the default answer of the button set is returned.

#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace VL::GP {

// A run of characters: data pointer and length; a length of -1 means "up to
// the terminating zero".
template <typename C>
struct CharSequence {
  const C* data = nullptr;
  std::ptrdiff_t length = 0;

  CharSequence() = default;
  CharSequence(const C* d, std::ptrdiff_t n) : data(d), length(n) {}
  CharSequence(const C* d) : data(d), length(-1) {}  // NOLINT: implicit by design
  CharSequence(const std::basic_string<C>& s)        // NOLINT: implicit by design
      : data(s.data()), length(static_cast<std::ptrdiff_t>(s.size())) {}

  std::size_t size() const {
    if (!data) return 0;
    if (length >= 0) return static_cast<std::size_t>(length);
    std::size_t n = 0;
    while (data[n] != C()) ++n;
    return n;
  }
  std::basic_string<C> str() const { return data ? std::basic_string<C>(data, size()) : std::basic_string<C>(); }
};

namespace Message {
// Button sets.
enum eType : int {
  kOk = 0,
  kOkCancel = 1,
  kYesNo = 2,
  kYesNoCancel = 3,
  kRetryCancel = 4,
  kAbortRetryIgnore = 5,
};
// Default button and answer.
enum eButton : int {
  kButtonOk = 0,
  kButtonCancel = 1,
  kButtonYes = 2,
  kButtonNo = 3,
  kButtonAbort = 4,
  kButtonRetry = 5,
  kButtonIgnore = 6,
  kButtonNone = 7,
};
enum eIcon : int {
  kIconNone = 0,
  kIconError = 1,
  kIconWarning = 2,
  kIconQuestion = 3,
  kIconInformation = 4,
};
}  // namespace Message

// The replaceable message function: text, button set, default button, icon
// and caption (UTF-8, or null for the application name); returns the answer.
using MessageFunction =
    std::function<Message::eButton(CharSequence<char> text, Message::eType type, Message::eButton defaultButton,
                                   Message::eIcon icon, const char* caption)>;

// Installs the message function; showMessageBox calls it from now on.
void setMessageFunction(MessageFunction function);
// Removes an installed message function (standard error is used again).
void clearMessageFunction();
// True while a message function is installed.
bool hasMessageFunction();

// Shows a message and returns the answer. Without a message function the
// message goes to standard error as "<caption>: <text>" and the answer is the
// default button when it belongs to the set, else the set's first button.
Message::eButton showMessageBox(CharSequence<char> text, Message::eType type = Message::kOk,
                                Message::eButton defaultButton = Message::kButtonNone,
                                Message::eIcon icon = Message::kIconNone, const char* caption = nullptr);

// The answer a box of this button set gives when the user just confirms it:
// the default button when the set holds it, otherwise the set's first button.
Message::eButton defaultAnswer(Message::eType type, Message::eButton defaultButton);

// The exception raised by a failed internal check while checks are set to
// throw (see setAssertionsThrow). what() is the report text.
class AssertionException : public std::logic_error {
 public:
  AssertionException(std::string report, std::string file, int line, std::string text);
  const std::string& file() const noexcept { return file_; }
  int line() const noexcept { return line_; }
  const std::string& text() const noexcept { return text_; }

 private:
  std::string file_;
  int line_;
  std::string text_;
};

// The report of a failed check: "Error <file>:<line>\n\n<text>", or
// "Error <file>:<line>" without a text; a file name or text that is longer
// than 1023 characters or holds a byte above 127 counts as absent ("(null)"
// for the file), and the whole report is cut to 1023 characters.
std::string formatAssertionReport(const char* file, int line, const char* text);

// A failed internal check. By default shows the report (button set OK, no
// default button, no icon, the application name as caption), flushes the C
// streams and ends the process with exit code 1. While checks are set to
// throw it raises AssertionException instead.
[[noreturn]] void assertionFailed(const char* file, int line, const char* text);

// Makes failed internal checks throw AssertionException instead of ending
// the process (for embedders that prefer to unwind). Off by default.
void setAssertionsThrow(bool enabled);
bool assertionsThrow();

// Reports a failed formatting of a catalogue text, once per process:
// "Internationalization exception:\n<error>\n( '<format or ???>' )". Returns
// the text the caller uses instead: the format text unformatted, translated
// through the library's own catalogue ("lib").
std::string reportFormatError(const char* errorText, const char* formatText);

}  // namespace VL::GP

// Internal check of the platform library: a false condition ends the process
// (or throws, see setAssertionsThrow) with the source position and the text.
#define VL_GP_ASSERT(condition, text)                                      \
  do {                                                                     \
    if (!(condition)) ::VL::GP::assertionFailed(__FILE__, __LINE__, text); \
  } while (false)
