#pragma once

// Runs every tst_*.qml document of a folder under Qt Quick Test in an
// engine that `setup` prepares (its qmlEngineAvailable slot), with the report
// written both to the console and to a file it then reads: the run passes
// when no case fails and the report holds no QML warning or critical
// message. The environment variable AMPORA_QUICK_TEST_FUNCTIONS, when set,
// selects the cases to run ("tst_name::case").

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <cstdlib>
#include <string>
#include <vector>

namespace ampora_test {

inline void expectQuickTestsPassWithoutWarnings(std::string name, std::string folder, QObject* setup) {
  QTemporaryDir reportFolder;
  ASSERT_TRUE(reportFolder.isValid());
  std::string input = "-input";
  std::string output = "-o";
  std::string reportFile = reportFolder.filePath(QStringLiteral("report.txt")).toStdString() + ",txt";
  std::string console = "-o";
  std::string consoleTarget = "-,txt";
  std::vector<char*> argv = {name.data(),       input.data(),   folder.data(),       output.data(),
                             reportFile.data(), console.data(), consoleTarget.data()};
  if (const char* only = std::getenv("AMPORA_QUICK_TEST_FUNCTIONS")) argv.push_back(const_cast<char*>(only));
  argv.push_back(nullptr);
  const int failures = quick_test_main_with_setup(int(argv.size()) - 1, argv.data(), name.c_str(), nullptr, setup);
  EXPECT_EQ(failures, 0) << "see the Qt Quick Test report above";

  QFile file(reportFolder.filePath(QStringLiteral("report.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Totals:"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("QWARN"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("QCRITICAL"))) << text.toStdString();
}

}  // namespace ampora_test
