#include "app/file_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWindow>

#include "app/embedded_quick_window.h"
#include "platform/file_types.h"
#include "platform/text.h"
#include "support/qt_test_main.h"
#include "support/x11_test_window.h"

using VL::UIA::FileDialogRequest;

namespace {

using VL::GP::utf8ToWide;

class FileDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    VL::GP::initFileTypeRegistry();
    auto snapshot = VL::GP::snapshotFileTypeRegistry();
    audio = VL::GP::createFileFilterGroup("Audio", "Audio");
    empty = VL::GP::createFileFilterGroup("Audio", "Audio");
    VL::GP::addFileTypeToGroup(VL::GP::registerFileType("Wave", "Waves", "wav", 0x57415645u), audio);
    VL::GP::addFileTypeToGroup(VL::GP::registerFileType("Aiff", "Aiffs", "aif", 0x41494646u), audio);
    VL::GP::addFileTypeToGroup(VL::GP::createFileType("Nothing", "Nothing", nullptr), empty);
    VL::GP::releaseFileTypeSnapshot(snapshot);
    ASSERT_NE(audio, nullptr);
  }
  static inline VL::GP::FileFilterGroup* audio = nullptr;
  static inline VL::GP::FileFilterGroup* empty = nullptr;
};

TEST_F(FileDialogs, FilterEntriesComeFromTheFileTypeRegistry) {
  FileDialogRequest request;
  request.addFilter(audio);
  request.addFilter(empty);
  request.addFilter(VL::GP::registeredFileGroup(VL::GP::kFileGroupAudioFiles));
  request.addFilter(VL::GP::registeredFileType(VL::GP::kFileTypeUnknown));  // its own group
  request.addFilter(static_cast<const VL::GP::FileFilterGroup*>(nullptr));
  EXPECT_EQ(request.nameFilters(),
            (QStringList{QStringLiteral("Audio (*.wav *.aif)"), QStringLiteral("Audio ()"),
                         QStringLiteral("Audio Files (*.wav *.aif *.aiff)"), QStringLiteral("All Files (*.*)")}));
}

TEST_F(FileDialogs, DialogIsSetUpForItsKind) {
  FileDialogRequest request;
  request.addFilter(audio);
  request.setTitle("Select an Impulse Response");
  {
    QFileDialog dialog;
    request.configureDialog(dialog, FileDialogRequest::ChooseFolder);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
    EXPECT_FALSE(dialog.nameFilters().contains(QStringLiteral("Audio (*.wav *.aif)")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select an Impulse Response"));
  }
  {
    QFileDialog dialog;
    request.configureDialog(dialog, FileDialogRequest::OpenFile);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Audio (*.wav *.aif)")});
  }
  {
    const auto folder = std::filesystem::temp_directory_path();
    request.setStartFile(utf8ToWide((folder / "preset.wav").string()));
    request.setTitle(nullptr);
    QFileDialog reference;
    reference.setAcceptMode(QFileDialog::AcceptSave);
    const QString defaultTitle = reference.windowTitle();  // Qt's own title of a save dialog
    QFileDialog dialog;
    request.configureDialog(dialog, FileDialogRequest::SaveFile);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.windowTitle(), defaultTitle);
    EXPECT_EQ(dialog.directory().absolutePath(), QString::fromStdString(folder.string()));
    ASSERT_FALSE(dialog.selectedFiles().isEmpty());
    EXPECT_EQ(dialog.selectedFiles().front(), QString::fromStdString((folder / "preset.wav").string()));
  }
}

// Answers the modal dialog that run() shows.
void answerDialog(bool accept) {
  QTimer::singleShot(0, [accept] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      answerDialog(accept);  // not shown yet
      return;
    }
    QMetaObject::invokeMethod(dialog, accept ? "accept" : "reject");
  });
}

TEST_F(FileDialogs, RunAcceptsOrCancels) {
  const auto folder = std::filesystem::temp_directory_path() / "ampora_file_dialogs_test";
  std::filesystem::create_directories(folder);
  const auto file = folder / "take.wav";
  std::ofstream(file) << "x";

  FileDialogRequest request;
  request.addFilter(audio);
  request.setStartFile(utf8ToWide(file.string()));
  answerDialog(true);
  ASSERT_TRUE(request.run(FileDialogRequest::OpenFile));
  EXPECT_EQ(request.resultPath, utf8ToWide(file.string()));
  EXPECT_EQ(request.kind, FileDialogRequest::OpenFile);

  answerDialog(false);
  EXPECT_FALSE(request.run(FileDialogRequest::OpenFile));
  EXPECT_TRUE(request.resultPath.empty());  // cleared even after an earlier success

  std::u16string chosen;
  answerDialog(true);
  EXPECT_TRUE(FileDialogRequest::runFolderDialog("Folder", utf8ToWide(folder.string()), chosen));
  EXPECT_EQ(chosen, utf8ToWide(folder.string()));
  std::filesystem::remove_all(folder);
}

// What the dialog that run() shows is transient for: its Qt transient
// parent's window id and the WM_TRANSIENT_FOR its X11 window carries.
struct Transience {
  uintptr_t qtParent = 0;
  uintptr_t x11Property = 0;
};

void recordTransienceAndCancel(Transience& seen, ampora_test::X11TestWindow& x11) {
  QTimer::singleShot(0, [&seen, &x11] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) {
      recordTransienceAndCancel(seen, x11);  // not shown yet
      return;
    }
    if (QWindow* parent = dialog->windowHandle()->transientParent())
      seen.qtParent = static_cast<uintptr_t>(parent->winId());
    seen.x11Property = x11.transientFor(static_cast<xcb_window_t>(dialog->winId()));
    dialog->reject();
  });
}

TEST_F(FileDialogs, ADialogIsTransientForItsOwnersTopLevelWindow) {
  if (!vl::qt::x11::available()) GTEST_SKIP() << "needs an X server (DISPLAY)";
  // The host: a top-level window with a child area the editor is embedded in.
  ampora_test::X11TestWindow host;
  ASSERT_TRUE(host.ok());
  const xcb_window_t area = host.addChild(300, 200);
  vl::qt::ForeignWindowHolder holder;
  auto* editor = new vl::qt::QuickWindow;
  editor->resize(300, 200);
  vl::qt::attachToNativeParent(holder, area, editor);
  // A window of our own at the top level.
  QWindow own;
  own.resize(100, 100);
  own.show();
  QCoreApplication::processEvents();

  struct Case {
    const char* name;
    QWindow* owner;
    uintptr_t expected;
  };
  const Case cases[] = {
      {"the editor embedded in the host", editor, host.id()},
      {"a top-level window of ours", &own, static_cast<uintptr_t>(own.winId())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileDialogRequest request;
    Transience seen;
    recordTransienceAndCancel(seen, host);
    EXPECT_FALSE(request.run(FileDialogRequest::OpenFile, c.owner));
    EXPECT_EQ(seen.qtParent, c.expected);
    EXPECT_EQ(seen.x11Property, c.expected);
  }
  holder.reset();
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                               ampora_test::QuickRendering::Default);
}
