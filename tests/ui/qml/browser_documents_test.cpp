// The browser's documents under Qt Quick Test (data/browser/tst_*.qml, real
// mouse and key events in windows on the X server), in an engine set up as
// the editor's, over the browser's own view-model classes: editable texts
// and switches whose owner (this fixture) accepts or refuses each edit, tag
// clouds with their selection models, and result lists with their context
// menus. The run must not print a single QML warning.

#include <gtest/gtest.h>

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

#include "support/editor_qml_types.h"
#include "support/qt_test_main.h"
#include "support/quick_test_report.h"
#include "ui/browser/filter_stack_view_model.h"
#include "ui/browser/string_edit.h"
#include "ui/libs/quick/mouse_cursor_helper.h"

namespace {

using vl::ampora::qt::QBrowserTagCloudViewModel;
using vl::ampora::qt::UserEditableBool;
using vl::ampora::qt::UserEditableString;

// Makes the view models the cases show and plays their owner.
class BrowserFixture : public QObject {
  Q_OBJECT
  // Whether the owner takes the edits it is sent.
  Q_PROPERTY(bool acceptEdits MEMBER acceptEdits_)
  // The edits the owner was sent, as texts ("true"/"false" for switches).
  Q_PROPERTY(QStringList edits READ edits)

 public:
  QStringList edits() const { return edits_; }

  Q_INVOKABLE void reset() {
    edits_.clear();
    acceptEdits_ = true;
  }

  Q_INVOKABLE QObject* editableString(const QString& value) {
    auto* text = new UserEditableString(this);
    text->setValue(value);
    connect(text, &UserEditableString::valueEdited, this, [this](const QString& edited) { edits_ << edited; });
    return text;
  }

  Q_INVOKABLE QObject* editableBool(bool value) {
    auto* flag = new UserEditableBool(this);
    flag->setValue(value);
    connect(flag, &UserEditableBool::valueEdited, this, [this, flag](bool edited) {
      edits_ << (edited ? QStringLiteral("true") : QStringLiteral("false"));
      if (acceptEdits_) flag->setValue(edited);
    });
    return flag;
  }

  // A cloud of one row per name.
  Q_INVOKABLE QObject* tagCloud(const QStringList& names) {
    std::vector<QBrowserTagCloudViewModel::CloudTag> tags;
    for (const QString& name : names) tags.push_back({{}, name});
    auto* cloud = new QBrowserTagCloudViewModel(std::move(tags), this);
    cloud->browserSelectionModel()->connectEditSignals();
    return cloud;
  }

 private:
  bool acceptEdits_ = true;
  QStringList edits_;
};

class QuickTestSetup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral(":/ColorSchemes"));
    engine->addImportPath(QStringLiteral(":/AmporaColorSchemes"));
    engine->addImportPath(QStringLiteral(":/imports"));
    engine->rootContext()->setContextProperty(QStringLiteral("browserFixture"), &fixture_);
  }

 private:
  BrowserFixture fixture_;
};

TEST(BrowserDocuments, PassTheirQuickTestsWithoutWarnings) {
  QuickTestSetup setup;
  ampora_test::expectQuickTestsPassWithoutWarnings("browser_documents", std::string(AMPORA_TEST_DATA_DIR) + "/browser",
                                                   &setup);
}

}  // namespace

int main(int argc, char** argv) {
  ampora_test::registerEditorQmlTypes();
  // Synthesised pointer events: drags follow the event positions.
  vl::quick::support::setMouseCursorHidingEnabled(false);
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}

#include "browser_documents_test.moc"
