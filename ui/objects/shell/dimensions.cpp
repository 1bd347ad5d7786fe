#include "ui/objects/shell/dimensions.h"

#include <QAction>
#include <QCursor>
#include <QQmlEngine>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/shell/editor_qml.h"
#include "rack/database/database.h"
#include "rack/database/ui_database.h"
#include "ui/objects/shell/shell_settings.h"

namespace vl::ampora::qt {

namespace {

// value x percent / 100 to the nearest pixel, halves away from zero, within
// the int range.
int scaled(int value, int percent) {
  const double pixels = std::round(double(value) * double(percent) * 0.01);
  return int(std::clamp(pixels, 0.0, double(std::numeric_limits<int>::max())));
}

}  // namespace

QDimensionsViewModel::QDimensionsViewModel(VL::ORA::DB::Database* document, VL::AB::EditorQML* editor, bool standalone)
    : QObject(editor), document_(document), editor_(editor), standalone_(standalone) {
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

QDimensionsViewModel::~QDimensionsViewModel() {
  // The menu holds the group's items: it goes first.
  sizeMenu_.reset();
  sizeGroup_.reset();
}

VL::ORA::DB::UIDatabase* QDimensionsViewModel::settings() const {
  return document_ != nullptr ? document_->uiDatabase() : nullptr;
}

std::vector<int32_t> QDimensionsViewModel::allowedScales() const { return viewSizes(standalone_); }

float QDimensionsViewModel::viewScaleFactor() const {
  if (scalePercent_ == 0) return 1.0f;
  float factor = float(scalePercent_) * 0.01f;
  if (scalePercent_ % 100 != 0) factor += 0.0001f;
  return factor;
}

QString QDimensionsViewModel::viewScaleString() const { return QStringLiteral("%1%").arg(scalePercent_); }

void QDimensionsViewModel::setHeight(int height) {
  int value = std::min(std::max(height, kMinimumHeight), kMaximumHeight);
  QWindow* window = editor_ != nullptr ? editor_->window() : nullptr;
  if (standalone_ && window != nullptr && window->screen() != nullptr) {
    // A window on the desktop stays between a third and four fifths of the
    // screen, whatever the plug-in's floor says.
    const double available = window->screen()->availableGeometry().height();
    const double factor = viewScaleFactor();
    const int low = int(available / factor * 0.333);
    const int high = int(available / factor * 0.8);
    value = std::min(height, kMaximumHeight);
    if (value > high) value = high;
    if (value < low) value = low;
  }
  if (value == height_) return;
  height_ = value;
  if (VL::ORA::DB::UIDatabase* ui = settings()) ui->setEditorHeight(height_);
  emit heightChanged();
}

void QDimensionsViewModel::setViewScale(int percent) {
  // 0 is "not set", never a choice; scales beyond the menus' are brought
  // back into them.
  if (percent <= 0) return;
  percent = std::clamp(percent, kSmallestScale, kLargestScale);
  if (percent == scalePercent_) return;
  scalePercent_ = percent;
  if (VL::ORA::DB::UIDatabase* ui = settings()) ui->setViewSize(scalePercent_);
  // The standalone application's clamp depends on the scale.
  setHeight(height_);
  emit viewScaleFactorChanged();
  if (standalone_) emit sizeChanged(QSize(scaled(width(), scalePercent_), scaled(height_, scalePercent_)));
}

void QDimensionsViewModel::stepViewScale(bool larger) {
  const std::vector<int32_t> scales = allowedScales();
  const auto at = std::find(scales.begin(), scales.end(), scalePercent_);
  if (at == scales.end()) return;
  if (larger) {
    if (at + 1 != scales.end()) setViewScale(*(at + 1));
  } else if (at != scales.begin()) {
    setViewScale(*(at - 1));
  }
}

void QDimensionsViewModel::setBrowserVisible(bool visible) {
  browserVisible_ = visible;
  if (VL::ORA::DB::UIDatabase* ui = settings()) ui->setBrowserVisible(visible);
  emit browserVisibleChanged(visible);
  emit widthChanged();
}

void QDimensionsViewModel::restoreViewSize() {
  VL::ORA::DB::UIDatabase* ui = settings();
  if (ui != nullptr && ui->viewSize() != 0) {
    setViewScale(ui->viewSize());
    setHeight(ui->editorHeight());
  } else {
    setViewScale(startupViewSize(0));
    if (ui != nullptr) {
      ui->setEditorHeight(height_);
      setHeight(ui->editorHeight());
    }
  }
  setBrowserVisible(ui != nullptr ? ui->browserVisible() : browserVisible_);
}

bool QDimensionsViewModel::saveDefaultViewSize() { return vl::ampora::qt::saveDefaultViewSize(scalePercent_); }

void QDimensionsViewModel::updateViewSizeMenu() {
  sizeMenu_.reset();
  sizeGroup_.reset();
  sizeMenu_ = std::make_unique<PopupMenu>(editor_);
  sizeGroup_ = std::make_unique<QActionGroup>(nullptr);
  sizeGroup_->setExclusive(true);
  for (int32_t percent : allowedScales()) {
    auto* item = new QAction(QString::number(percent) + QLatin1Char('%'), sizeGroup_.get());
    item->setCheckable(true);
    sizeGroup_->addAction(item);
    connect(item, &QAction::triggered, this, [this, percent] { setViewScale(percent); });
    if (percent == scalePercent_) item->setChecked(true);
  }
  sizeMenu_->addActions(sizeGroup_->actions());
  sizeMenu_->addSeparator();
  QAction* save = sizeMenu_->addAction(QLatin1String(kSaveAsDefaultText));
  connect(save, &QAction::triggered, this, [this] { saveDefaultViewSize(); });
}

void QDimensionsViewModel::showViewSizeMenu() {
  updateViewSizeMenu();
  if (sizeMenu_->editorWindow() != nullptr) sizeMenu_->popup(QCursor::pos());
}

}  // namespace vl::ampora::qt
