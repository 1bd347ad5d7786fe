// The control library's value holders (`VCTSBool`, `VCTSReal`): changes
// signal once, reals compare within the relative tolerance, and `update`
// keeps a binding placed on `value`.

#include "ui/libs/controlsuite/value_holders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QQmlProperty>
#include <QSignalSpy>

#include "qml_fixture.h"

namespace {

using velorine_control_suite::Bool;
using velorine_control_suite::Real;

TEST(Real, SignalsOnlyChangesOutsideTheRelativeTolerance) {
  struct Case {
    double from;
    double to;
    bool changes;
  };
  const Case cases[] = {
      {0.3, 0.1 + 0.2, false},
      {1e6, 1e6 + 1e-7, false},
      {1e6, 1e6 + 1e-5, true},
      {0, 1e-300, true},  // a comparison with 0 is exact
      {0, 0, false},
      {1, std::numeric_limits<double>::quiet_NaN(), false},
      {1, std::numeric_limits<double>::infinity(), true},
  };
  for (const Case& c : cases) {
    Real real;
    real.update(c.from);
    QSignalSpy changed(&real, &Real::valueChanged);
    real.update(c.to);
    EXPECT_EQ(changed.count(), c.changes ? 1 : 0) << c.from << " -> " << c.to;
    EXPECT_FALSE(std::isnan(real.value()));
  }
}

TEST(Bool, UpdateSignalsChangesAndToggleAlwaysChanges) {
  Bool value;
  QSignalSpy changed(&value, &Bool::valueChanged);
  value.update(false);
  EXPECT_EQ(changed.count(), 0);
  value.update(true);
  EXPECT_EQ(changed.count(), 1);
  value.toggle();
  value.toggle();
  EXPECT_TRUE(value.value());
  EXPECT_EQ(changed.count(), 3);
}

class ValueHoldersQmlTest : public ampora_test::QmlEngineFixture {};

TEST_F(ValueHoldersQmlTest, UpdateKeepsTheBindingOnValue) {
  auto root = create(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "Item {\n"
      "  property bool source: false\n"
      "  property alias held: holder.value\n"
      "  property int changes: 0\n"
      "  VCTSBool { id: holder; value: source; onValueChanged: changes++ }\n"
      "  VCTSReal { id: real; objectName: 'real'; value: source ? 2 : 1 }\n"
      "  function internalChange() { holder.update(true); real.update(5) }\n"
      "  function plainWrite() { holder.value = false }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  QMetaObject::invokeMethod(root.get(), "internalChange");
  EXPECT_TRUE(root->property("held").toBool());
  EXPECT_EQ(root->property("changes").toInt(), 1);
  auto* real = root->findChild<Real*>(QStringLiteral("real"));
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->value(), 5);

  // The bindings are still there: their inputs overwrite the values again.
  root->setProperty("source", true);
  root->setProperty("source", false);
  EXPECT_FALSE(root->property("held").toBool());
  EXPECT_EQ(real->value(), 1);
  EXPECT_EQ(root->property("changes").toInt(), 2);

  // A plain assignment from script removes the binding.
  QMetaObject::invokeMethod(root.get(), "plainWrite");
  root->setProperty("source", true);
  EXPECT_FALSE(root->property("held").toBool());
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
