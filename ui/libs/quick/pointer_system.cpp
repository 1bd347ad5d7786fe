#include "ui/libs/quick/pointer_system.h"

#include <QCursor>
#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QtGui/qpa/qplatformcursor.h>
#include <QtGui/qpa/qplatformscreen.h>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace vl::quick::support {

namespace {

// The pointer scale rule of pointerScale() with `system`'s monitor scale.
float scaleOf(PointerSystem& system) {
  bool autoScale = false;
  const int autoValue = qEnvironmentVariable("QT_AUTO_SCREEN_SCALE_FACTOR").toInt(&autoScale, 10);
  if (!(autoScale && autoValue != 0) && qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
    bool ok = false;
    const float factor = qEnvironmentVariable("QT_SCALE_FACTOR").toFloat(&ok);
    // A factor of 0, below 0 or not finite would divide positions by zero or
    // flip them: the monitor factor is used instead.
    if (ok && std::isfinite(factor) && factor > 0.0f) return factor;
  }
  const float monitor = monitorScaleFactor(system.monitorScalePercent());
  return float(std::round(monitor));
}

// Beyond this a pixel coordinate is not passed on (and would not fit an int).
bool fitsPixels(double x, double y) { return std::abs(x) < 1e9 && std::abs(y) < 1e9; }

class QtPointerSystem final : public PointerSystem {
 public:
  QPoint position() override {
    QScreen* screen = nullptr;
    return nativePosition(&screen);
  }

  void setPosition(const QPoint& physical) override { setNativePosition(physical); }

  QPointF logicalPosition() override {
    QScreen* screen = nullptr;
    const QPoint native = nativePosition(&screen);
    if (!screen) return QPointF(native);
    return QHighDpi::fromNativePixels(QPointF(native), screen);
  }

  void setLogicalPosition(const QPointF& logical) override {
    if (!fitsPixels(logical.x(), logical.y())) return;
    QScreen* screen = QGuiApplication::screenAt(logical.toPoint());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Rounded, not truncated: a position read from a native pixel at a
    // fractional factor maps back to that same pixel.
    const QPointF native = QHighDpi::toNativePixels(logical, screen);
    if (!fitsPixels(native.x(), native.y())) return;
    setNativePosition(QPoint(int(std::lround(native.x())), int(std::lround(native.y()))));
  }

  int showPointer(bool show) override {
    const int before = counter_;
    counter_ += show ? 1 : -1;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      if (before >= 0 && counter_ < 0) pushBlankCursor();
      if (before < 0 && counter_ >= 0) takeBackBlankCursor();
    }
    return counter_;
  }

  int monitorScalePercent() override {
    const QWindow* window = QGuiApplication::focusWindow();
    if (!window || !window->screen()) return 0;
    return int(std::lround(window->screen()->devicePixelRatio() * 100.0));
  }

 private:
  // The platform cursor that moves the pointer (the one QCursor uses), or
  // null when there is none.
  static QPlatformCursor* platformCursor() {
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary && primary->handle() ? primary->handle()->cursor() : nullptr;
  }

  // The pointer in native pixels and the screen it is on (null without any
  // screen).
  static QPoint nativePosition(QScreen** screen) {
    QScreen* primary = QGuiApplication::primaryScreen();
    *screen = primary;
    if (QPlatformCursor* cursor = platformCursor()) {
      const QPoint native = cursor->pos();
      if (const QPlatformScreen* under = primary->handle()->screenForPosition(native)) *screen = under->screen();
      return native;
    }
    const QPoint logical = QCursor::pos();
    if (QScreen* under = QGuiApplication::screenAt(logical)) *screen = under;
    return *screen ? QHighDpi::toNativePixels(logical, *screen) : logical;
  }

  static void setNativePosition(const QPoint& native) {
    if (QPlatformCursor* cursor = platformCursor()) {
      // Some X servers answer a warp to the same place with a move event.
      if (cursor->pos() != native) cursor->setPos(native);
      return;
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    QCursor::setPos(primary ? QHighDpi::fromNativePixels(native, primary) : native);
  }

  // The application's override cursors, the current one first.
  static const QList<QCursor>& overrideCursors() { return QGuiApplicationPrivate::instance()->cursor_list; }

  void pushBlankCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    blankDepth_ = overrideCursors().size();
  }

  void takeBackBlankCursor() {
    const int depth = std::exchange(blankDepth_, 0);
    const QList<QCursor>& stack = overrideCursors();
    const int above = stack.size() - depth;
    // Taken away or replaced by the host: nothing of ours is left.
    if (depth <= 0 || above < 0 || stack.at(above).shape() != Qt::BlankCursor) return;
    // Qt pops only the current cursor: the host's cursors above ours go with
    // it and come back in their order, the current one last.
    const QList<QCursor> hosts = stack.mid(0, above);
    for (int i = 0; i <= above; ++i) QGuiApplication::restoreOverrideCursor();
    for (int i = hosts.size() - 1; i >= 0; --i) QGuiApplication::setOverrideCursor(hosts.at(i));
  }

  int counter_ = 0;
  // Our blank cursor's place in the override-cursor stack counted from the
  // bottom (1 for the lowest), 0 while none is set.
  int blankDepth_ = 0;
};

QtPointerSystem& qtPointerSystem() {
  static QtPointerSystem system;
  return system;
}

PointerSystem* g_installed = nullptr;

}  // namespace

QPointF PointerSystem::logicalPosition() {
  const QPoint physical = position();
  const float inverse = 1.0f / scaleOf(*this);
  return QPointF(double(float(physical.x()) * inverse), double(float(physical.y()) * inverse));
}

void PointerSystem::setLogicalPosition(const QPointF& logical) {
  const float scale = scaleOf(*this);
  const double x = logical.x() * double(scale);
  const double y = logical.y() * double(scale);
  if (!fitsPixels(x, y)) return;
  setPosition(QPoint(int(x), int(y)));
}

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

float pointerScale() { return scaleOf(pointerSystem()); }

}  // namespace vl::quick::support
