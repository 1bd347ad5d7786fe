#pragma once

// The editor's widget menu: a parentless QMenu that knows the editor window
// and opens at a point given in that window's coordinates. Every widget menu
// of the editor (value menus of the controls, the rack's context menu, the
// panels' learn, command, file and waveform menus) is one of these.
//
// The menu closes whenever the editor window is shown, hidden, minimised or
// restored. A menu built for an editor without a window (or after the
// window went) cannot be placed: `popupAtWidgetPos` then does nothing. The
// editor itself is never used after construction; the window is held
// through a guarded pointer.
//
// User-interface thread only.

#include <QMenu>
#include <QPointer>
#include <QWindow>

namespace VL::AB {
class EditorQt;
}

namespace vl::halvex::audiocomponentscommon {

class QPopupMenu : public QMenu {
  Q_OBJECT

 public:
  // `editor` may be null (a menu without a window).
  explicit QPopupMenu(VL::AB::EditorQt* editor);
  ~QPopupMenu() override;

  // The editor window the menu was built for; null without one or once it
  // is gone.
  QWindow* editorWindow() const { return window_.data(); }

  // Opens the menu at (x, y) of the editor window, mapped to the screen with
  // the window's own mapping (device-pixel scaling included). Nothing
  // without a window.
  Q_INVOKABLE void popupAtWidgetPos(unsigned int x, unsigned int y);

 public slots:
  // Connected to aboutToHide; closing needs no work of its own.
  void onClose();

 private:
  QPointer<QWindow> window_;
};

}  // namespace vl::halvex::audiocomponentscommon
