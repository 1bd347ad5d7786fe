// The built plug-in module (ampora.so) loaded through our VST 2 test host,
// the way a host loads it: exported entry points, the descriptor, instances
// created and closed in any order, the host's locale, the Qt pump driven by
// the host's idle calls, audio.

#include "tools/vst-host/vst_host.h"

#include <dlfcn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "loaded_module_fixture.h"
#include "plugin_test_environment.h"

namespace {

using namespace vsthost;
using namespace VL::VST2;
using ampora_test::kModulePath;
using ampora_test::LoadedModuleTest;
using ampora_test::PluginTestEnvironment;

constexpr int32_t kUniqueId = 0x566C2441;  // 'Vl$A'

class ModuleTest : public LoadedModuleTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadedModuleTest::SetUp());
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
  }
  void TearDown() override { EXPECT_EQ(QCoreApplication::instance(), nullptr) << "a Qt application was left behind"; }

  std::unique_ptr<Instance> create(HostConfig config = HostConfig()) {
    std::string error;
    auto instance = Instance::create(module_, config, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
  }
};

TEST_F(ModuleTest, ExportsOnlyTheTwoEntryPoints) {
  FILE* pipe = ::popen(("nm -D --defined-only '" + kModulePath + "' 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t space = text.rfind(' ');
    if (space != std::string::npos) names.insert(text.substr(space + 1));
  }
  if (::pclose(pipe) != 0 && names.empty()) GTEST_SKIP() << "nm is not available";
  EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "VLCreatePlugInInstance"}));
}

TEST_F(ModuleTest, HostWithoutVst2GetsNothing) {
  HostConfig config;
  config.versionAnswer = 0;
  std::string error;
  EXPECT_EQ(Instance::create(module_, config, error), nullptr);
  EXPECT_EQ(QCoreApplication::instance(), nullptr) << "no Qt application for a host without VST 2";
}

TEST_F(ModuleTest, DescriptorOfTheProduct) {
  auto instance = create();
  ASSERT_NE(instance, nullptr);
  AEffect* effect = instance->effect();
  EXPECT_EQ(effect->uniqueID, kUniqueId);
  EXPECT_EQ(effect->numInputs, 4);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->numPrograms, 128);
  EXPECT_EQ(effect->numParams, 512);
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(QCoreApplication::applicationName(), "Ampora 6");
  instance->close();
}

TEST_F(ModuleTest, SecondEntryPointTakesTheIdAndTheChannelCounts) {
  using Factory = AEffect* (*)(HostCallback, int32_t, int32_t, int32_t);
  auto factory = reinterpret_cast<Factory>(module_->symbol("VLCreatePlugInInstance"));
  ASSERT_NE(factory, nullptr);
  std::string error;
  auto instance = Instance::createWith(
      module_, [factory](HostCallback host) { return factory(host, fourCharCode('T', 'e', 's', 't'), 2, 2); },
      HostConfig(), error);
  ASSERT_NE(instance, nullptr) << error;
  EXPECT_EQ(instance->effect()->uniqueID, fourCharCode('T', 'e', 's', 't'));
  EXPECT_EQ(instance->effect()->numInputs, 2);
  EXPECT_EQ(instance->effect()->numPrograms, 128);
  EXPECT_EQ(instance->effect()->numParams, 512);
  instance->close();
}

TEST_F(ModuleTest, InstancesClosedInEitherOrderKeepTheRuntimeUntilTheLast) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char* comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const std::string host = comma ? comma : std::setlocale(LC_NUMERIC, "C");

  for (bool firstClosedFirst : {true, false}) {
    auto a = create();
    ASSERT_NE(a, nullptr);
    QCoreApplication* qt = QCoreApplication::instance();
    ASSERT_NE(qt, nullptr);
    auto b = create();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(QCoreApplication::instance(), qt);
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), host);

    (firstClosedFirst ? a : b)->close();
    EXPECT_EQ(QCoreApplication::instance(), qt) << "closing one of two keeps Qt running";
    // The remaining instance still works.
    auto& other = firstClosedFirst ? b : a;
    other->open();
    std::vector<float> in(256, 0.1f);
    auto out = other->processPlanar({in, in});
    EXPECT_EQ(out.size(), 2u);

    other->close();
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the last close takes Qt down";
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), host);
  }
  std::setlocale(LC_NUMERIC, before.c_str());
}

TEST_F(ModuleTest, HostIdleCallsPumpQt) {
  auto instance = create();
  ASSERT_NE(instance, nullptr);
  instance->open();
  QCoreApplication* qt = QCoreApplication::instance();
  ASSERT_NE(qt, nullptr);
  const std::thread::id ui = std::this_thread::get_id();

  // A one-shot timer asked for from a worker thread fires once, on the
  // host's UI thread.
  std::atomic<int> fired{0};
  std::atomic<bool> onUiThread{false};
  std::thread worker([&] {
    QMetaObject::invokeMethod(
        qt,
        [&] {
          QTimer::singleShot(1, qt, [&] {
            onUiThread = std::this_thread::get_id() == ui;
            ++fired;
          });
        },
        Qt::QueuedConnection);
  });
  worker.join();
  EXPECT_EQ(fired, 0) << "nothing runs until the host's idle call";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (fired == 0 && std::chrono::steady_clock::now() < deadline) {
    instance->dispatch(effIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(onUiThread);
  for (int i = 0; i < 5; ++i) instance->dispatch(effEditIdle);
  EXPECT_EQ(fired, 1);

  // Deferred deletions happen on the next idle call.
  bool destroyed = false;
  auto* object = new QObject();
  QObject::connect(object, &QObject::destroyed, [&destroyed] { destroyed = true; });
  object->deleteLater();
  instance->dispatch(effEditIdle);
  EXPECT_TRUE(destroyed);
  instance->close();
}

TEST_F(ModuleTest, ProcessesAudio) {
  HostConfig config;
  config.sampleRate = 48000;
  config.blockSize = 256;
  auto instance = create(config);
  ASSERT_NE(instance, nullptr);
  instance->open();
  std::vector<float> tone(4800);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = 0.25f * float(std::sin(2.0 * 3.14159265358979 * 220.0 * double(i) / 48000.0));
  const auto out = instance->processPlanar({tone, tone});
  ASSERT_EQ(out.size(), 2u);
  for (const auto& channel : out) {
    ASSERT_EQ(channel.size(), tone.size());
    for (float v : channel) ASSERT_TRUE(std::isfinite(v));
  }
  EXPECT_EQ(instance->blocksProcessed(), 19u);
  instance->close();
}

// The command-line host in a process of its own: it loads the module, runs
// a tone through it, saves the state chunk, closes the instance and unloads
// the module again, as a host does at the end of a session.
TEST_F(ModuleTest, CommandLineHostRunsTheModuleAndUnloadsIt) {
  const std::string tool = std::string(AMPORA_BINARY_DIR) + "/tools/vst-host/vst-host";
  const std::filesystem::path dir = environment.root();
  const std::string tone = (dir / "tone.wav").string();
  const std::string processed = (dir / "processed.wav").string();
  const std::string chunk = (dir / "state.bin").string();
  ASSERT_EQ(std::system((tool + " --quiet --generate " + tone + " --seconds 0.2 --rate 48000").c_str()), 0);
  ASSERT_EQ(std::system((tool + " --quiet " + kModulePath + " --in " + tone + " --out " + processed +
                         " --block 128 --get-chunk " + chunk + " 2>/dev/null")
                            .c_str()),
            0);
  EXPECT_TRUE(std::filesystem::exists(processed));
  EXPECT_GT(std::filesystem::file_size(chunk), 0u);
}

// ---------------------------------------------------------------------------
// Loading and "unloading" the module (dlopen and dlclose) in a child process,
// the way a host ends a session, run under valgrind. The module stays in the
// process once loaded (it is linked "nodelete"), so its process-wide state
// outlives a dlclose and a later dlopen finds it again; at the process's end
// Qt is shut down only when a plug-in runtime is still held, and nothing
// touches freed or unmapped memory on the way.

// The scenarios a child runs. The parent names one in this variable; the
// child test does nothing without it.
constexpr const char* kUnloadScenarioVariable = "AMPORA_UNLOAD_SCENARIO";
// The child's line when every check of the test body passed, and its last
// line, written at the very end of the process.
constexpr const char* kUnloadChildDone = "unload child done";
constexpr const char* kQtDownAtExit = "qt at exit: none";
constexpr const char* kQtRunningAtExit = "qt at exit: running";

intptr_t rawHostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// One plug-in made through the entry point alone, without our test host's
// bookkeeping, so that the child decides when (and whether) it is closed.
struct RawPlugin {
  void* handle = nullptr;
  AEffect* effect = nullptr;

  bool load() {
    handle = ::dlopen(kModulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr;
  }
  bool create() {
    auto entry = reinterpret_cast<AEffect* (*)(HostCallback)>(::dlsym(handle, "VSTPluginMain"));
    if (!entry) return false;
    effect = entry(&rawHostCallback);
    if (!effect) return false;
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 64, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    process();
    return true;
  }
  void process() {
    std::vector<float> in(64, 0.1f), left(64), right(64);
    float* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    effect->processReplacing(effect, inputs, outputs, 64);
    effect->dispatcher(effect, effIdle, 0, 0, nullptr, 0.0f);
  }
  void close() {
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    effect = nullptr;
  }
  // The host lets go of the library; true when the module is still in the
  // process afterwards.
  bool dlcloseStaysLoaded() {
    ::dlclose(handle);
    handle = nullptr;
    void* still = ::dlopen(kModulePath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still) ::dlclose(still);
    return still != nullptr;
  }
};

// The host's application in the "host-qt" scenario; it lives until the
// process ends, as a host's own Qt application does.
QApplication* g_hostApplication = nullptr;

// Registered before the module is loaded, so it runs after everything the
// module does at the process's end.
void reportQtAtExit() {
  std::printf("%s\n", QCoreApplication::instance() ? kQtRunningAtExit : kQtDownAtExit);
  std::fflush(stdout);
}

// Runs in the child only.
TEST(ModuleUnloadChild, Run) {
  const char* scenario = std::getenv(kUnloadScenarioVariable);
  if (!scenario) GTEST_SKIP() << "runs in the child processes of ModuleUnload";
  const std::string name = scenario;
  // The folders come from the parent's environment: they must outlive the
  // child's last steps, which run after its test body.
  std::atexit(&reportQtAtExit);

  if (name == "closed" || name == "reload") {
    // The last instance closes before the library is let go: the runtime
    // goes with it, and the process's end finds nothing of Qt to take down.
    // A second load finds the module as the first left it.
    for (int round = 0; round < (name == "reload" ? 2 : 1); ++round) {
      RawPlugin plugin;
      ASSERT_TRUE(plugin.load()) << ::dlerror();
      ASSERT_TRUE(plugin.create());
      ASSERT_NE(QCoreApplication::instance(), nullptr);
      plugin.close();
      EXPECT_EQ(QCoreApplication::instance(), nullptr);
      EXPECT_TRUE(plugin.dlcloseStaysLoaded()) << "round " << round;
      EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
  } else if (name == "open") {
    // Let go of with an instance still open: the instance keeps working,
    // and the process's end shuts the held runtime down.
    RawPlugin plugin;
    ASSERT_TRUE(plugin.load()) << ::dlerror();
    ASSERT_TRUE(plugin.create());
    AEffect* effect = plugin.effect;
    EXPECT_TRUE(plugin.dlcloseStaysLoaded());
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    plugin.effect = effect;
    plugin.process();
  } else if (name == "host-qt") {
    // A host running Qt itself ends with an instance open: the runtime
    // adopted the host's application, and the process's end never deletes
    // or quits it.
    static int argc = 1;
    static char arg0[] = "host";
    static char* argv[] = {arg0, nullptr};
    g_hostApplication = new QApplication(argc, argv);
    RawPlugin plugin;
    ASSERT_TRUE(plugin.load()) << ::dlerror();
    ASSERT_TRUE(plugin.create());
    EXPECT_EQ(QCoreApplication::instance(), g_hostApplication);
    EXPECT_TRUE(plugin.dlcloseStaysLoaded());
    EXPECT_EQ(QCoreApplication::instance(), g_hostApplication);
  } else {
    FAIL() << "unknown scenario " << name;
  }
  if (!::testing::Test::HasFailure()) std::printf("%s\n", kUnloadChildDone);
}

std::string readWhole(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct UnloadScenario {
  const char* name;
  // What the child finds of Qt at its very end.
  const char* qtAtExit;
};

class ModuleUnload : public ::testing::TestWithParam<UnloadScenario> {};

TEST_P(ModuleUnload, ChildProcessUnderValgrindEndsCleanly) {
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "valgrind is not installed";
  // The child inherits the private folders and the off-screen platform.
  PluginTestEnvironment environment;
  const std::string output = (environment.root() / "child.txt").string();
  // Errors are what counts here: leaks of libraries that keep memory until
  // the process ends are not looked at.
  const std::string command = std::string(kUnloadScenarioVariable) + "=" + GetParam().name +
                              " valgrind --quiet --error-exitcode=97 --leak-check=no --num-callers=30 /proc/" +
                              std::to_string(::getpid()) + "/exe --gtest_filter=ModuleUnloadChild.Run > '" + output +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string text = readWhole(output);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_NE(text.find(kUnloadChildDone), std::string::npos) << text;
  EXPECT_NE(text.find(GetParam().qtAtExit), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ModuleUnload,
                         ::testing::Values(UnloadScenario{"closed", kQtDownAtExit},
                                           UnloadScenario{"reload", kQtDownAtExit},
                                           UnloadScenario{"open", kQtDownAtExit},
                                           UnloadScenario{"host-qt", kQtRunningAtExit}),
                         [](const ::testing::TestParamInfo<UnloadScenario>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
