// The static scan of the designed panel documents: every parameter id a
// document names (`param("…")`, `parameters["…"]`, a knob entry's
// "parameterId" or "id", a control's `parameterId`) is bound by the panel
// object that loads it, here the real panels of an instrument that read the
// M1 rack, and the preset volume. A document that names an id its panel
// lacks would show that control dead, bound to the inert parameter.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>
#include <vector>

#include "rack/database/rack.h"
#include "tests/ui/panels/m1_rack_fixture.h"
#include "ui/objects/panel/component_ui.h"

namespace {

// The ids `text` names that `bound` lacks, each as "<document>: no
// parameter <id>".
QStringList unknownIds(const QString& document, const QString& text, const QStringList& bound) {
  static const QRegularExpression patterns[] = {
      QRegularExpression(QString::fromLatin1(R"re(param\(\s*"([^"]+)"\s*\))re")),
      QRegularExpression(QString::fromLatin1(R"re(parameters\[\s*"([^"]+)"\s*\])re")),
      QRegularExpression(QString::fromLatin1(R"re("(?:parameterId|id)"\s*:\s*"([^"]+)")re")),
      QRegularExpression(QString::fromLatin1(R"re(\bparameterId\s*:\s*"([^"]+)")re")),
  };
  QStringList problems;
  for (const QRegularExpression& pattern : patterns)
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
      const QString id = it.next().captured(1);
      const QString problem = document + QStringLiteral(": no parameter ") + id;
      if (!bound.contains(id) && !problems.contains(problem)) problems << problem;
    }
  return problems;
}

// The document a panel loads, read from the source tree.
QString documentText(const vl::ampora::qt::QComponentUI& panel, QString& name) {
  const QString path = QUrl(panel.qmlPath()).path();
  name = path.section(QLatin1Char('/'), -1);
  QFile file(QStringLiteral(AMPORA_SOURCE_DIR "/ui/qml") + path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class PanelDocuments : public ampora_test::M1RackTest {};

TEST_F(PanelDocuments, NameOnlyParametersTheirPanelsBind) {
  std::vector<VL::ORA::COMP::Component*> components = {amp, cabinet};
  components.push_back(rack().fixedComponent(VL::ORA::DB::Rack::kPresetVolume));
  int scanned = 0;
  for (VL::ORA::COMP::Component* component : components) {
    ASSERT_NE(component, nullptr);
    auto* panel = dynamic_cast<vl::ampora::qt::QComponentUI*>(component->panel());
    ASSERT_NE(panel, nullptr);
    QString name;
    const QString text = documentText(*panel, name);
    ASSERT_FALSE(text.isEmpty()) << panel->qmlPath().toStdString();
    ++scanned;
    EXPECT_EQ(unknownIds(name, text, panel->parameters().keys()), QStringList()) << name.toStdString();
    // The scan reads this document: a typo planted in it is found.
    if (component == amp) {
      QString planted = text;
      planted.replace(QStringLiteral("\"parameterId\": \"Vol\""), QStringLiteral("\"parameterId\": \"Vlo\""));
      EXPECT_EQ(unknownIds(name, planted, panel->parameters().keys()), QStringList{"AC30.qml: no parameter Vlo"});
    }
  }
  EXPECT_EQ(scanned, 3);
}

// A planted typo is found, named with its document; ids the panel binds,
// in every form the documents use, are not.
TEST(PanelDocumentScan, NamesTheDocumentAndTheIdOfATypo) {
  const QStringList bound = {"Vol", "Br", "Hz", "A5M"};
  const QString text = QStringLiteral(
      "param: root.param(\"Vol\")\n"
      "{ \"parameterName\": \"Volume\", \"parameterId\": \"Br\" }\n"
      "parameterId: \"Hz\"\n"
      "{ \"label\": \"Mode\", \"id\": \"A5M\" }\n"
      "param: root.parameters[\"Vlo\"]\n");
  EXPECT_EQ(unknownIds(QStringLiteral("AC30.qml"), text, bound), QStringList{"AC30.qml: no parameter Vlo"});
}

}  // namespace
