// The libraries' QML documents under Qt Quick Test: every tst_*.qml of
// data/quick runs offscreen with the software scene graph, in an engine that
// imports the product's modules from the resources (see
// quick_test_runner.h).

#include <gtest/gtest.h>

#include <string>

#include "qml_fixture.h"
#include "quick_test_runner.h"

namespace {

TEST(QuickDocuments, PassTheirQuickTests) {
  const int failures =
      ampora_test::runQuickTestDocuments("quick_documents", std::string(AMPORA_TEST_DATA_DIR) + "/quick");
  EXPECT_EQ(failures, 0) << "see the Qt Quick Test report above";
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
