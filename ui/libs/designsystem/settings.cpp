#include "ui/libs/designsystem/settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>
#include <QtDebug>

namespace glimmar {

namespace {

// Marks the default themes a settings object made (a dynamic property,
// unseen by documents).
constexpr const char* kMadeHereProperty = "_glimmar_default_theme_";

// The global settings object stored on `engine`, or null when none (or a
// value of another kind) is stored.
Settings* storedSettings(QQmlEngine* engine) {
  const QVariant stored = engine->property(Settings::kEngineProperty);
  if (stored.userType() == qMetaTypeId<QPointer<QObject>>())
    return qobject_cast<Settings*>(stored.value<QPointer<QObject>>().data());
  return qobject_cast<Settings*>(qvariant_cast<QObject*>(stored));
}

}  // namespace

Settings::Settings(QObject* parent) : QObject(parent) {
  if (QObject* theme = createDefaultTheme()) adopt(theme);
}

QObject* Settings::createDefaultTheme() const {
  auto* engine = qobject_cast<QQmlEngine*>(parent());
  if (!engine) return nullptr;
  QQmlComponent component(engine);
  component.setData(QByteArrayLiteral("import com.velorine.Glimmar.Themes 1.0\nGlimmarDarkTheme{}"), QUrl());
  QObject* theme = component.create(engine->rootContext());
  if (theme) theme->setProperty(kMadeHereProperty, true);
  return theme;
}

void Settings::adopt(QObject* theme) {
  theme_ = theme;
  if (!theme) return;
  // A replaced default theme written back before it went stays.
  QCoreApplication::removePostedEvents(theme, QEvent::DeferredDelete);
  theme->setParent(this);
  QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
}

void Settings::setTheme(QObject* theme) {
  if (theme == theme_.data()) return;
  if (theme && !isTheme(theme)) {
    qWarning("glimmar::Settings: a %s is not a GlimmarTheme; the theme stays as it is",
             theme->metaObject()->className());
    return;
  }
  if (!theme) theme = createDefaultTheme();
  QObject* replaced = theme_.data();
  adopt(theme);
  emit themeChanged();
  // Deferred: a script or binding that read the replaced theme during this
  // write may still be using it.
  if (replaced && replaced->parent() == this && replaced->property(kMadeHereProperty).toBool()) replaced->deleteLater();
}

bool Settings::isTheme(const QObject* object) {
  if (!object) return false;
  // Document types' meta-objects are named after the document, with a
  // suffix that numbers the loaded types.
  for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass()) {
    const QByteArray name(meta->className());
    if (name == "GlimmarTheme" || name.startsWith("GlimmarTheme_QMLTYPE_")) return true;
  }
  return false;
}

Settings* Settings::global(QQmlEngine* engine) {
  if (!engine) return nullptr;
  if (Settings* settings = storedSettings(engine)) return settings;
  auto* settings = new Settings(engine);
  engine->setProperty(kEngineProperty, QVariant::fromValue(QPointer<QObject>(settings)));
  return settings;
}

SettingsAttached* Settings::qmlAttachedProperties(QObject* object) { return new SettingsAttached(object); }

SettingsAttached::SettingsAttached(QObject* attachee) : QObject(attachee) { globalSettings(); }

Settings* SettingsAttached::globalSettings() const {
  QObject* attachee = parent();
  Settings* settings = Settings::global(attachee ? qmlEngine(attachee) : nullptr);
  if (settings != connected_.data()) {
    if (connected_) disconnect(connected_, &Settings::themeChanged, this, &SettingsAttached::themeChanged);
    connected_ = settings;
    if (settings) connect(settings, &Settings::themeChanged, this, &SettingsAttached::themeChanged);
  }
  return settings;
}

QObject* SettingsAttached::theme() const {
  Settings* settings = globalSettings();
  return settings ? settings->theme() : nullptr;
}

void SettingsAttached::setTheme(QObject* theme) {
  Settings* settings = globalSettings();
  if (!settings) {
    qWarning("glimmar::SettingsAttached: the object belongs to no QML engine; its theme is not written");
    return;
  }
  settings->setTheme(theme);
}

}  // namespace glimmar
