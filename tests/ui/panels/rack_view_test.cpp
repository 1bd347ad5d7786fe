// The rack view, its component views and frames, the drop area and the rack
// header under Qt Quick Test (data/rack/tst_*.qml, real mouse events in
// windows on the X server), over the real rack objects (connector, rack
// model and header wired as the editor wires them) of an instrument that
// read the M1 rack. Every panel document URL is redirected to a test panel
// derived from the frame base, so the cases see the frame as any panel
// document would; a case loads a designed document by its file URL on the
// real panel object (the VE Dor's drag and its undo step). A stand-in
// `editor` records the calls the documents make.
// The run must not print a single QML warning the cases did not expect.

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml>
#include <QtQuickTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/component/undo.h"
#include "support/editor_qml_types.h"
#include "support/qt_test_main.h"
#include "tests/ui/panels/m1_rack_fixture.h"
#include "ui/controls/audio_components_common.h"
#include "ui/editor/ampora_editor.h"
#include "ui/editor/product_qml_modules.h"
#include "ui/glue/ui_types.h"
#include "ui/libs/quick/mouse_cursor_helper.h"
#include "ui/libs/quick_shapes.h"
#include "ui/objects/quick/drawing_qml.h"
#include "ui/objects/rack/rack_connector.h"
#include "ui/objects/shell/shell_types.h"

namespace {

using vl::ampora::qt::QComponentUI;
using vl::ampora::qt::QContainer;
using vl::ampora::qt::QRack;
using vl::ampora::qt::QRackConnector;
using vl::ampora::qt::QRackHeader;

// The editor's members that the rack's documents use, with counters of the
// calls.
class FakeEditor : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool staticItemEnabled MEMBER staticItemEnabled_ NOTIFY staticItemEnabledChanged)
  Q_PROPERTY(bool isComponentDragging MEMBER isComponentDragging_ NOTIFY isComponentDraggingChanged)
  Q_PROPERTY(bool wheelForControlsEnabled MEMBER wheelForControlsEnabled_ NOTIFY wheelForControlsEnabledChanged)
  Q_PROPERTY(QString currentTheme READ currentTheme CONSTANT)
  Q_PROPERTY(QObject* appInfo READ appInfo CONSTANT)
  Q_PROPERTY(int prevMenus MEMBER prevMenus_ NOTIFY counted)
  Q_PROPERTY(int nextMenus MEMBER nextMenus_ NOTIFY counted)
  Q_PROPERTY(int rackScrolls MEMBER rackScrolls_ NOTIFY counted)

 public:
  explicit FakeEditor(QObject* appInfo) : appInfo_(appInfo) {}
  QString currentTheme() const { return QStringLiteral("defaultTheme"); }
  QObject* appInfo() const { return appInfo_; }

  Q_INVOKABLE void setDragMouseCursor(bool componentDragging = true) {
    isComponentDragging_ = componentDragging;
    emit isComponentDraggingChanged();
  }
  Q_INVOKABLE void setStandardMouseCursor() {
    isComponentDragging_ = false;
    emit isComponentDraggingChanged();
  }
  Q_INVOKABLE void unhideMouseCursor() {}
  Q_INVOKABLE void startRackScrolling() {
    ++rackScrolls_;
    emit counted();
  }
  Q_INVOKABLE void showPrevPresetMenu() {
    ++prevMenus_;
    emit counted();
  }
  Q_INVOKABLE void showNextPresetMenu() {
    ++nextMenus_;
    emit counted();
  }
  Q_INVOKABLE void showComponentPresetSaveAsOverlay(QObject*) {}

 signals:
  void staticItemEnabledChanged();
  void isComponentDraggingChanged();
  void wheelForControlsEnabledChanged();
  void counted();

 private:
  QObject* appInfo_;
  bool staticItemEnabled_ = true;
  bool isComponentDragging_ = false;
  bool wheelForControlsEnabled_ = true;
  int prevMenus_ = 0;
  int nextMenus_ = 0;
  int rackScrolls_ = 0;
};

class FakeAppInfo : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isSoundDesignMode MEMBER isSoundDesignMode_ NOTIFY isSoundDesignModeChanged)

 signals:
  void isSoundDesignModeChanged();

 private:
  bool isSoundDesignMode_ = false;
};

// Counts the rack's requests that the connector answers without a visible
// trace in the model (menus, files, removals) and keeps their arguments.
class RackProbe : public QObject {
  Q_OBJECT
  Q_PROPERTY(int menus MEMBER menus_ NOTIFY changed)
  Q_PROPERTY(QObject* menuPanel MEMBER menuPanel_ NOTIFY changed)
  Q_PROPERTY(int removals MEMBER removals_ NOTIFY changed)
  Q_PROPERTY(QString droppedFiles MEMBER droppedFiles_ NOTIFY changed)
  Q_PROPERTY(int minimized MEMBER minimized_ NOTIFY changed)
  Q_PROPERTY(QString request MEMBER request_ NOTIFY changed)

 public:
  explicit RackProbe(QRack& rack) {
    connect(&rack, &QRack::showMenuRequested, this, [this](bool, QComponentUI* panel) {
      ++menus_;
      menuPanel_ = panel;
      emit changed();
    });
    connect(&rack, &QRack::removeSelectedComponentsRequested, this, [this] {
      ++removals_;
      emit changed();
    });
    connect(&rack, &QRack::processDroppedFilesRequested, this, [this](const QString& urls) {
      droppedFiles_ = urls;
      emit changed();
    });
    connect(&rack, &QContainer::minimizeRackRequested, this, [this] {
      ++minimized_;
      emit changed();
    });
    connect(&rack, &QRack::insertComponentRequested, this,
            [this](int id, QComponentUI* reference, QRack::InsertDirection direction, const QString& preset,
                   const QString& bank) {
              request_ = QStringLiteral("insert %1 %2 %3 %4 %5")
                             .arg(id)
                             .arg(reference ? reference->name() : QStringLiteral("null"))
                             .arg(int(direction))
                             .arg(preset, bank);
              emit changed();
            });
    connect(&rack, &QRack::moveComponentRequested, this,
            [this](QComponentUI* reference, QRack::InsertDirection direction) {
              request_ = QStringLiteral("move %1 %2")
                             .arg(reference ? reference->name() : QStringLiteral("null"))
                             .arg(int(direction));
              emit changed();
            });
    connect(&rack, &QRack::appendComponentPreset, this, [this](int id, const QString& preset, const QString& bank) {
      request_ = QStringLiteral("append %1 %2 %3").arg(id).arg(preset, bank);
      emit changed();
    });
  }
  Q_INVOKABLE void reset() {
    menus_ = removals_ = minimized_ = 0;
    menuPanel_ = nullptr;
    droppedFiles_.clear();
    request_.clear();
    emit changed();
  }

 signals:
  void changed();

 private:
  int menus_ = 0;
  QObject* menuPanel_ = nullptr;
  int removals_ = 0;
  QString droppedFiles_;
  int minimized_ = 0;
  QString request_;
};

// Puts the header's preset into a state: its name, whether it is a
// factory preset and whether it has changed since it was loaded.
class HeaderDriver : public QObject {
  Q_OBJECT

 public:
  explicit HeaderDriver(QRackHeader& header) : header_(header) {
    header_.setDocumentModifiedCallback([this] { return modified_; });
    header_.setHasCurrentPresetCallback([] { return true; });
  }
  Q_INVOKABLE void setPreset(const QString& name, bool factory, bool modified) {
    modified_ = modified;
    header_.updatePresetInfo({name, factory});
    header_.pollModified();
  }

 private:
  QRackHeader& header_;
  bool modified_ = false;
};

// The browser's component names: only "VE Dor" is known.
class FakeComponentModel : public QObject {
  Q_OBJECT

 public:
  Q_INVOKABLE int getComponentId(const QString& name) const { return name == QLatin1String("VE Dor") ? 38000 : -1; }
};

class FakeBrowserModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* componentModel READ componentModel CONSTANT)

 public:
  QObject* componentModel() { return &components_; }

 private:
  FakeComponentModel components_;
};

// Every panel document is the test panel of data/rack/panels.
class PanelDocuments : public QQmlAbstractUrlInterceptor {
 public:
  QUrl intercept(const QUrl& url, DataType type) override {
    if (type != QmlFile) return url;
    const QString path = url.path();
    if (url.scheme() == QLatin1String("qrc") && path.startsWith(QLatin1String("/Ampora/rack/components/")) &&
        path.endsWith(QLatin1String(".qml")))
      return QUrl::fromLocalFile(QStringLiteral(AMPORA_TEST_DATA_DIR "/rack/panels/TestPanel.qml"));
    return url;
  }
};

void registerModules() {
  ampora_test::registerEditorQmlTypes();
  vl::quick::support::setMouseCursorHidingEnabled(false);
}

// The engine's side of a panel edit: the undo buffer's last step, the
// VE Dor's "Vol" as the audio half holds it, and any panel's parameter as
// its audio half holds it, set as host automation sets it and polled as
// the editor's refresh tick polls it.
class EngineProbe : public QObject {
  Q_OBJECT

 public:
  using ComponentNamed = std::function<VL::ORA::COMP::Component*(const QString&)>;
  EngineProbe(std::function<VL::PM::UndoBuffer&()> undo, std::function<bool()> stepBack, std::function<double()> volume,
              ComponentNamed componentNamed)
      : undo_(std::move(undo)),
        stepBack_(std::move(stepBack)),
        volume_(std::move(volume)),
        componentNamed_(std::move(componentNamed)) {}

  Q_INVOKABLE void clearUndo() { undo_().clear(); }
  Q_INVOKABLE int undoCount() { return int(undo_().undoCount()); }
  Q_INVOKABLE QString undoName() { return QString::fromStdString(undo_().undoName()); }
  Q_INVOKABLE bool undo() { return stepBack_(); }
  Q_INVOKABLE double volume() { return volume_(); }

  // The value of the parameter `id` of the panel named `panel`; NaN when
  // there is none.
  Q_INVOKABLE double value(const QString& panel, const QString& id) {
    VL::ORA::COMP::ParameterBase* parameter = parameterOf(panel, id);
    return parameter != nullptr ? double(parameter->asFloat()) : std::nan("");
  }
  // Sets it on the audio half, as host automation does: nothing is pushed
  // to the panel until it polls.
  Q_INVOKABLE bool automate(const QString& panel, const QString& id, double value) {
    VL::ORA::COMP::ParameterBase* parameter = parameterOf(panel, id);
    if (parameter == nullptr) return false;
    parameter->setValue(float(value));
    return true;
  }
  Q_INVOKABLE void poll(const QString& panel) {
    VL::ORA::COMP::Component* component = componentNamed_(panel);
    if (auto* ui = component != nullptr ? dynamic_cast<QComponentUI*>(component->panel()) : nullptr)
      ui->updateFromEngine();
  }

 private:
  VL::ORA::COMP::ParameterBase* parameterOf(const QString& panel, const QString& id) {
    VL::ORA::COMP::Component* component = componentNamed_(panel);
    return component != nullptr && component->audio() != nullptr ? component->audio()->findParameter(id.toStdString())
                                                                 : nullptr;
  }

  std::function<VL::PM::UndoBuffer&()> undo_;
  std::function<bool()> stepBack_;
  std::function<double()> volume_;
  ComponentNamed componentNamed_;
};

class QuickTestSetup : public QObject {
  Q_OBJECT

 public:
  QuickTestSetup(QRack& rack, QRackHeader& header, RackProbe& probe, EngineProbe& engine)
      : rack_(rack), header_(header), probe_(probe), engine_(engine), driver_(header), editor_(&appInfo_) {}

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral(":/ColorSchemes"));
    engine->addImportPath(QStringLiteral(":/AmporaColorSchemes"));
    engine->addImportPath(QStringLiteral(":/imports"));
    engine->setUrlInterceptor(&documents_);
    QQmlContext* context = engine->rootContext();
    context->setContextProperty(QStringLiteral("editor"), &editor_);
    context->setContextProperty(QStringLiteral("qRack"), &rack_);
    context->setContextProperty(QStringLiteral("qRackHeader"), &header_);
    context->setContextProperty(QStringLiteral("rackProbe"), &probe_);
    context->setContextProperty(QStringLiteral("engineProbe"), &engine_);
    // The designed panel documents in the source tree, loaded past the
    // redirection by their file URLs.
    context->setContextProperty(
        QStringLiteral("panelDocumentsFolder"),
        QUrl::fromLocalFile(QStringLiteral(AMPORA_SOURCE_DIR "/ui/qml/Ampora/rack/components/")));
    context->setContextProperty(QStringLiteral("headerDriver"), &driver_);
    context->setContextProperty(QStringLiteral("scratchDir"), scratch_.path());
    context->setContextProperty(QStringLiteral("qBrowserModel"), &browser_);
    context->setContextProperty(QStringLiteral("viewScaleFactor"), 1.0);
    // Where the cases save the rack's picture, for a look at it
    // (AMPORA_RACK_SCREENSHOT); empty: nowhere.
    context->setContextProperty(QStringLiteral("screenshotPath"),
                                QString::fromLocal8Bit(qgetenv("AMPORA_RACK_SCREENSHOT")));
  }

 private:
  QRack& rack_;
  QRackHeader& header_;
  RackProbe& probe_;
  EngineProbe& engine_;
  HeaderDriver driver_;
  QTemporaryDir scratch_;
  FakeAppInfo appInfo_;
  FakeEditor editor_;
  FakeBrowserModel browser_;
  PanelDocuments documents_;
};

class RackViewTest : public ampora_test::M1RackTest {};

TEST_F(RackViewTest, PassesItsQuickTestsWithoutWarnings) {
  QRackConnector connector(rack());
  QRack model;
  QRackHeader header;
  vl::ampora::qt::connectRackObjects(connector, model, header);
  connector.onRackChanged();
  RackProbe probe(model);
  EngineProbe engine(
      [this]() -> VL::PM::UndoBuffer& { return undo(); }, [this] { return stepBack(); },
      [this] { return double(amp->audio()->findParameter("Vol")->asFloat()); },
      [this](const QString& name) -> VL::ORA::COMP::Component* {
        for (VL::ORA::COMP::Component* component : {static_cast<VL::ORA::COMP::Component*>(amp), cabinet})
          if (auto* ui = dynamic_cast<QComponentUI*>(component->panel()); ui && ui->name() == name) return component;
        return nullptr;
      });
  QuickTestSetup setup(model, header, probe, engine);

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  std::string name = "rack_view";
  std::string input = "-input";
  std::string tests = std::string(AMPORA_TEST_DATA_DIR) + "/rack";
  std::string output = "-o";
  std::string out = folder.filePath(QStringLiteral("report.txt")).toStdString() + ",txt";
  std::string console = "-o";
  std::string stdoutTarget = "-,txt";
  std::vector<char*> argv = {name.data(), input.data(),   tests.data(),       output.data(),
                             out.data(),  console.data(), stdoutTarget.data()};
  if (const char* only = std::getenv("AMPORA_QUICK_TEST_FUNCTIONS")) argv.push_back(const_cast<char*>(only));
  argv.push_back(nullptr);
  const int failures = quick_test_main_with_setup(int(argv.size()) - 1, argv.data(), name.c_str(), nullptr, &setup);
  EXPECT_EQ(failures, 0) << "see the Qt Quick Test report above";

  QFile file(folder.filePath(QStringLiteral("report.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Totals:"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("QWARN"))) << text.toStdString();
}

}  // namespace

#include "rack_view_test.moc"

int main(int argc, char** argv) {
  registerModules();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
