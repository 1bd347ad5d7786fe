#include "app/file_dialogs.h"

#include <memory>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>
#include <QtGlobal>

#include "app/embedded_quick_window.h"
#include "platform/file_types.h"

namespace VL::UIA {

namespace {

// "%1 (%2)": the group's name and its pattern list in parentheses.
const QString& filterEntryFormat() {
  static const QString format = QStringLiteral("%1 (%2)");
  return format;
}

}  // namespace

FileDialogRequest::FileDialogRequest() = default;

FileDialogRequest::~FileDialogRequest() = default;

void FileDialogRequest::setTitle(const char* text) {
  if (text)
    title = text;
  else
    title.clear();
}

void FileDialogRequest::setTitle(const std::string& text) { title = text; }

void FileDialogRequest::addFilter(const GP::FileFilterGroup* group) {
  if (group) filters.push_back(group);
}

void FileDialogRequest::addFilter(const GP::FileType* type) { addFilter(GP::FileType::filterGroup(type)); }

void FileDialogRequest::setStartFolder(const std::u16string& path) {
  startLocation = path;
  startIsFolder = true;
}

void FileDialogRequest::setStartFile(const std::u16string& path) {
  startLocation = path;
  startIsFolder = false;
}

QString FileDialogRequest::nameFilterEntry(const GP::FileFilterGroup& group) {
  QStringList patterns;
  for (const GP::FileType* type : group.members()) {
    if (!type) continue;
    for (const std::string& extension : type->extensions())
      patterns.push_back(QStringLiteral("*.") + QString::fromStdString(extension));
  }
  // The plural name is the filter's title ("Audio Files").
  const std::string& name = group.pluralName().empty() ? group.name() : group.pluralName();
  return filterEntryFormat().arg(QString::fromStdString(name), patterns.join(QLatin1Char(' ')));
}

QStringList FileDialogRequest::nameFilters() const {
  QStringList entries;
  for (const GP::FileFilterGroup* group : filters)
    if (group) entries.push_back(nameFilterEntry(*group));
  return entries;
}

void FileDialogRequest::configureDialog(QFileDialog& dialog, int32_t dialogKind) const {
  switch (dialogKind) {
    case OpenFile:
      dialog.setFileMode(QFileDialog::ExistingFile);
      break;
    case SaveFile:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      break;
    case ChooseFolder:
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly, true);
      break;
    default:
      break;
  }
  if (!title.empty()) dialog.setWindowTitle(QString::fromStdString(title));
  if (!startLocation.empty()) {
    const QString start = QString::fromStdU16String(startLocation);
    if (startIsFolder) {
      dialog.setDirectory(start);
    } else {
      // A file: show its folder and pre-select its name.
      dialog.setDirectory(QFileInfo(start).absolutePath());
      dialog.selectFile(start);
    }
  }
  if (dialogKind != ChooseFolder && !filters.empty()) dialog.setNameFilters(nameFilters());
}

QWindow* FileDialogRequest::transientParentFor(QWindow* owner, std::unique_ptr<QWindow>& made) {
  if (!owner) return nullptr;
  QWindow* top = owner;
  while (top->parent()) top = top->parent();
  if (top->type() != Qt::ForeignWindow) return top;
  // The editor's window lies in a window of the host, which is usually a
  // child inside the host's own top-level window; the window manager keeps
  // a dialog above the top-level window it is transient for.
  const uintptr_t hostTop = vl::qt::x11::topLevelWindow(static_cast<uintptr_t>(top->winId()));
  if (hostTop == 0 || hostTop == static_cast<uintptr_t>(top->winId())) return top;
  made.reset(QWindow::fromWinId(static_cast<WId>(hostTop)));
  return made ? made.get() : top;
}

bool FileDialogRequest::run(int32_t dialogKind, QWindow* owner) {
  resultPath.clear();
  kind = dialogKind;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;

  // Declared first, so that a host window wrapped here outlives the dialog.
  std::unique_ptr<QWindow> hostTopLevel;
  auto dialog = std::make_unique<QFileDialog>(nullptr, QString(), QString(), QString());
  configureDialog(*dialog, dialogKind);
  if (QWindow* parent = transientParentFor(owner ? owner : QGuiApplication::focusWindow(), hostTopLevel)) {
    // The dialog's own native window exists from here on, so the transient
    // parent is set before it is shown.
    dialog->winId();
    if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(parent);
  }
  if (dialog->exec() != QDialog::Accepted) return false;
  const QStringList selected = dialog->selectedFiles();
  if (selected.isEmpty()) return false;
  if (selected.size() > 1) qWarning("selected more than one file");
  resultPath = selected.front().toStdU16String();
  return true;
}

bool FileDialogRequest::runFolderDialog(const std::string& title, const std::u16string& startFolder,
                                        std::u16string& chosenPath) {
  FileDialogRequest request;
  request.setTitle(title);
  if (!startFolder.empty()) request.setStartFolder(startFolder);
  if (!request.run(ChooseFolder)) return false;
  chosenPath = request.resultPath;
  return true;
}

}  // namespace VL::UIA
