// The design system's theme holder: one global settings object and theme per
// engine reached through the attached `GlimmarSettings.theme`, writes that
// re-theme the engine (or change nothing), declared settings of their own,
// and the bad cases: an attachee outside any engine, a foreign object
// written as a theme, a value of another kind under the engine property.

#include "ui/libs/designsystem/settings.h"

#include <gtest/gtest.h>

#include <memory>

#include <QPointer>
#include <QSignalSpy>
#include <QVariant>
#include <QtQml>

#include "qml_fixture.h"
#include "shape_test_support.h"

namespace {

using glimmar::Settings;
using glimmar::SettingsAttached;

// Two documents of the engine read the attached theme; one also shows what
// the `Glimmar` singleton reads.
const QByteArray kReader =
    "import QtQml 2.12\n"
    "import com.velorine.Glimmar 1.0\n"
    "QtObject {\n"
    "  property QtObject theme: GlimmarSettings.theme\n"
    "  property QtObject singletonTheme: Glimmar.theme\n"
    "  property color surface: Glimmar.theme ? Glimmar.theme.surface02 : 'transparent'\n"
    "  function write(value) { GlimmarSettings.theme = value }\n"
    "}\n";

class GlimmarSettingsTest : public ampora_test::QmlEngineFixture {
 protected:
  QObject* themeOf(QObject* reader) { return reader->property("theme").value<QObject*>(); }
  void write(QObject* reader, QObject* value) {
    QMetaObject::invokeMethod(reader, "write", Q_ARG(QVariant, QVariant::fromValue(value)));
  }
  Settings* global() {
    return qobject_cast<Settings*>(engine.property(Settings::kEngineProperty).value<QPointer<QObject>>());
  }
};

TEST_F(GlimmarSettingsTest, OneThemePerEngineSharedByItsDocuments) {
  auto a = create(kReader);
  auto b = create(kReader);
  ASSERT_TRUE(a && b);
  QObject* theme = themeOf(a.get());
  ASSERT_NE(theme, nullptr);
  EXPECT_TRUE(Settings::isTheme(theme));
  EXPECT_TRUE(QByteArray(theme->metaObject()->className()).startsWith("GlimmarDarkTheme"));
  EXPECT_EQ(themeOf(b.get()), theme);
  EXPECT_EQ(a->property("singletonTheme").value<QObject*>(), theme);
  EXPECT_EQ(a->property("surface").value<QColor>(), QColor(0x32, 0x32, 0x32));

  Settings* settings = global();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->parent(), &engine);
  EXPECT_EQ(theme->parent(), settings);
  EXPECT_EQ(QQmlEngine::objectOwnership(theme), QQmlEngine::CppOwnership);

  QQmlEngine other;
  other.addImportPath(QStringLiteral(":/imports"));
  QQmlComponent component(&other);
  component.setData(kReader, QUrl(QStringLiteral("qrc:/test/Other.qml")));
  std::unique_ptr<QObject> elsewhere(component.create());
  ASSERT_NE(elsewhere, nullptr) << component.errorString().toStdString();
  ASSERT_NE(themeOf(elsewhere.get()), nullptr);
  EXPECT_NE(themeOf(elsewhere.get()), theme);
}

TEST_F(GlimmarSettingsTest, WritesReThemeTheEngineOrChangeNothing) {
  auto a = create(kReader);
  auto b = create(kReader);
  ASSERT_TRUE(a && b);
  QObject* first = themeOf(a.get());
  ASSERT_NE(first, nullptr);
  auto* attached = qobject_cast<SettingsAttached*>(qmlAttachedPropertiesObject<Settings>(b.get(), false));
  ASSERT_NE(attached, nullptr);
  QSignalSpy attachedChanges(attached, &SettingsAttached::themeChanged);
  QSignalSpy globalChanges(global(), &Settings::themeChanged);

  write(a.get(), first);
  EXPECT_EQ(globalChanges.count(), 0) << "the current theme again";
  EXPECT_EQ(attachedChanges.count(), 0);

  write(a.get(), nullptr);
  EXPECT_EQ(globalChanges.count(), 1);
  EXPECT_EQ(attachedChanges.count(), 1) << "every attached object announces it";
  QObject* second = themeOf(b.get());
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first) << "a fresh dark theme";
  EXPECT_TRUE(QByteArray(second->metaObject()->className()).startsWith("GlimmarDarkTheme"));
  EXPECT_EQ(a->property("singletonTheme").value<QObject*>(), second);

  write(a.get(), nullptr);
  EXPECT_EQ(globalChanges.count(), 2);
  EXPECT_NE(themeOf(a.get()), second) << "a new object each time";

  // A theme document of the caller's, with one colour of its own.
  auto custom = create(
      "import com.velorine.Glimmar.Themes 1.0\n"
      "GlimmarDarkTheme { surface02: '#102030' }\n");
  ASSERT_NE(custom, nullptr);
  QObject* mine = custom.release();
  write(b.get(), mine);
  EXPECT_EQ(themeOf(a.get()), mine);
  EXPECT_EQ(mine->parent(), global());
  EXPECT_EQ(a->property("surface").value<QColor>(), QColor(0x10, 0x20, 0x30)) << "bindings follow";
}

// Each write of nothing makes a fresh dark theme; the default theme it
// replaces was made by the settings object too and goes once the event loop
// turns, so resets leave one theme however often they run. A theme a
// document wrote stays (its writer may still hold it), and a default theme
// written back before it went is kept.
TEST_F(GlimmarSettingsTest, ReplacedDefaultThemesGo) {
  auto a = create(kReader);
  ASSERT_NE(a, nullptr);
  Settings* settings = global();
  ASSERT_NE(settings, nullptr);
  const auto themesHeld = [settings] {
    int themes = 0;
    for (QObject* child : settings->children()) themes += Settings::isTheme(child);
    return themes;
  };
  QPointer<QObject> first = themeOf(a.get());
  for (int i = 0; i < 200; ++i) write(a.get(), nullptr);
  ampora_test::processEvents();
  EXPECT_EQ(themesHeld(), 1);
  EXPECT_TRUE(first.isNull());
  QObject* current = themeOf(a.get());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(settings->theme(), current);
  EXPECT_EQ(a->property("surface").value<QColor>(), QColor(0x32, 0x32, 0x32));

  auto custom = create(
      "import com.velorine.Glimmar.Themes 1.0\n"
      "GlimmarDarkTheme { surface02: '#102030' }\n");
  ASSERT_NE(custom, nullptr);
  QPointer<QObject> mine = custom.release();
  QPointer<QObject> replacedDefault = current;
  write(a.get(), mine);
  write(a.get(), nullptr);
  ampora_test::processEvents();
  EXPECT_TRUE(replacedDefault.isNull());
  ASSERT_FALSE(mine.isNull()) << "a written theme is not taken from its writer";
  EXPECT_EQ(mine->parent(), settings);

  // Written back in the same turn as it was replaced.
  QPointer<QObject> reset = themeOf(a.get());
  write(a.get(), mine);
  write(a.get(), reset);
  ampora_test::processEvents();
  ASSERT_FALSE(reset.isNull());
  EXPECT_EQ(themeOf(a.get()), reset.data());
  EXPECT_EQ(a->property("surface").value<QColor>(), QColor(0x32, 0x32, 0x32));
  EXPECT_EQ(themesHeld(), 2) << "the current theme and the document's";
}

TEST_F(GlimmarSettingsTest, AForeignObjectIsNotATheme) {
  auto a = create(kReader);
  ASSERT_NE(a, nullptr);
  QObject* theme = themeOf(a.get());
  auto item = create("import QtQuick 2.12\nItem { Item { objectName: 'child' } }\n");
  ASSERT_NE(item, nullptr);
  QObject* child = item->findChild<QObject*>(QStringLiteral("child"));
  QSignalSpy changes(global(), &Settings::themeChanged);
  shape_test::MessageLog log;
  write(a.get(), child);
  write(a.get(), item.get());
  EXPECT_EQ(themeOf(a.get()), theme);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(child->parent(), item.get()) << "nothing is taken from its owner";
  EXPECT_EQ(log.messages(QtWarningMsg).size(), 2);
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("is not a GlimmarTheme")));
}

TEST_F(GlimmarSettingsTest, DeclaredSettingsAreTheirOwn) {
  auto root = create(
      "import QtQml 2.12\n"
      "import com.velorine.Glimmar 1.0\n"
      "import com.velorine.Glimmar.Themes 1.0\n"
      "QtObject {\n"
      "  property QtObject own: GlimmarSettings { id: own }\n"
      "  property QtObject global: GlimmarSettings.theme\n"
      "  property QtObject spare: GlimmarDarkTheme {}\n"
      "  function install() { own.theme = spare }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  auto* own = qobject_cast<Settings*>(root->property("own").value<QObject*>());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->theme(), nullptr) << "its parent is no engine";
  QObject* global = root->property("global").value<QObject*>();
  ASSERT_NE(global, nullptr);
  QMetaObject::invokeMethod(root.get(), "install");
  EXPECT_EQ(own->theme(), root->property("spare").value<QObject*>());
  EXPECT_EQ(root->property("global").value<QObject*>(), global);
  QSignalSpy changes(own, &Settings::themeChanged);
  own->setTheme(nullptr);
  EXPECT_EQ(own->theme(), nullptr) << "no engine to make a default theme in";
  EXPECT_EQ(changes.count(), 1);
  own->setTheme(nullptr);
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(GlimmarSettingsTest, AnAttacheeOutsideAnyEngineReadsNoThemeAndWritesNothing) {
  // The attached type is known once the module has been imported.
  ASSERT_NE(create(kReader), nullptr);
  QObject stranger;
  auto* attached = qobject_cast<SettingsAttached*>(qmlAttachedPropertiesObject<Settings>(&stranger, true));
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(attached->parent(), &stranger);
  QSignalSpy changes(attached, &SettingsAttached::themeChanged);
  shape_test::MessageLog log;
  EXPECT_EQ(attached->theme(), nullptr);
  attached->setTheme(nullptr);
  attached->setTheme(&stranger);
  EXPECT_EQ(attached->theme(), nullptr);
  EXPECT_EQ(changes.count(), 0);
  const QString warning =
      QStringLiteral("glimmar::SettingsAttached: the object belongs to no QML engine; its theme is not written");
  EXPECT_EQ(log.messages(QtWarningMsg), QStringList({warning, warning}));
  EXPECT_EQ(stranger.parent(), nullptr);
}

TEST_F(GlimmarSettingsTest, AValueOfAnotherKindUnderTheEnginePropertyIsReplaced) {
  engine.setProperty(Settings::kEngineProperty, 42);
  auto a = create(kReader);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(themeOf(a.get()), nullptr);
  Settings* settings = global();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Settings::global(&engine), settings);

  // A settings object destroyed elsewhere reads as none: a new one follows.
  delete settings;
  EXPECT_EQ(global(), nullptr);
  Settings* replacement = Settings::global(&engine);
  ASSERT_NE(replacement, nullptr);
  EXPECT_NE(replacement->theme(), nullptr);
  EXPECT_EQ(Settings::global(nullptr), nullptr);
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
