#pragma once

// The design system's theme holder. Every QML engine has one global
// `Settings` object, a child of the engine stored in the engine's dynamic
// property "_glimmar_global_settings_", whose `theme` is the current theme
// of every design-system control of that engine (a `GlimmarDarkTheme` made
// in that engine unless another one was written). Documents reach it through
// the attached property `GlimmarSettings.theme`; the `Glimmar` singleton
// reads it there, so writing it re-themes the whole engine.
//
// A `GlimmarSettings` element declared in a document is a settings object of
// its own: its parent is no engine, so it starts without a theme and writing
// it changes nothing global.
//
// A theme is a `GlimmarTheme` (a document of "com.velorine.Glimmar.Themes"
// or one deriving from it); any other object written as a theme is refused
// with a warning and nothing changes, so no binding of the controls ever
// reads a theme's groups from a foreign object, and no foreign object is
// taken from its owner. User-interface thread only.

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class QQmlEngine;

namespace glimmar {

class SettingsAttached;

class Settings : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* theme READ theme WRITE setTheme NOTIFY themeChanged)

 public:
  // The engine property holding the engine's global settings object.
  static constexpr const char* kEngineProperty = "_glimmar_global_settings_";

  // With a QML engine as `parent`, starts with a new default theme made in
  // that engine; otherwise (or when the theme cannot be made) with none.
  explicit Settings(QObject* parent = nullptr);

  // The current theme, or null. A theme destroyed elsewhere reads as null.
  QObject* theme() const { return theme_.data(); }
  // Writing the current theme does nothing. Null installs a new default
  // theme (when one can be made). The settings object becomes the theme's
  // parent and the theme is owned by native code. A replaced default theme
  // that this object made is deleted once the event loop turns (unless it
  // is written back before), so resets do not pile up themes; a replaced
  // theme a document wrote stays a child of the settings object, since its
  // writer may still hold it. An object that is not a `GlimmarTheme` is
  // refused with a warning.
  void setTheme(QObject* theme);

  // The engine's global settings object, made (with its default theme) when
  // the engine has none; a value of another kind stored under the engine
  // property is replaced. Null for a null engine.
  static Settings* global(QQmlEngine* engine);

  // True when `object` is a `GlimmarTheme` or derives from one.
  static bool isTheme(const QObject* object);

  // Attached-property factory of `GlimmarSettings`.
  static SettingsAttached* qmlAttachedProperties(QObject* object);

 signals:
  void themeChanged();

 private:
  // A new `GlimmarDarkTheme` made in the parent engine and marked as made
  // here, or null.
  QObject* createDefaultTheme() const;
  void adopt(QObject* theme);

  QPointer<QObject> theme_;
};

// The attached object of `GlimmarSettings` (one per object using the
// attached property, that object being its parent). It keeps no theme: reads
// and writes go to the global settings of the attachee's engine, whose
// change it announces. An attachee that belongs to no QML engine has no
// theme to reach: it reads null and a write is ignored with a warning.
class SettingsAttached : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* theme READ theme WRITE setTheme NOTIFY themeChanged)

 public:
  explicit SettingsAttached(QObject* attachee);

  QObject* theme() const;
  void setTheme(QObject* theme);

 signals:
  void themeChanged();

 private:
  // The global settings of the attachee's engine (connected to this
  // object's change signal), or null when the attachee has no engine.
  Settings* globalSettings() const;

  mutable QPointer<Settings> connected_;
};

}  // namespace glimmar

QML_DECLARE_TYPEINFO(glimmar::Settings, QML_HAS_ATTACHED_PROPERTIES)
