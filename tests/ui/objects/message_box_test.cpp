// The in-window message box and the About texts: what setContent announces,
// buttons with and without actions, a confirmation box, and the version,
// processor type, credits and legal notice of the About overlay.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <set>
#include <string>
#include <vector>

#include "app/app_module.h"
#include "support/qt_test_main.h"
#include "ui/objects/shell/app_info.h"
#include "ui/objects/shell/message_box.h"
#include "ui/objects/shell/shell_settings.h"

namespace {

using vl::ampora::qt::QAppInfoViewModel;
using vl::ampora::qt::QMessageBoxButton;
using vl::ampora::qt::QMessageBoxViewModel;

TEST(MessageBox, TheSameContentTwiceAnnouncesOnlyTheUpdate) {
  QMessageBoxViewModel box;
  QSignalSpy title(&box, &QMessageBoxViewModel::titleChanged);
  QSignalSpy text(&box, &QMessageBoxViewModel::textChanged);
  QSignalSpy updated(&box, &QMessageBoxViewModel::updated);
  for (int i = 0; i < 2; ++i) box.setContent("Error", "Something failed", {QMessageBoxButton("OK")});
  EXPECT_EQ(updated.count(), 2);
  EXPECT_EQ(title.count(), 1);
  EXPECT_EQ(text.count(), 1);
  box.setContent("Error", "Another failure", {});
  EXPECT_EQ(title.count(), 1);
  EXPECT_EQ(text.count(), 2);
  EXPECT_TRUE(box.buttons().isEmpty()) << "the buttons are replaced";
}

TEST(MessageBox, OnlyTheButtonWithAnActionRunsOneAndEveryCopyRunsIt) {
  QMessageBoxViewModel box;
  int saved = 0;
  box.setContent("Save", "Overwrite the factory preset?",
                 {QMessageBoxButton("NO"), QMessageBoxButton("YES", [&saved] { ++saved; })});
  const QVariantList first = box.buttons();
  const QVariantList second = box.buttons();
  ASSERT_EQ(first.size(), 2);
  ASSERT_EQ(second.size(), 2);
  EXPECT_EQ(first[0].value<QMessageBoxButton>().text(), "NO");
  EXPECT_EQ(second[1].value<QMessageBoxButton>().text(), "YES");

  first[0].value<QMessageBoxButton>().triggerAction();
  EXPECT_EQ(saved, 0) << "a button without action does nothing";
  first[1].value<QMessageBoxButton>().triggerAction();
  second[1].value<QMessageBoxButton>().triggerAction();
  EXPECT_EQ(saved, 2) << "both copies carry the action";

  // QML calls the invokable on the value it holds.
  QVariant yes = second[1];
  const QMetaObject& meta = QMessageBoxButton::staticMetaObject;
  const int index = meta.indexOfMethod("triggerAction()");
  ASSERT_GE(index, 0);
  ASSERT_TRUE(meta.method(index).invokeOnGadget(yes.data()));
  EXPECT_EQ(saved, 3);
}

TEST(AboutTexts, VersionTypeAndModeFollowThePluginFormat) {
  const uint32_t before = VL::UIA::pluginFormat();
  struct Case {
    uint32_t format;
    const char* version;
    bool standalone;
  };
  const Case cases[] = {
      {2, "6.3.0 (R0) VST", false}, {1, "6.3.0 (R0) Standalone", true}, {0, "6.3.0 (R0) undefined", false}};
  for (const Case& c : cases) {
    VL::UIA::setPluginFormat(c.format);
    QAppInfoViewModel info;
    EXPECT_EQ(info.version(), c.version);
    EXPECT_EQ(info.processorType(), "x64");
    EXPECT_EQ(info.isStandalone(), c.standalone);
    EXPECT_EQ(vl::ampora::qt::aboutVersionText(), c.version);
  }
  VL::UIA::setPluginFormat(before);

  QAppInfoViewModel info;
  EXPECT_TRUE(info.copyrightString().contains("2023"));
  EXPECT_EQ(info.copyrightString().count('\n'), 1) << "two lines";
  QSignalSpy mode(&info, &QAppInfoViewModel::isSoundDesignModeChanged);
  info.setSoundDesignMode(true);
  info.setSoundDesignMode(true);
  EXPECT_TRUE(info.isSoundDesignMode());
  EXPECT_EQ(mode.count(), 1);
}

// The runs of names between the headings of a credits text.
std::vector<std::multiset<std::string>> namesPerRun(const std::string& text) {
  std::vector<std::multiset<std::string>> runs;
  size_t start = 0;
  for (;;) {
    const size_t heading = text.find("\n\n", start);
    const std::string run = text.substr(start, heading == std::string::npos ? std::string::npos : heading - start);
    std::multiset<std::string> names;
    size_t at = 0;
    while (!run.empty()) {
      const size_t comma = run.find(", ", at);
      names.insert(run.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 2;
    }
    runs.push_back(names);
    if (heading == std::string::npos) break;
    // Skip the heading: its text and the blank lines around it.
    const size_t end = text.find("\n\n", heading + 2);
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return runs;
}

// The headings of a credits text, in order.
std::vector<std::string> headings(const std::string& text) {
  std::vector<std::string> found;
  for (size_t at = text.find("\n\n"); at != std::string::npos;) {
    const size_t end = text.find("\n\n", at + 2);
    if (end == std::string::npos) break;
    found.push_back(text.substr(at + 2, end - at - 2));
    at = text.find("\n\n", end + 2);
  }
  return found;
}

TEST(AboutTexts, TwoModelsShowTheSameNamesPerGroupWithTheHeadingsInPlace) {
  const std::string first = QAppInfoViewModel().credits().toStdString();
  const std::string second = QAppInfoViewModel().credits().toStdString();
  EXPECT_EQ(namesPerRun(first), namesPerRun(second));
  EXPECT_EQ(headings(first), headings(second));
  EXPECT_EQ(headings(first), (std::vector<std::string>{"Sound Design:", "Ampora 5:", "Ampora 5 Sound Design:"}));
  for (const std::string& text : {first, second}) {
    ASSERT_GE(text.size(), 2u);
    EXPECT_NE(text.substr(text.size() - 2), ", ") << text;
    EXPECT_EQ(text.find(", \n"), std::string::npos) << "a heading takes the separator's place";
  }

  // Each group is shuffled on its own: with counted seeds two texts differ,
  // and the first seven groups form the first run.
  const vl::ampora::qt::CreditsGroups& groups = vl::ampora::qt::creditsGroups();
  uint32_t seed = 0;
  const std::string a = vl::ampora::qt::buildCreditsText(groups, [&seed] { return ++seed; });
  const std::string b = vl::ampora::qt::buildCreditsText(groups, [&seed] { return ++seed; });
  EXPECT_NE(a, b);
  std::multiset<std::string> team;
  for (size_t g = 0; g < 7; ++g) team.insert(groups[g].begin(), groups[g].end());
  EXPECT_EQ(namesPerRun(a).front(), team);

  // A small table: heading after names, names after a heading, heading
  // after heading, the end.
  const vl::ampora::qt::CreditsGroups small = {{"b", "a"}, {"\nH\n"}, {"\nI\n"}, {"c", "d"}, {""}};
  const std::string text = vl::ampora::qt::buildCreditsText(small, [] { return 7u; });
  const std::set<std::string> allowed = {"a, b\nH\n\nI\nc, d", "b, a\nH\n\nI\nc, d", "a, b\nH\n\nI\nd, c",
                                         "b, a\nH\n\nI\nd, c"};
  EXPECT_EQ(allowed.count(text), 1u) << text;
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
