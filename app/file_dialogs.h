#pragma once

// File dialogs: a request built on the caller's stack that runs a modal
// QFileDialog (open one existing file, save a file, or choose a folder) with
// name filters made from groups of the file-type registry, and hands back
// one path.
//
//   FileDialogRequest request;
//   request.setTitle("Select an Impulse Response");
//   request.addFilter(group);
//   request.setStartFile(currentPath);
//   if (request.run(FileDialogRequest::OpenFile)) load(request.resultPath);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

class QFileDialog;
class QWindow;

namespace VL::GP {
class FileFilterGroup;
class FileType;
}  // namespace VL::GP

namespace VL::UIA {

class FileDialogRequest {
 public:
  enum Kind : int32_t { OpenFile = 0, SaveFile = 1, ChooseFolder = 2 };

  FileDialogRequest();
  ~FileDialogRequest();

  // Copies the text; null empties the title (Qt's default title is shown).
  void setTitle(const char* text);
  void setTitle(const std::string& text);
  // Appends a filter group of the file-type registry; it must outlive the
  // request. A file type adds its own group. Null is ignored.
  void addFilter(const GP::FileFilterGroup* group);
  void addFilter(const GP::FileType* type);
  void setStartFolder(const std::u16string& path);
  void setStartFile(const std::u16string& path);

  // Shows the dialog modally on the UI thread. True when the user accepted
  // it with at least one path; resultPath then holds the first one. Every
  // call starts with an empty resultPath. False without a QApplication.
  //
  // The dialog is transient for the top-level window its owner lies in (the
  // window with the focus when no owner is named), so the window manager
  // keeps it above that window: for the editor embedded in a host that is
  // the host's own top-level window, not the editor's child window.
  bool run(int32_t kind, QWindow* owner = nullptr);

  // The window a dialog of `owner` is transient for: the top-level Qt
  // window above it, or, when that is a foreign window (a host's window the
  // editor is embedded in), the host's top-level X11 window. Null when there
  // is none. A foreign window made here is handed to `made`, which the
  // caller keeps while the dialog is shown.
  static QWindow* transientParentFor(QWindow* owner, std::unique_ptr<QWindow>& made);

  // A folder dialog with a title and an optional start folder.
  static bool runFolderDialog(const std::string& title, const std::u16string& startFolder, std::u16string& chosenPath);

  // The dialog's name filters, one entry per group: "<name> (*.a *.b)".
  QStringList nameFilters() const;
  static QString nameFilterEntry(const GP::FileFilterGroup& group);
  // Sets modes, title, start location and filters of a dialog for `kind`
  // (what run does before it shows the dialog).
  void configureDialog(QFileDialog& dialog, int32_t kind) const;

  std::u16string resultPath;
  std::u16string startLocation;
  int32_t kind = OpenFile;
  bool startIsFolder = false;
  std::vector<const GP::FileFilterGroup*> filters;
  std::string title;  // UTF-8
};

}  // namespace VL::UIA
