#include "platform/assertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform_library.h"

namespace {

using namespace VL::GP;

struct ShownMessage {
  std::string text;
  Message::eType type;
  Message::eButton defaultButton;
  Message::eIcon icon;
  bool hasCaption;
  std::string caption;
};

// Installs a listener that records every message and answers `answer`.
class MessageListener {
 public:
  explicit MessageListener(Message::eButton answer = Message::kButtonOk) {
    setMessageFunction([this, answer](CharSequence<char> text, Message::eType type, Message::eButton def,
                                      Message::eIcon icon, const char* caption) {
      shown.push_back({text.str(), type, def, icon, caption != nullptr, caption ? caption : ""});
      return answer;
    });
  }
  ~MessageListener() { clearMessageFunction(); }
  std::vector<ShownMessage> shown;
};

TEST(AssertionReport, FormsAndLimits) {
  EXPECT_EQ(formatAssertionReport("mixer.cpp", 55, nullptr), "Error mixer.cpp:55");
  EXPECT_EQ(formatAssertionReport("mixer.cpp", 7, "no room"), "Error mixer.cpp:7\n\nno room");
  EXPECT_EQ(formatAssertionReport(nullptr, 3, "x"), "Error (null):3\n\nx");
  // A byte above 127 makes the file name count as absent.
  EXPECT_EQ(formatAssertionReport("caf\xC3\xA9.cpp", 9, nullptr), "Error (null):9");
  // A text of more than 1023 characters counts as absent: the short form.
  EXPECT_EQ(formatAssertionReport("a.cpp", 1, std::string(1024, 't').c_str()), "Error a.cpp:1");
  // A report longer than 1023 characters is cut to 1023.
  const std::string longFile(1000, 'f');
  const std::string longText(1000, 't');
  const std::string report = formatAssertionReport(longFile.c_str(), 12, longText.c_str());
  EXPECT_EQ(report.size(), 1023u);
  EXPECT_EQ(report.rfind("Error " + longFile + ":12\n\nttt", 0), 0u);
}

TEST(AssertionDeathTest, EndsProcessWithExitCodeOneAfterReporting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(assertionFailed("engine.cpp", 55, nullptr), testing::ExitedWithCode(1), "Velorine: Error engine.cpp:55");
}

TEST(AssertionDeathTest, ReportGoesThroughTheMessageFunction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setMessageFunction([](CharSequence<char> text, Message::eType type, Message::eButton def, Message::eIcon icon,
                              const char* caption) {
          // Prove the arguments by what reaches standard error.
          std::fprintf(stderr, "listener[%s|%d|%d|%d|%s]\n", text.str().c_str(), type, def, icon,
                       caption ? caption : "no caption");
          return Message::kButtonOk;
        });
        assertionFailed("a.cpp", 4, "bad state");
      },
      testing::ExitedWithCode(1), "listener\\[Error a.cpp:4\n\nbad state\\|0\\|7\\|0\\|no caption\\]");
}

TEST(Assertion, ThrowsWhenSetToThrow) {
  setAssertionsThrow(true);
  try {
    assertionFailed("b.cpp", 21, "broken");
    FAIL() << "assertionFailed returned";
  } catch (const AssertionException& e) {
    EXPECT_STREQ(e.what(), "Error b.cpp:21\n\nbroken");
    EXPECT_EQ(e.file(), "b.cpp");
    EXPECT_EQ(e.line(), 21);
    EXPECT_EQ(e.text(), "broken");
  }
  EXPECT_THROW(VL_GP_ASSERT(1 + 1 == 3, "arithmetic"), AssertionException);
  EXPECT_NO_THROW(VL_GP_ASSERT(1 + 1 == 2, "arithmetic"));
  setAssertionsThrow(false);
}

TEST(MessageBox, MessageFunctionReceivesArgumentsAndAnswers) {
  MessageListener listener(Message::kButtonRetry);
  const std::string text = "Disk full";
  EXPECT_EQ(showMessageBox(CharSequence<char>(text.data(), 4), Message::kRetryCancel, Message::kButtonCancel,
                           Message::kIconWarning, "Saving"),
            Message::kButtonRetry);
  ASSERT_EQ(listener.shown.size(), 1u);
  EXPECT_EQ(listener.shown[0].text, "Disk");  // the sequence's length counts, not the terminator
  EXPECT_EQ(listener.shown[0].type, Message::kRetryCancel);
  EXPECT_EQ(listener.shown[0].defaultButton, Message::kButtonCancel);
  EXPECT_EQ(listener.shown[0].icon, Message::kIconWarning);
  EXPECT_EQ(listener.shown[0].caption, "Saving");
}

TEST(MessageBox, UnknownAnswerCountsAsOk) {
  MessageListener listener(static_cast<Message::eButton>(42));
  EXPECT_EQ(showMessageBox("x", Message::kYesNo, Message::kButtonNo), Message::kButtonOk);
}

TEST(MessageBox, WithoutMessageFunctionWritesToStandardErrorAndGivesTheDefaultAnswer) {
  clearMessageFunction();
  EXPECT_FALSE(hasMessageFunction());
  testing::internal::CaptureStderr();
  const auto answer = showMessageBox("Preset could not be read", Message::kYesNoCancel, Message::kButtonCancel,
                                     Message::kIconError, "Loading");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Loading: Preset could not be read\n");
  EXPECT_EQ(answer, Message::kButtonCancel);

  // Without a caption the application name stands in.
  testing::internal::CaptureStderr();
  showMessageBox("hello");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), applicationName() + ": hello\n");
}

TEST(MessageBox, DefaultAnswerIsTheDefaultButtonOfTheSetElseItsFirst) {
  struct Case {
    Message::eType type;
    Message::eButton def;
    Message::eButton expected;
  };
  const Case cases[] = {
      {Message::kOk, Message::kButtonNone, Message::kButtonOk},
      {Message::kYesNoCancel, Message::kButtonCancel, Message::kButtonCancel},
      {Message::kYesNoCancel, Message::kButtonNo, Message::kButtonNo},
      {Message::kRetryCancel, Message::kButtonCancel, Message::kButtonCancel},
      {Message::kRetryCancel, Message::kButtonYes, Message::kButtonRetry},
      {Message::kYesNo, Message::kButtonNone, Message::kButtonYes},
      {Message::kOkCancel, Message::kButtonCancel, Message::kButtonCancel},
      {Message::kAbortRetryIgnore, Message::kButtonIgnore, Message::kButtonIgnore},
      {static_cast<Message::eType>(9), Message::kButtonCancel, Message::kButtonOk},
  };
  for (const Case& c : cases)
    EXPECT_EQ(defaultAnswer(c.type, c.def), c.expected) << "set " << c.type << " default " << c.def;
}

}  // namespace
