#include "rack/component/cmajor_engine_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "rack/component/cmajor_host.h"

using VL::ORA::COMP::CmajorEngine;
using VL::ORA::COMP::CmajorEngineCache;
using VL::ORA::COMP::CmajorEngineFactory;
using VL::ORA::COMP::CmajorEntryPoints;
using VL::ORA::COMP::CmajorRef;

namespace {

// A library that counts the references of what it hands out.
class FakeEngine : public CmajorEngine {
 public:
  void addRef() noexcept override { ++references; }
  void release() noexcept override { --references; }
  std::atomic<int> references{1};
};

class FakeFactory : public CmajorEngineFactory {
 public:
  void addRef() noexcept override { ++references; }
  void release() noexcept override { --references; }
  CmajorEngine* createEngine(const char* options) noexcept override {
    this->options.push_back(options);
    engines.emplace_back(new FakeEngine);
    return engines.back().get();
  }
  std::atomic<int> references{0};
  std::vector<std::string> options;
  std::vector<std::unique_ptr<FakeEngine>> engines;
};

class FakeLibrary : public CmajorEntryPoints {
 public:
  CmajorEngineFactory* createEngineFactory(const char* engineType) noexcept override {
    types.push_back(engineType);
    if (std::string(engineType) == "none") return nullptr;
    factory.addRef();
    return &factory;
  }
  FakeFactory factory;
  std::vector<std::string> types;
};

class CmajorEngineCacheTest : public ::testing::Test {
 protected:
  void TearDown() override { VL::ORA::COMP::forgetCmajorEntryPoints(); }
  FakeLibrary library;
};

}  // namespace

TEST_F(CmajorEngineCacheTest, OneEnginePerTypeSharedByEveryPartOfIt) {
  VL::ORA::COMP::setCmajorEntryPoints(&library);
  CmajorEngineCache cache;
  CmajorRef<CmajorEngine> first = cache.engineFor(157000);
  ASSERT_TRUE(first);
  auto* engine = static_cast<FakeEngine*>(first.get());
  EXPECT_EQ(engine->references, 2) << "the cache's and the part's";
  CmajorRef<CmajorEngine> second = cache.engineFor(157000);
  EXPECT_EQ(second.get(), first.get());
  EXPECT_EQ(engine->references, 3) << "one more for each part";
  EXPECT_NE(cache.engineFor(158000).get(), first.get()) << "another type, another engine";
  EXPECT_EQ(library.types, (std::vector<std::string>{"", ""})) << "the default engine type";
  EXPECT_EQ(library.factory.options, (std::vector<std::string>{"", ""})) << "no options";
  EXPECT_EQ(library.factory.references, 0) << "the factory is released after use";
  second.reset();
  first.reset();
  EXPECT_EQ(engine->references, 1);

  // The library is about to go: every engine is released first, and a
  // later request answers null.
  VL::ORA::COMP::forgetCmajorEntryPoints();
  EXPECT_EQ(engine->references, 0);
  EXPECT_FALSE(cache.engineFor(157000));
  EXPECT_EQ(cache.entryCount(), 2u);
}

TEST_F(CmajorEngineCacheTest, AFailedCreationIsKeptAndNotTriedAgain) {
  CmajorEngineCache cache;
  EXPECT_FALSE(cache.engineFor(157000)) << "the library is not loaded";
  VL::ORA::COMP::setCmajorEntryPoints(&library);
  EXPECT_FALSE(cache.engineFor(157000)) << "still null after the library was loaded";
  EXPECT_TRUE(library.types.empty());
  EXPECT_TRUE(cache.engineFor(158000)) << "a type not asked for before gets its engine";

  EXPECT_FALSE(VL::ORA::COMP::createCmajorEngine("none", nullptr)) << "a type the library does not know";
  // Empty options give the same text as none.
  const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json settings = {{"maxBlockSize", 1024}, {"frequency", 44100.0}};
  EXPECT_EQ(VL::ORA::COMP::cmajorOptionsText(nullptr), "");
  EXPECT_EQ(VL::ORA::COMP::cmajorOptionsText(&empty), "");
  EXPECT_EQ(VL::ORA::COMP::cmajorOptionsText(&settings), settings.dump());
  EXPECT_TRUE(VL::ORA::COMP::createCmajorEngine("", &settings));
  EXPECT_EQ(library.factory.options.back(), settings.dump());
  for (auto& engine : library.factory.engines) EXPECT_GE(engine->references, 0);
}

TEST_F(CmajorEngineCacheTest, InstancesCreatingPartsAtOnceGetOneEngine) {
  VL::ORA::COMP::setCmajorEntryPoints(&library);
  CmajorEngineCache cache;
  std::vector<std::thread> threads;
  std::vector<CmajorEngine*> seen(8, nullptr);
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&cache, &seen, t] {
      for (int i = 0; i < 200; ++i) seen[t] = cache.engineFor(uint32_t(100000 + 1000 * (i % 5))).get();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(library.factory.engines.size(), 5u) << "one engine per type";
  for (auto& engine : library.factory.engines) EXPECT_EQ(engine->references, 1) << "only the cache's reference left";
}
