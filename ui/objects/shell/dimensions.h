#pragma once

// The editor's logical size (the editor's property `dimensions`): the view
// scale in percent, the height of the content, whether the preset browser
// beside the rack is visible, and the widths that follow (rack 768, browser
// 342, both 1110). The main document scales its whole content by
// `viewScaleFactor`; the editor resizes its window when the scaled size
// changes.
//
// The values are kept in the rack document's user-interface settings, so
// they are saved and restored with the document; a default scale lives in
// the settings store ("DefaultViewSize", "Save As Default" of the view-size
// menu). The plug-in offers the scales 75 % to 200 %, the standalone
// application 75 % to 120 %; the view-size shortcuts step through them and
// stop at either end.
//
// Heights are at least 640 (in the standalone application a window on a
// screen is held to between a third and four fifths of the screen's height
// instead) and at most 16384; scales outside 75..200 % are brought into it
// and scales of 0 or less refused (0 means "not set yet", factor 1).
//
// User-interface thread only.

#include <QActionGroup>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/controls/popup_menu.h"

namespace VL::AB {
class EditorQML;
}

namespace VL::ORA::DB {
class Database;
class UIDatabase;
}  // namespace VL::ORA::DB

namespace vl::ampora::qt {

class QDimensionsViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(float viewScaleFactor READ viewScaleFactor NOTIFY viewScaleFactorChanged)
  Q_PROPERTY(QString viewScaleString READ viewScaleString NOTIFY viewScaleFactorChanged)
  Q_PROPERTY(int width READ width NOTIFY widthChanged)
  Q_PROPERTY(int height READ height WRITE setHeight NOTIFY heightChanged)
  Q_PROPERTY(int rackWidth READ rackWidth CONSTANT)
  Q_PROPERTY(int browserWidth READ browserWidth CONSTANT)
  Q_PROPERTY(bool browserVisible READ browserVisible NOTIFY browserVisibleChanged)

 public:
  using PopupMenu = vl::halvex::audiocomponentscommon::QPopupMenu;
  static constexpr int kRackWidth = 768;
  static constexpr int kBrowserWidth = 342;
  static constexpr int kFullWidth = kRackWidth + kBrowserWidth;
  static constexpr int kMinimumHeight = 640;
  static constexpr int kMaximumHeight = 16384;
  static constexpr int kInitialHeight = 780;
  static constexpr int kDefaultScale = 100;
  static constexpr int kSmallestScale = 75;
  static constexpr int kLargestScale = 200;

  // `document` gives the user-interface settings (none: nothing is kept);
  // `editor` is the parent and gives the window (may be null).
  QDimensionsViewModel(VL::ORA::DB::Database* document, VL::AB::EditorQML* editor, bool standalone);
  ~QDimensionsViewModel() override;

  // 1.0 for a scale of 0; else percent x 0.01, plus 0.0001 when the percent
  // is not a multiple of 100.
  float viewScaleFactor() const;
  QString viewScaleString() const;
  int width() const { return browserVisible_ ? kFullWidth : kRackWidth; }
  int height() const { return height_; }
  int rackWidth() const { return kRackWidth; }
  int browserWidth() const { return kBrowserWidth; }
  bool browserVisible() const { return browserVisible_; }
  int viewScale() const { return scalePercent_; }
  bool standalone() const { return standalone_; }
  // The scales of the view-size menu and the shortcuts.
  std::vector<int32_t> allowedScales() const;

  void setHeight(int height);
  void setViewScale(int percent);
  // The next larger (smaller) allowed scale; nothing at either end or from
  // a scale outside the allowed ones.
  void stepViewScale(bool larger);
  // Stores and announces the flag, also when unchanged.
  void setBrowserVisible(bool visible);
  // The plug-in editor's start: the document's scale and height, else the
  // stored default scale; then the document's browser flag.
  void restoreViewSize();
  // "Save As Default": the current scale as "DefaultViewSize".
  bool saveDefaultViewSize();

  // Builds the view-size menu (replacing the previous one) without showing
  // it.
  void updateViewSizeMenu();
  PopupMenu* viewSizeMenu() const { return sizeMenu_.get(); }

  Q_INVOKABLE void showHideBrowser() { setBrowserVisible(!browserVisible_); }
  // Builds the view-size menu and opens it at the mouse (only with an editor
  // window).
  Q_INVOKABLE void showViewSizeMenu();

 signals:
  void viewScaleFactorChanged();
  void sizeChanged(QSize size);
  void widthChanged();
  void heightChanged();
  void browserVisibleChanged(bool visible);

 private:
  VL::ORA::DB::UIDatabase* settings() const;

  VL::ORA::DB::Database* document_;
  VL::AB::EditorQML* editor_;
  bool standalone_;
  int scalePercent_ = 0;
  int height_ = kInitialHeight;
  bool browserVisible_ = true;
  std::unique_ptr<PopupMenu> sizeMenu_;
  std::unique_ptr<QActionGroup> sizeGroup_;
};

}  // namespace vl::ampora::qt
