// The design system's fonts as the resources carry them: the twelve
// "Glimmar Roboto" faces read back with fontTools (names, weight class,
// style flags) and loaded by `GlimmarFonts` under the one family; the icon
// font "Glimmicons" (its glyphs and code points, the same bytes the tool
// writes again) with the one-character names of `GlimmarIcons`; and a face
// that fails to load: its loader reports the error and text falls back to
// the default font.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMetaProperty>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlAbstractUrlInterceptor>
#include <QQuickItem>
#include <QtQml>

#include "qml_fixture.h"
#include "shape_test_support.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const QString kFonts = QStringLiteral(":/glimmar/resources/fonts/");
const QString kTools = QStringLiteral(AMPORA_SOURCE_DIR "/tools/glimmar-fonts/");

// Runs one of the font tools with Debian's python3; its standard output, or
// a failure recorded and an empty text.
QByteArray runTool(const QString& script, const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(AMPORA_FONT_PYTHON), QStringList{kTools + script} + arguments);
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    ADD_FAILURE() << script.toStdString() << ": " << process.readAllStandardError().toStdString();
    return {};
  }
  return process.readAllStandardOutput();
}

// Copies resource fonts to `folder` and reads them back with fontTools: one
// record per file, keyed by file name.
std::map<QString, QJsonObject> describe(const fs::path& folder, const QStringList& files) {
  QStringList paths;
  for (const QString& file : files) {
    const QString path = QString::fromStdString((folder / file.toStdString()).string());
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(kFonts + file, path)) << file.toStdString();
    paths << path;
  }
  std::map<QString, QJsonObject> records;
  for (const QByteArray& line :
       runTool(QStringLiteral("roboto_faces.py"), QStringList{"--describe"} + paths).split('\n')) {
    if (line.isEmpty()) continue;
    const QJsonObject record = QJsonDocument::fromJson(line).object();
    records[record.value(QStringLiteral("file")).toString()] = record;
  }
  return records;
}

QByteArray resource(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(GlimmarFontFiles, FacesCarryTheNamesWeightsAndStylesOfTheirRows) {
  struct Face {
    const char* face;
    const char* family;
    const char* typographicFamily;  // null for none
    const char* typographicStyle;   // null for none
    int weightClass;
    bool italic;
    bool bold;
  };
  const Face faces[] = {
      {"Thin", "Glimmar Roboto Thin", "Glimmar Roboto", "Thin", 250, false, false},
      {"ThinItalic", "Glimmar Roboto ThinItalic", "Glimmar Roboto", "Thin Italic", 250, true, false},
      {"Light", "Glimmar Roboto Light", "Glimmar Roboto", "Light", 300, false, false},
      {"LightItalic", "Glimmar Roboto LightItalic", "Glimmar Roboto", "Light Italic", 300, true, false},
      {"Regular", "Glimmar Roboto", nullptr, nullptr, 400, false, false},
      {"RegularItalic", "Glimmar Roboto RegularItalic", "Glimmar Roboto", nullptr, 400, true, false},
      {"Medium", "Glimmar Roboto Medium", "Glimmar Roboto", "Medium", 500, false, false},
      {"MediumItalic", "Glimmar Roboto MediumItalic", "Glimmar Roboto", "Medium Italic", 500, true, false},
      {"Bold", "Glimmar Roboto Bold", "Glimmar Roboto", nullptr, 700, false, true},
      {"BoldItalic", "Glimmar Roboto BoldItalic", "Glimmar Roboto", nullptr, 700, true, true},
      {"Black", "Glimmar Roboto Black", "Glimmar Roboto", "Black", 900, false, false},
      {"BlackItalic", "Glimmar Roboto BlackItalic", "Glimmar Roboto", "Black Italic", 900, true, false},
  };
  ampora_test::TempFolder temp("glimmar-fonts");
  QStringList files;
  for (const Face& f : faces) files << QStringLiteral("Glimmar-Roboto-%1.ttf").arg(QLatin1String(f.face));
  const std::map<QString, QJsonObject> records = describe(temp.path(), files);
  ASSERT_EQ(records.size(), std::size(faces));
  for (const Face& f : faces) {
    SCOPED_TRACE(f.face);
    const QJsonObject r = records.at(QStringLiteral("Glimmar-Roboto-%1.ttf").arg(QLatin1String(f.face)));
    const auto text = [](const char* value) { return value ? QJsonValue(QLatin1String(value)) : QJsonValue(); };
    EXPECT_EQ(r.value(QStringLiteral("family")), text(f.family));
    EXPECT_EQ(r.value(QStringLiteral("typographicFamily")), text(f.typographicFamily));
    EXPECT_EQ(r.value(QStringLiteral("typographicStyle")), text(f.typographicStyle));
    EXPECT_EQ(r.value(QStringLiteral("weightClass")).toInt(), f.weightClass);
    EXPECT_EQ(r.value(QStringLiteral("italic")).toBool(), f.italic);
    EXPECT_EQ(r.value(QStringLiteral("bold")).toBool(), f.bold);
    // The outlines are Roboto's: its Latin letters are all there.
    const QJsonArray codes = r.value(QStringLiteral("codePoints")).toArray();
    for (char32_t c : {U'A', U'z', U'0', U'\u00e9', U'\u20ac'}) EXPECT_TRUE(codes.contains(int(c))) << int(c);
  }
  EXPECT_FALSE(resource(kFonts + QStringLiteral("Glimmar-Roboto-LICENSE.txt")).isEmpty())
      << "the faces' licence notice lies beside them";

  // The tool writes the same bytes again from Debian's faces.
  const fs::path rebuilt = temp.path() / "rebuilt";
  runTool(QStringLiteral("roboto_faces.py"),
          {"--source", QStringLiteral(AMPORA_ROBOTO_DIR), "--licence", QStringLiteral(AMPORA_ROBOTO_LICENCE),
           "--output", QString::fromStdString(rebuilt.string())});
  for (const QString& file : files + QStringList{QStringLiteral("Glimmar-Roboto-LICENSE.txt")}) {
    QFile again(QString::fromStdString((rebuilt / file.toStdString()).string()));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly)) << file.toStdString();
    EXPECT_TRUE(again.readAll() == resource(kFonts + file)) << file.toStdString();
  }
}

TEST(GlimmarFontFiles, IconFontHasItsGlyphsAndIsWhatTheToolBuilds) {
  ampora_test::TempFolder temp("glimmar-icons");
  const std::map<QString, QJsonObject> records = describe(temp.path(), {QStringLiteral("Glimmicons.ttf")});
  ASSERT_EQ(records.count(QStringLiteral("Glimmicons.ttf")), 1u);
  const QJsonObject r = records.at(QStringLiteral("Glimmicons.ttf"));
  EXPECT_EQ(r.value(QStringLiteral("family")).toString(), QStringLiteral("Glimmicons"));
  EXPECT_EQ(r.value(QStringLiteral("unitsPerEm")).toInt(), 1024);
  EXPECT_EQ(r.value(QStringLiteral("weightClass")).toInt(), 400);
  EXPECT_FALSE(r.value(QStringLiteral("italic")).toBool());
  EXPECT_EQ(r.value(QStringLiteral("glyphs")).toInt(), 249);
  // U+0000 is drawn by glyph 0 (".notdef"), which no character map lists.
  QJsonArray expected = {0x0001, 0x0020};
  for (int code = 0xE900; code <= 0xE9F4; ++code) expected.append(code);
  expected.append(0xFFFD);
  EXPECT_EQ(r.value(QStringLiteral("codePoints")).toArray(), expected);

  // The tool writes the same bytes again from the table and the drawings,
  // and its list of glyphs not drawn yet is current.
  const QString rebuilt = QString::fromStdString((temp.path() / "Rebuilt.ttf").string());
  runTool(QStringLiteral("glimmicons.py"),
          {"--table", kTools + "icons.tsv", "--drawings", kTools + "drawings", "--font", rebuilt, "--placeholders",
           kTools + "PLACEHOLDERS.txt", "--check"});
  QFile file(rebuilt);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll() == resource(kFonts + QStringLiteral("Glimmicons.ttf")));
}

class GlimmarFontsTest : public ampora_test::QmlEngineFixture {};

TEST_F(GlimmarFontsTest, LoadersMakeEveryFaceAvailableUnderOneFamily) {
  auto root = create(
      "import QtQml 2.12\n"
      "import com.velorine.Glimmar 1.0\n"
      "import com.velorine.Glimmar.Themes 1.0\n"
      "QtObject {\n"
      "  property var loaders: [GlimmarFonts.robotoThin, GlimmarFonts.robotoThinItalic, GlimmarFonts.robotoLight,\n"
      "    GlimmarFonts.robotoLightItalic, GlimmarFonts.robotoRegular, GlimmarFonts.robotoRegularItalic,\n"
      "    GlimmarFonts.robotoMedium, GlimmarFonts.robotoMediumItalic, GlimmarFonts.robotoBold,\n"
      "    GlimmarFonts.robotoBoldItalic, GlimmarFonts.robotoBlack, GlimmarFonts.robotoBlackItalic,\n"
      "    GlimmarIcons.iconFont]\n"
      "  property string family: Glimmar.fonts.family\n"
      "  property string iconFamily: Glimmar.icons.fontFamily\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  const QVariantList loaders = root->property("loaders").toList();
  ASSERT_EQ(loaders.size(), 13);
  for (const QVariant& loader : loaders) {
    QObject* l = loader.value<QObject*>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->property("status").toInt(), 1) << l->property("source").toString().toStdString() << " is Ready";
  }
  EXPECT_EQ(root->property("family").toString(), QStringLiteral("Glimmar Roboto"));
  EXPECT_EQ(root->property("iconFamily").toString(), QStringLiteral("Glimmicons"));

  // Each weight and style the text styles ask for resolves to its own face
  // of the family.
  struct Request {
    int weight;
    bool italic;
  };
  for (const Request& q : {Request{QFont::Thin, false}, Request{QFont::Light, true}, Request{QFont::Normal, false},
                           Request{QFont::Medium, false}, Request{QFont::Bold, true}, Request{QFont::Black, false}}) {
    SCOPED_TRACE(q.weight);
    QFont font(QStringLiteral("Glimmar Roboto"));
    font.setWeight(q.weight);
    font.setItalic(q.italic);
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), QStringLiteral("Glimmar Roboto"));
    EXPECT_EQ(info.weight(), q.weight);
    EXPECT_EQ(info.italic(), q.italic);
  }
}

TEST_F(GlimmarFontsTest, IconNamesHoldDistinctCodePointsOfTheFont) {
  auto root = create(
      "import QtQml 2.12\n"
      "import com.velorine.Glimmar.Themes 1.0\n"
      "QtObject { property QtObject icons: GlimmarIcons }\n");
  ASSERT_NE(root, nullptr);
  QObject* singleton = root->property("icons").value<QObject*>();
  ASSERT_NE(singleton, nullptr);
  // The document's own string properties: one per icon name, and the font's
  // family.
  std::map<QString, QString> icons;
  const QMetaObject* meta = singleton->metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (property.userType() != QMetaType::QString) continue;
    EXPECT_FALSE(property.isWritable()) << property.name();
    if (QLatin1String(property.name()) != QLatin1String("fontFamily"))
      icons[QLatin1String(property.name())] = property.read(singleton).toString();
  }
  EXPECT_EQ(icons.size(), 235);
  std::set<int> codes;
  for (const auto& [name, text] : icons) {
    ASSERT_EQ(text.size(), 1) << name.toStdString();
    const int code = text.at(0).unicode();
    EXPECT_GE(code, 0xE900) << name.toStdString();
    EXPECT_LE(code, 0xE9F4) << name.toStdString();
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), icons.size()) << "no two names share a code point";
  // The glyphs no name stands for.
  for (int code : {0xE915, 0xE916, 0xE917, 0xE918, 0xE9C5, 0xE9CA, 0xE9CB, 0xE9CD, 0xE9CE, 0xE9CF})
    EXPECT_EQ(codes.count(code), 0u) << std::hex << code;

  const std::map<QString, int> fixed = {
      {"add12", 0xE98B},       {"checkboxChecked", 0xE924},   {"checkboxEmpty", 0xE926},  {"radioOff", 0xE92F},
      {"radioOn", 0xE930},     {"statusCheckmark16", 0xE94F}, {"search18", 0xE955},       {"close12", 0xE96D},
      {"chevronUp24", 0xE973}, {"chevronRight24", 0xE975},    {"chevronDown24", 0xE979},  {"caretDown", 0xE986},
      {"caretLeft", 0xE987},   {"caretUp", 0xE98A},           {"workInProgress", 0xE94C},
  };
  for (const auto& [name, code] : fixed) EXPECT_EQ(icons[name], QString(QChar(code))) << name.toStdString();
}

// Sends every URL naming one of the Roboto faces to a file that is no font.
class BrokenFaces : public QQmlAbstractUrlInterceptor {
 public:
  explicit BrokenFaces(QUrl broken) : broken_(std::move(broken)) {}
  QUrl intercept(const QUrl& url, DataType) override {
    return url.path().contains(QLatin1String("/Glimmar-Roboto-")) ? broken_ : url;
  }

 private:
  QUrl broken_;
};

TEST(GlimmarFontFailure, AFaceThatFailsToLoadLeavesTextInTheDefaultFont) {
  ampora_test::TempFolder temp("glimmar-broken-font");
  const QString broken = QString::fromStdString((temp.path() / "Broken.ttf").string());
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a font at all");
  }
  BrokenFaces interceptor(QUrl::fromLocalFile(broken));
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/imports"));
  engine.setUrlInterceptor(&interceptor);
  shape_test::MessageLog log;
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick 2.12\n"
      "import com.velorine.Glimmar 1.0\n"
      "import com.velorine.Glimmar.Themes 1.0\n"
      "Item {\n"
      "  property int status: GlimmarFonts.robotoMedium.status\n"
      "  property string family: GlimmarFonts.family\n"
      "  property int iconStatus: GlimmarIcons.iconFont.status\n"
      "  property Item label: GlimmarLabel { text: 'still readable' }\n"
      "}\n",
      QUrl(QStringLiteral("qrc:/test/BrokenFonts.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_NE(root, nullptr) << component.errorString().toStdString();
  EXPECT_EQ(root->property("status").toInt(), 3) << "FontLoader.Error";
  EXPECT_EQ(root->property("family").toString(), QString());
  EXPECT_EQ(root->property("iconStatus").toInt(), 1) << "the icon font is not affected";
  auto* label = root->property("label").value<QQuickItem*>();
  ASSERT_NE(label, nullptr);
  EXPECT_GT(label->implicitWidth(), 0);
  EXPECT_GT(label->implicitHeight(), 0);
  // The text's font: an empty family, which the font database resolves to
  // one of the system's families.
  QObject* text = label->childItems().value(0);
  ASSERT_NE(text, nullptr);
  const QFont font = text->property("font").value<QFont>();
  EXPECT_TRUE(font.family().isEmpty());
  EXPECT_FALSE(QFontInfo(font).family().isEmpty());
  EXPECT_NE(QFontInfo(font).family(), QStringLiteral("Glimmar Roboto"));
  EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Cannot load font")));
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
