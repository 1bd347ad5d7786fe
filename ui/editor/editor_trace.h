#pragma once

// The editor trace: with the environment variable AMPORA_EDITOR_TRACE naming
// a file, the editor appends a snapshot of what a user could point at to
// that file, at most once per tick and only when it differs from the last
// one written. A test host reads the last complete snapshot to find where
// the rack's rows, the tagged controls and the open menu's entries are.
// Without the variable nothing is written.
//
// A snapshot, one line each, fields separated by tabs:
//   snapshot <tick>
//   row      <index> <panel name> <x> <y> <width> <height>        (window)
//   control  <panel name> <parameter id> <automation index> <x> <y>   (centre, window)
//   entry    <path> <enabled 0|1> <checked 0|1> <x> <y> <width> <height>   (screen)
//   end
// An entry's path is its text behind the titles of the submenus it lies in,
// joined with "/" ("Add Component/Amplifiers/VE Dor"); accelerator marks
// are taken out. Texts never hold a tab or a line break (replaced by
// spaces).
//
// User-interface thread only.

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace vl::ampora::gui {

class EditorTrace {
 public:
  static constexpr const char* kVariable = "AMPORA_EDITOR_TRACE";

  // The trace the environment asks for; null without one.
  static std::unique_ptr<EditorTrace> fromEnvironment();
  explicit EditorTrace(const QString& path);

  // Appends the snapshot (its lines between "snapshot" and "end") when the
  // lines differ from the last ones written; true when written. A file that
  // does not open is tried again at the next call.
  bool write(int tick, const QStringList& lines);

  // A text made safe for one field.
  static QString field(const QString& text);

 private:
  QString path_;
  QStringList last_;
  bool written_ = false;
};

}  // namespace vl::ampora::gui
