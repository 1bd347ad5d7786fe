#include "platform/assertions.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/platform_library.h"

namespace VL::GP {

namespace {

std::mutex& messageMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<MessageFunction>& messageFunctionSlot() {
  static std::shared_ptr<MessageFunction> slot;
  return slot;
}

std::shared_ptr<MessageFunction> currentMessageFunction() {
  std::lock_guard<std::mutex> lock(messageMutex());
  return messageFunctionSlot();
}

// One fatal report at a time: the first caller takes the only unit.
std::atomic<int> reportBudget{1};
std::atomic<bool> throwOnAssertion{false};

constexpr std::size_t kMaxReportPart = 1023;

// A file name or text is used only when it is at most 1023 characters of
// 7-bit ASCII; anything else counts as absent.
const char* usableText(const char* text) {
  if (!text) return nullptr;
  std::size_t n = 0;
  for (; text[n] != '\0'; ++n) {
    if (n >= kMaxReportPart) return nullptr;
    if (static_cast<unsigned char>(text[n]) > 127) return nullptr;
  }
  return text;
}

}  // namespace

void setMessageFunction(MessageFunction function) {
  auto holder = function ? std::make_shared<MessageFunction>(std::move(function)) : nullptr;
  std::lock_guard<std::mutex> lock(messageMutex());
  messageFunctionSlot() = std::move(holder);
}

void clearMessageFunction() {
  std::lock_guard<std::mutex> lock(messageMutex());
  messageFunctionSlot().reset();
}

bool hasMessageFunction() { return currentMessageFunction() != nullptr; }

Message::eButton defaultAnswer(Message::eType type, Message::eButton defaultButton) {
  using namespace Message;
  auto firstOr = [defaultButton](std::initializer_list<eButton> buttons) {
    for (eButton b : buttons)
      if (b == defaultButton) return b;
    return *buttons.begin();
  };
  switch (type) {
    case kOkCancel:
      return firstOr({kButtonOk, kButtonCancel});
    case kYesNo:
      return firstOr({kButtonYes, kButtonNo});
    case kYesNoCancel:
      return firstOr({kButtonYes, kButtonNo, kButtonCancel});
    case kRetryCancel:
      return firstOr({kButtonRetry, kButtonCancel});
    case kAbortRetryIgnore:
      return firstOr({kButtonAbort, kButtonRetry, kButtonIgnore});
    default:
      return kButtonOk;  // kOk and any unknown set show OK alone
  }
}

Message::eButton showMessageBox(CharSequence<char> text, Message::eType type, Message::eButton defaultButton,
                                Message::eIcon icon, const char* caption) {
  if (auto function = currentMessageFunction()) {
    const Message::eButton answer = (*function)(text, type, defaultButton, icon, caption);
    // An answer the library does not know counts as OK.
    if (answer < Message::kButtonOk || answer > Message::kButtonNone) return Message::kButtonOk;
    return answer;
  }
  std::string line = caption ? std::string(caption) : applicationName();
  line += ": ";
  line.append(text.data ? text.data : "", text.size());
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return defaultAnswer(type, defaultButton);
}

AssertionException::AssertionException(std::string report, std::string file, int line, std::string text)
    : std::logic_error(std::move(report)), file_(std::move(file)), line_(line), text_(std::move(text)) {}

std::string formatAssertionReport(const char* file, int line, const char* text) {
  const char* f = usableText(file);
  const char* t = usableText(text);
  char buffer[1024];
  if (t)
    std::snprintf(buffer, sizeof buffer, "Error %s:%d\n\n%s", f ? f : "(null)", line, t);
  else
    std::snprintf(buffer, sizeof buffer, "Error %s:%d", f ? f : "(null)", line);
  return buffer;  // snprintf cut it to 1023 characters and terminated it
}

void setAssertionsThrow(bool enabled) { throwOnAssertion.store(enabled); }
bool assertionsThrow() { return throwOnAssertion.load(); }

void assertionFailed(const char* file, int line, const char* text) {
  const std::string report = formatAssertionReport(file, line, text);
  if (throwOnAssertion.load()) {
    const char* f = usableText(file);
    const char* t = usableText(text);
    throw AssertionException(report, f ? f : "", line, t ? t : "");
  }
  // Only the first fatal report is shown; a later one while it is still on
  // screen ends the process without a second box.
  if (reportBudget.fetch_sub(1) == 1) {
    try {
      showMessageBox(CharSequence<char>(report), Message::kOk, Message::kButtonNone, Message::kIconNone, nullptr);
    } catch (...) {
      // The process ends below whatever the message function did.
    }
  }
  std::fflush(nullptr);
  ::_exit(1);
}

}  // namespace VL::GP
