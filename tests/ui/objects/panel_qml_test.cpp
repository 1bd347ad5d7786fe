// A panel as a QML document sees it: the parameter objects reached through
// `parameters`, a drag written from QML as one undo step, host automation
// reaching a binding after one poll, and objects handed to QML staying the
// program's.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

#include "support/qt_test_main.h"
#include "tests/ui/objects/panel_fixture.h"

namespace {

using ampora_test::PanelTest;
using vl::ampora::qt::QComponentUI;
using vl::ampora::qt::QFloatParameterUI;

constexpr const char* kDocument = R"(
import QtQml 2.15
QtObject {
    property var knob: panel.parameters["Tb"]
    property real shown: knob.value
    property string text: knob.valueStr
    property var owner: knob.getQComponentUI()
    function drag(steps) {
        knob.touched = true
        for (var i = 0; i < steps.length; ++i)
            knob.value = knob.value + steps[i]
        knob.touched = false
    }
}
)";

TEST_F(PanelTest, QmlDragsAKnobInOneStepAndSeesAutomationAfterAPoll) {
  VL::ORA::COMP::AC30* amp = addVeDor();
  QComponentUI panel(amp);
  panel.addFloatParameter("Tb");
  panel.updateFromEngine();
  undo().clear();

  QQmlEngine engine;
  engine.rootContext()->setContextProperty("panel", &panel);
  QQmlComponent component(&engine);
  component.setData(kDocument, QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  EXPECT_FLOAT_EQ(root->property("shown").toFloat(), 0.5f);
  EXPECT_EQ(root->property("text").toString(), "5.00");
  EXPECT_EQ(root->property("owner").value<QObject*>(), &panel);

  const QVariant steps = QVariantList{0.01, 0.02, 0.02};
  QMetaObject::invokeMethod(root.get(), "drag", Q_ARG(QVariant, steps));
  EXPECT_NEAR(parameter(amp, "Tb").asFloat(), 0.55f, 1e-6f);
  EXPECT_EQ(undo().undoCount(), 1u);
  EXPECT_EQ(undo().undoName(), "Modify Treble");
  EXPECT_NEAR(root->property("shown").toFloat(), 0.55f, 1e-6f);

  parameter(amp, "Tb").setValue(0.8f, true);
  EXPECT_NEAR(root->property("shown").toFloat(), 0.55f, 1e-6f) << "nothing before the poll";
  panel.updateFromEngine();
  EXPECT_FLOAT_EQ(root->property("shown").toFloat(), 0.8f);
  EXPECT_EQ(root->property("text").toString(), "8.00");

  // The engine never takes the objects over.
  auto* knob = object<QFloatParameterUI>(panel, "Tb");
  EXPECT_EQ(QQmlEngine::objectOwnership(knob), QQmlEngine::CppOwnership);
  EXPECT_EQ(QQmlEngine::objectOwnership(&panel), QQmlEngine::CppOwnership);
  root.reset();
  engine.collectGarbage();
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
