#include "ui/objects/quick/drawing_qml.h"

#include <QMetaType>
#include <QPointF>
#include <QUrl>
#include <QVariantList>
#include <QVector>
#include <QtQml>

#include <mutex>

#include "ui/libs/qml_registrations.h"
#include "ui/objects/quick/horizontal_meter.h"
#include "ui/objects/quick/item_slot.h"
#include "ui/objects/quick/smooth_line_path.h"
#include "ui/objects/quick/vertical_lines.h"
#include "ui/qml/ampora_qml_resources.h"

namespace vl::ampora::qt {

namespace {

// A QML array reaches a property as a list of variants; entries that are
// not points (numbers) are left out.
QVector<QPointF> pointsFromList(const QVariantList& list) {
  QVector<QPointF> out;
  out.reserve(list.size());
  for (const QVariant& entry : list) {
    if (entry.canConvert<QPointF>()) out.append(entry.toPointF());
  }
  return out;
}

QVector<float> numbersFromList(const QVariantList& list) {
  QVector<float> out;
  out.reserve(list.size());
  for (const QVariant& entry : list) {
    bool ok = false;
    const float value = entry.toFloat(&ok);
    if (ok) out.append(value);
  }
  return out;
}

}  // namespace

void registerDrawingQmlTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    qRegisterMetaType<QVector<QPointF>>("QVector<QPointF>");
    qRegisterMetaType<QVector<float>>("QVector<float>");
    QMetaType::registerConverter<QVariantList, QVector<QPointF>>(&pointsFromList);
    QMetaType::registerConverter<QVariantList, QVector<float>>(&numbersFromList);

    vl::quick::QmlRegistrations& record = vl::quick::QmlRegistrations::instance();
    record.addType(qmlRegisterType<QHorizontalMeter>("Ampora.QComponents", 1, 0, "HorizontalMeter"));
    const char* types = "com.velorine.ampora.Types";
    record.addType(qmlRegisterType<QSmoothLinePath>(types, 1, 0, "SmoothLinePath"));
    record.addType(qmlRegisterType<QVerticalLines>(types, 1, 0, "VerticalLines"));
    record.addType(qmlRegisterType<ItemSlot>(types, 1, 0, "AQItemSlot"));
  });
}

std::pair<int, int> registerColorSchemeSingletons() {
  static const std::pair<int, int> ids = [] {
    vl::ampora::qml::initAmporaColorSchemesQmlResources();
    vl::quick::QmlRegistrations& record = vl::quick::QmlRegistrations::instance();
    const int component =
        qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/AmporaColorSchemes/ComponentColorSchemes.qml")),
                                 "ComponentColorSchemes", 1, 0, "ComponentColorSchemes");
    const int logo = qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/AmporaColorSchemes/LogoColorSchemes.qml")),
                                              "LogoColorSchemes", 1, 0, "LogoColorSchemes");
    record.addSingleton(component);
    record.addSingleton(logo);
    return std::make_pair(component, logo);
  }();
  return ids;
}

}  // namespace vl::ampora::qt
