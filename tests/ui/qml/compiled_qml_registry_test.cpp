// The registries of compiled QML units: the application's registry answers
// its documents under every spelling of their "qrc" URLs and nothing else;
// the initialisers leave one registry and one engine hook per tree however
// often they run; and the QML engine really loads the units the hooks give
// (a test tree whose units were built from other texts than the stored
// ones), refusing a unit whose header does not match the running Qt.

#include "ui/qml/compiled_qml_registry.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QtQml/qqmlprivate.h>

#include "support/qt_test_main.h"
#include "ui/libs/controlsuite/control_suite_qml.h"
#include "ui/libs/utilities/utilities_qml.h"
#include "ui/qml/ampora_qml_resources.h"

// The test tree of tests/CMakeLists.txt (data/tree, units from
// data/unit_texts).
namespace ampora_test::qml_tree {
vl::ampora::qml::CompiledQmlRegistry* compiledQmlRegistry();
const vl::ampora::qml::CachedQmlUnit* lookupCachedQmlUnit(const QUrl& url);
}  // namespace ampora_test::qml_tree

// Every unit-cache hook installed with the QML engine, counted on its way
// to Qt: this program's definition of the registration function takes the
// place of Qt's for the code linked into it (the registries included) and
// hands each call on to Qt's. Counting starts before main, since the
// registries install their hooks from static initialisers.
namespace {

constexpr int kMaxHooks = 16;
QQmlPrivate::QmlUnitCacheLookupFunction g_hooks[kMaxHooks] = {};
int g_hookCounts[kMaxHooks] = {};

void countHook(QQmlPrivate::QmlUnitCacheLookupFunction hook) {
  for (int i = 0; i < kMaxHooks; ++i) {
    if (g_hooks[i] == hook || !g_hooks[i]) {
      g_hooks[i] = hook;
      ++g_hookCounts[i];
      return;
    }
  }
}

int hookRegistrations(QQmlPrivate::QmlUnitCacheLookupFunction hook) {
  for (int i = 0; i < kMaxHooks; ++i)
    if (g_hooks[i] == hook) return g_hookCounts[i];
  return 0;
}

}  // namespace

// Outside any namespace: Q_INIT_RESOURCE declares a global function.
static void registerTestTree() { Q_INIT_RESOURCE(qml_test_tree); }

namespace QQmlPrivate {

int qmlregister(RegistrationType type, void* data) {
  using Register = int (*)(RegistrationType, void*);
  static const auto qtRegister =
      reinterpret_cast<Register>(dlsym(RTLD_NEXT, "_ZN11QQmlPrivate11qmlregisterENS_16RegistrationTypeEPv"));
  if (type == QmlUnitCacheHookRegistration)
    countHook(static_cast<RegisterQmlUnitCacheHook*>(data)->lookupCachedQmlUnit);
  return qtRegister(type, data);
}

}  // namespace QQmlPrivate

namespace {

namespace fs = std::filesystem;
using vl::ampora::qml::CachedQmlUnit;
using vl::ampora::qml::CompiledQmlEntry;
using vl::ampora::qml::CompiledQmlRegistry;

const CachedQmlUnit* mainUnit() {
  return vl::ampora::qml::compiledQmlRegistry()->find(QStringLiteral("/Ampora/main.qml"));
}

// The ".qml" documents below the source folder `root`, as resource paths.
std::vector<std::string> documentsBelow(const fs::path& root, const std::string& folder) {
  std::vector<std::string> paths;
  if (!fs::exists(root / folder)) return paths;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder))
    if (entry.is_regular_file() && entry.path().extension() == ".qml")
      paths.push_back("/" + entry.path().lexically_relative(root).generic_string());
  return paths;
}

struct LookupCase {
  const char* url;
  bool answered;
};

TEST(CompiledQmlRegistry, AnswersTheDocumentUnderEverySpellingOfItsQrcUrlAndNothingElse) {
  ASSERT_NE(mainUnit(), nullptr);
  const LookupCase cases[] = {
      {"qrc:///Ampora/main.qml", true},
      {"qrc:/Ampora/main.qml", true},
      {"qrc:Ampora/main.qml", true},
      {"qrc:///Ampora/rack/../main.qml", true},
      {"qrc:///Ampora//main.qml", true},
      {"qrc:///Ampora/main.qml/", true},
      {"qrc:///./Ampora/./main.qml", true},
      {"qrc:///Ampora/%6Dain.qml", true},   // decoded before cleaning
      {"qrc:///../Ampora/main.qml", true},  // nothing above the top
      {"file:///Ampora/main.qml", false},
      {"http://example.org/Ampora/main.qml", false},
      {"qrc:///ampora/main.qml", false},
      {"qrc:///Ampora/Main.qml", false},
      {"qrc:///AmporaColorSchemes/qmldir", false},
      {"qrc:///Ampora/qmldir", false},
      {"qrc:///Ampora/resources/power.obj", false},
      {"qrc:///Ampora/rack/main.qml", false},
      {"qrc:", false},
      {"qrc:///", false},
      {"qrc:///..", false},
      {"", false},
      {"qrc:/imports/com/velorine/VelorineControlSuite/VCTSToolTipPopup.qml", false},
  };
  for (const LookupCase& c : cases) {
    const QUrl url(QString::fromUtf8(c.url));
    EXPECT_EQ(vl::ampora::qml::lookupCachedQmlUnit(url), c.answered ? mainUnit() : nullptr) << c.url;
  }
}

TEST(CompiledQmlRegistry, ResourceKeysAreCleanedPathsWithOneLeadingSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"qrc:///a/b/../c/./d//e/", "/a/c/d/e"},
      {"qrc:a", "/a"},
      {"qrc:/a/../..", ""},
      {"qrc:///a%20b.qml", "/a b.qml"},
      {"QRC:///a", "/a"},  // URL schemes are case-insensitive and stored in lower case
      {"file:///a", ""},
  };
  for (const auto& [url, key] : cases)
    EXPECT_EQ(CompiledQmlRegistry::resourceKey(QUrl(QString::fromUtf8(url))), QString::fromUtf8(key)) << url;
}

TEST(CompiledQmlRegistry, HoldsExactlyTheApplicationTreesDocuments) {
  const fs::path root = fs::path(AMPORA_SOURCE_DIR) / "ui" / "qml";
  std::vector<std::string> documents = documentsBelow(root, "Ampora");
  const std::vector<std::string> schemes = documentsBelow(root, "AmporaColorSchemes");
  documents.insert(documents.end(), schemes.begin(), schemes.end());
  CompiledQmlRegistry* registry = vl::ampora::qml::compiledQmlRegistry();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->size(), documents.size());
  for (const std::string& path : documents) {
    EXPECT_NE(registry->find(QString::fromStdString(path)), nullptr) << path;
    EXPECT_TRUE(QFile::exists(QStringLiteral(":") + QString::fromStdString(path))) << path << " is not a resource";
  }
}

TEST(CompiledQmlRegistry, RepeatedInitialisersLeaveOneRegistryAndOneHookPerTree) {
  CompiledQmlRegistry* registry = vl::ampora::qml::compiledQmlRegistry();
  const std::size_t size = registry->size();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(vl::ampora::qml::initAmporaQmlResources(), 1);
    EXPECT_EQ(vl::ampora::qml::initAmporaColorSchemesQmlResources(), 1);
  }
  EXPECT_EQ(vl::ampora::qml::compiledQmlRegistry(), registry);
  EXPECT_EQ(registry->size(), size);
  EXPECT_EQ(registry->hook(), &vl::ampora::qml::lookupCachedQmlUnit);
  EXPECT_EQ(hookRegistrations(&vl::ampora::qml::lookupCachedQmlUnit), 1);

  EXPECT_TRUE(QFile::exists(QStringLiteral(":/Ampora/main.qml")));

  // The libraries' trees and the test tree: one hook each as well.
  for (int i = 0; i < 3; ++i) {
    utilities::initUtilitiesQmlResources();
    velorine_control_suite::initVelorineControlSuiteQmlResources();
    ampora_test::qml_tree::compiledQmlRegistry();
  }
  EXPECT_EQ(hookRegistrations(&utilities::lookupCachedQmlUnit), 1);
  EXPECT_EQ(hookRegistrations(&velorine_control_suite::lookupCachedQmlUnit), 1);
  EXPECT_EQ(hookRegistrations(&ampora_test::qml_tree::lookupCachedQmlUnit), 1);
}

// The units are served from copies that outlive the module's static data:
// made once, identical to the built unit, and the same for every thread.
TEST(CompiledQmlRegistry, ServesOneLastingCopyOfEachUnit) {
  CompiledQmlRegistry* registry = vl::ampora::qml::compiledQmlRegistry();
  const QString key = QStringLiteral("/Ampora/main.qml");
  const CachedQmlUnit* built = registry->builtUnit(key);
  ASSERT_NE(built, nullptr);
  EXPECT_NE(mainUnit(), built);
  EXPECT_NE(mainUnit()->qmlData, built->qmlData);
  EXPECT_EQ(mainUnit(), registry->find(key));
  quint32 size = 0;
  std::memcpy(&size, reinterpret_cast<const char*>(built->qmlData) + 24, sizeof size);
  EXPECT_EQ(std::memcmp(mainUnit()->qmlData, built->qmlData, size), 0);
  EXPECT_EQ(reinterpret_cast<quintptr>(mainUnit()->qmlData) % 16, 0u);

  // First lookups racing on a fresh registry agree on one copy.
  const CompiledQmlEntry entry{"/Ampora/main.qml", built};
  CompiledQmlRegistry fresh(&entry, 1, nullptr);
  std::vector<const CachedQmlUnit*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = fresh.find(QUrl(QStringLiteral("qrc:/Ampora/main.qml"))); });
  for (std::thread& t : threads) t.join();
  for (const CachedQmlUnit* unit : seen) EXPECT_EQ(unit, seen.front());
  EXPECT_NE(seen.front(), nullptr);
}

// URLs of any shape (the main document's URL with random pieces inserted):
// the lookup answers exactly when the cleaned path is the document's key.
TEST(CompiledQmlRegistry, UrlsOfAnyShapeAnswerOnlyTheirCleanedKey) {
  const char* const pieces[] = {"qrc:",    "/",  "//", "./", "../",      "x/../", "Ampora", "main.qml", "%2F",   "%00",
                                "%2E%2E/", "\\", "?x", "#y", "\xc3\xa9", " ",     ":",      "@",        "file:", "%"};
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> insertions(0, 3);
  std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1);
  int answered = 0;
  for (int i = 0; i < 5000; ++i) {
    QString text = QStringLiteral("qrc:///Ampora/main.qml");
    for (int n = insertions(random); n > 0; --n) {
      std::uniform_int_distribution<int> at(0, text.size());
      text.insert(at(random), QString::fromUtf8(pieces[piece(random)]));
    }
    const QUrl url(text);
    const bool isMain = CompiledQmlRegistry::resourceKey(url) == QStringLiteral("/Ampora/main.qml");
    EXPECT_EQ(vl::ampora::qml::lookupCachedQmlUnit(url), isMain ? mainUnit() : nullptr) << text.toStdString();
    answered += isMain ? 1 : 0;
  }
  EXPECT_GT(answered, 500);
  EXPECT_LT(answered, 5000);
}

// --- the engine uses the hooks --------------------------------------------------

QString originOf(const char* url) {
  QQmlEngine engine;
  QQmlComponent component(&engine, QUrl(QString::fromUtf8(url)));
  std::unique_ptr<QObject> object(component.create());
  if (!object) return QStringLiteral("error: ") + component.errorString();
  return object->property("origin").toString();
}

class QmlTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTree();
    ASSERT_NE(ampora_test::qml_tree::compiledQmlRegistry(), nullptr);
  }
};

TEST_F(QmlTreeTest, EngineLoadsTheCompiledUnitInsteadOfTheStoredText) {
  QFile stored(QStringLiteral(":/QmlTree/Compiled.qml"));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_TRUE(stored.readAll().contains("\"text\""));
  EXPECT_EQ(originOf("qrc:/QmlTree/Compiled.qml"), QStringLiteral("compiled"));
  EXPECT_EQ(originOf("qrc:///QmlTree/./Compiled.qml"), QStringLiteral("compiled"));
  EXPECT_EQ(ampora_test::qml_tree::compiledQmlRegistry()->size(), 1u) << "qmldir is not a document";
  EXPECT_EQ(originOf("qrc:/QmlPlain/Stored.qml"), QStringLiteral("text"));
}

// A registry of its own for "/QmlPlain/Stored.qml" whose one unit is a copy
// of the test tree's compiled unit, optionally with another Qt version in
// its header (the compiled-unit header: magic, format version, Qt version,
// source time stamp, unit size, ...).
class CopiedUnit {
 public:
  CopiedUnit(const CachedQmlUnit* original, quint32 qtVersion) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(original->qmlData);
    quint32 size = 0;
    std::memcpy(&size, bytes + kUnitSizeOffset, sizeof size);
    storage_.resize(size / sizeof(std::max_align_t) + 1);
    auto* copy = reinterpret_cast<unsigned char*>(storage_.data());
    std::memcpy(copy, bytes, size);
    std::memcpy(copy + kQtVersionOffset, &qtVersion, sizeof qtVersion);
    record_.qmlData = reinterpret_cast<const QV4::CompiledData::Unit*>(copy);
    entry_ = {"/QmlPlain/Stored.qml", &record_};
    s_current = this;
    registry_ = std::make_unique<CompiledQmlRegistry>(&entry_, 1, &lookup);
  }
  ~CopiedUnit() {
    registry_.reset();
    s_current = nullptr;
  }

  static quint32 qtVersionOf(const CachedQmlUnit* unit) {
    quint32 version = 0;
    std::memcpy(&version, reinterpret_cast<const unsigned char*>(unit->qmlData) + kQtVersionOffset, sizeof version);
    return version;
  }

 private:
  static constexpr std::size_t kQtVersionOffset = 12;
  static constexpr std::size_t kUnitSizeOffset = 24;

  static const CachedQmlUnit* lookup(const QUrl& url) { return s_current ? s_current->registry_->find(url) : nullptr; }

  static inline CopiedUnit* s_current = nullptr;
  std::vector<std::max_align_t> storage_;
  CachedQmlUnit record_{};
  CompiledQmlEntry entry_{};
  std::unique_ptr<CompiledQmlRegistry> registry_;
};

TEST_F(QmlTreeTest, EngineRefusesAUnitOfAnotherQtAndLoadsTheStoredText) {
  const CachedQmlUnit* original =
      ampora_test::qml_tree::compiledQmlRegistry()->find(QStringLiteral("/QmlTree/Compiled.qml"));
  ASSERT_NE(original, nullptr);
  ASSERT_EQ(CopiedUnit::qtVersionOf(original), quint32(QT_VERSION)) << "units are built for the running Qt";
  {
    CopiedUnit sameQt(original, QT_VERSION);
    EXPECT_EQ(originOf("qrc:/QmlPlain/Stored.qml"), QStringLiteral("compiled"));
  }
  {
    CopiedUnit otherQt(original, 0x050f0a);  // 5.15.10
    EXPECT_EQ(originOf("qrc:/QmlPlain/Stored.qml"), QStringLiteral("text"));
  }
  // Once the registry is gone its hook is too.
  EXPECT_EQ(originOf("qrc:/QmlPlain/Stored.qml"), QStringLiteral("text"));
}

// A document of the application's tree is created from its registry's unit
// (the main window needs the product's modules, which the editor
// registers; this one needs only Qt Quick).
TEST_F(QmlTreeTest, ApplicationDocumentLoadsThroughItsRegistry) {
  ASSERT_NE(vl::ampora::qml::compiledQmlRegistry()->find(QStringLiteral("/Ampora/ModulationDropTarget.qml")), nullptr);
  QQmlEngine engine;
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:///Ampora/ModulationDropTarget.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_NE(root, nullptr) << component.errorString().toStdString();
  EXPECT_TRUE(root->property("validDropTarget").isValid());
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::OffscreenUnlessSet,
                                 ampora_test::QuickRendering::Software);
}
