#pragma once

// Which overlay of each overlay layer the main QML document shows (context
// property "qVisibleOverlay"): an application overlay (the About screen), a
// dialog (preferences, the save-as dialogs), a confirmation (the message
// box) and a status overlay. All four start at 0 (none). The editor's
// commands write them to open a dialog; the QML overlays write 0 back when
// they close.
//
// A writer stores a new value and emits its layer's signal; writing the
// current value emits nothing. A value outside the layer's enumeration (QML
// writes plain numbers) is refused and changes nothing.
//
// User-interface thread only.

#include <QObject>

namespace vl::ampora::qt {

class QVisibleOverlay : public QObject {
  Q_OBJECT
  Q_PROPERTY(ApplicationOverlay applicationOverlay READ applicationOverlay WRITE setApplicationOverlay NOTIFY
                 applicationOverlayChanged)
  Q_PROPERTY(ConfirmationOverlay confirmationOverlay READ confirmationOverlay WRITE setConfirmationOverlay NOTIFY
                 confirmationOverlayChanged)
  Q_PROPERTY(DialogOverlay dialogOverlay READ dialogOverlay WRITE setDialogOverlay NOTIFY dialogOverlayChanged)
  Q_PROPERTY(StatusOverlay statusOverlay READ statusOverlay WRITE setStatusOverlay NOTIFY statusOverlayChanged)

 public:
  enum class ApplicationOverlay { NoApplicationOverlay = 0, AboutScreen = 1 };
  Q_ENUM(ApplicationOverlay)
  enum class DialogOverlay {
    NoDialogOverlay = 0,
    ComponentPresetSaveAs = 1,
    PreferencesScreen = 2,
    RackPresetSaveCurrentAs = 3,
    RackPresetSaveNewAs = 4,
  };
  Q_ENUM(DialogOverlay)
  enum class StatusOverlay {
    NoStatusOverlay = 0,
    StatusOverlay = 1,
    BrowserScanningStatusOverlay = 2,
    BrowserScanningStatusCompleteOverlay = 3,
  };
  Q_ENUM(StatusOverlay)
  enum class ConfirmationOverlay { NoConfirmationOverlay = 0, MessageBoxOverlay = 1 };
  Q_ENUM(ConfirmationOverlay)

  explicit QVisibleOverlay(QObject* parent = nullptr);
  ~QVisibleOverlay() override;

  ApplicationOverlay applicationOverlay() const { return applicationOverlay_; }
  ConfirmationOverlay confirmationOverlay() const { return confirmationOverlay_; }
  DialogOverlay dialogOverlay() const { return dialogOverlay_; }
  StatusOverlay statusOverlay() const { return statusOverlay_; }

  void setApplicationOverlay(ApplicationOverlay overlay);
  void setConfirmationOverlay(ConfirmationOverlay overlay);
  void setDialogOverlay(DialogOverlay overlay);
  void setStatusOverlay(StatusOverlay overlay);

 signals:
  void applicationOverlayChanged();
  void confirmationOverlayChanged();
  void dialogOverlayChanged();
  void statusOverlayChanged();

 private:
  ApplicationOverlay applicationOverlay_ = ApplicationOverlay::NoApplicationOverlay;
  ConfirmationOverlay confirmationOverlay_ = ConfirmationOverlay::NoConfirmationOverlay;
  DialogOverlay dialogOverlay_ = DialogOverlay::NoDialogOverlay;
  StatusOverlay statusOverlay_ = StatusOverlay::NoStatusOverlay;
};

}  // namespace vl::ampora::qt
