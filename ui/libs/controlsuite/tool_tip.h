#pragma once

// Tool tips of the control library. Every QML engine has one shared tool-tip
// popup (a `VCTSToolTipPopup`, stored as the engine's dynamic property
// "_vctsToolTipPopupInstance_"); any object can carry tool-tip settings that
// drive it:
// - `ToolTip` holds `delay`, `display`, `text` and `timeout` for its owner
//   (its QObject parent). When `display` turns true it moves the shared
//   popup to the owner and shows it there; when it turns false it hides the
//   popup, but only while the popup still shows this owner. A popup opens
//   only in a window: an item owner that has none yet (a document still
//   being created) is shown when it gets one, with the settings it has then,
//   if `display` is still true.
// - `HoverToolTip` sets `display` itself from the owner's hover enter and
//   leave events.
// The library registers neither as a QML type: the design system derives
// its attached tool-tip types from them, creates the popup and hands it to
// `registerPopupInstance`.
//
// The popup reference is guarded: a popup destroyed elsewhere reads as none,
// and without a popup every write still stores and signals while showing
// and hiding do nothing. Times are in milliseconds. User-interface thread
// only.

#include <QObject>
#include <QString>

class QQuickWindow;

namespace velorine_control_suite {

class ToolTip : public QObject {
  Q_OBJECT
  Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged FINAL)
  Q_PROPERTY(bool display READ display WRITE setDisplay NOTIFY displayChanged FINAL)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
  Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged FINAL)
  Q_PROPERTY(QObject* toolTip READ popupInstance CONSTANT FINAL)

 public:
  // The engine's dynamic property that holds the shared popup.
  static constexpr const char* kPopupProperty = "_vctsToolTipPopupInstance_";

  explicit ToolTip(QObject* owner);

  QObject* owner() const { return parent(); }

  int delay() const { return delay_; }
  void setDelay(int delay);
  bool display() const { return display_; }
  void setDisplay(bool display);
  QString text() const { return text_; }
  void setText(const QString& text);
  int timeout() const { return timeout_; }
  void setTimeout(int timeout);

  // The shared popup of the owner's QML engine, or null (no engine, none
  // registered, or destroyed since).
  QObject* popupInstance() const;
  // Makes `popup` the shared popup of its own QML engine. A popup outside
  // any QML context is refused with a warning.
  static void registerPopupInstance(QObject* popup);

 signals:
  void delayChanged();
  void displayChanged();
  void textChanged();
  void timeoutChanged();

 protected:
  // Shows the popup at the owner now, or once an item owner is in a window.
  void showPopup();

 private:
  void hidePopup();
  void ownerWindowChanged(QQuickWindow* window);
  // Passes a changed setting on to the popup while it is visible,
  // whichever owner it shows.
  void forwardToVisiblePopup(const char* name, const QVariant& value);

  int delay_ = 0;
  bool display_ = false;
  QString text_;
  int timeout_ = 0;
};

class HoverToolTip : public ToolTip {
  Q_OBJECT

 public:
  // Makes an item owner accept hover events and follows them.
  explicit HoverToolTip(QObject* owner);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Follows the owner's hover when it is an item; calling it again changes
  // nothing.
  void watchOwnerHover();
};

}  // namespace velorine_control_suite
