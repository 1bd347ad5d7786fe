#include "ui/libs/quick/pointer_system.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>

#include <cmath>
#include <cstdlib>

namespace vl::quick::support {

namespace {

class QtPointerSystem final : public PointerSystem {
 public:
  QPoint position() override {
    const QPoint logical = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(logical);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return logical;
    return QHighDpi::toNativePixels(logical, screen);
  }

  void setPosition(const QPoint& physical) override {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
      QCursor::setPos(physical);
      return;
    }
    // The primary screen finds the screen that holds the native position.
    QCursor::setPos(QHighDpi::fromNativePixels(physical, screen));
  }

  int showPointer(bool show) override {
    const int before = counter_;
    counter_ += show ? 1 : -1;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      if (before >= 0 && counter_ < 0) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
      if (before < 0 && counter_ >= 0) QGuiApplication::restoreOverrideCursor();
    }
    return counter_;
  }

  int monitorScalePercent() override {
    const QWindow* window = QGuiApplication::focusWindow();
    if (!window || !window->screen()) return 0;
    return int(std::lround(window->screen()->devicePixelRatio() * 100.0));
  }

 private:
  int counter_ = 0;
};

QtPointerSystem& qtPointerSystem() {
  static QtPointerSystem system;
  return system;
}

PointerSystem* g_installed = nullptr;

}  // namespace

PointerSystem& pointerSystem() { return g_installed ? *g_installed : qtPointerSystem(); }

PointerSystem* setPointerSystem(PointerSystem* system) {
  PointerSystem* previous = g_installed;
  g_installed = system;
  return previous;
}

float monitorScaleFactor(int percent) {
  switch (percent) {
    case 120:
    case 125:
    case 140:
    case 150:
    case 160:
    case 175:
    case 180:
    case 200:
    case 225:
    case 250:
    case 300:
    case 350:
    case 400:
    case 450:
    case 500:
      return float(percent) / 100.0f;
    default:
      return 1.0f;
  }
}

float pointerScale() {
  bool autoScale = false;
  const int autoValue = qEnvironmentVariable("QT_AUTO_SCREEN_SCALE_FACTOR").toInt(&autoScale, 10);
  if (!(autoScale && autoValue != 0) && qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
    bool ok = false;
    const float factor = qEnvironmentVariable("QT_SCALE_FACTOR").toFloat(&ok);
    // A factor of 0, below 0 or not finite would divide positions by zero or
    // flip them: the monitor factor is used instead.
    if (ok && std::isfinite(factor) && factor > 0.0f) return factor;
  }
  const float monitor = monitorScaleFactor(pointerSystem().monitorScalePercent());
  return float(std::round(monitor));
}

}  // namespace vl::quick::support
