#include "platform/system_functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace VL::GP;

namespace {

std::string currentThreadName() {
  char name[64] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

}  // namespace

TEST(SystemFunctions, ThreadDescriptionNamesThreadCutTo15Bytes) {
  const SetThreadDescriptionFunction setDescription = setThreadDescriptionFunction();
  ASSERT_NE(setDescription, nullptr);
  EXPECT_TRUE(kernel32Functions().keepLoaded);

  struct Case {
    std::u16string name;
    std::string expected;
  };
  const Case cases[] = {
      {u"VADI_Worker", "VADI_Worker"},
      {u"Audio Background Worker", "Audio Backgroun"},
      {u"\u00C4\u00C4\u00C4\u00C4\u00C4\u00C4\u00C4\u00C4",
       "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"},  // 14 bytes: no half character
      {u"", ""},
  };
  std::thread worker([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.expected);
      EXPECT_EQ(setDescription(currentThreadPseudoHandle(), c.name.c_str()), 0);
      EXPECT_EQ(currentThreadName(), c.expected);
    }
    EXPECT_EQ(setDescription(currentThreadPseudoHandle(), nullptr), 0);  // never fails
  });
  worker.join();

  // Naming another thread by its handle, and reading the name back.
  std::promise<void> done;
  std::thread other([finished = done.get_future()]() mutable { finished.wait(); });
  const ThreadHandle handle = threadHandleOf(other.native_handle());
  EXPECT_EQ(setDescription(handle, u"Media Lib Worker"), 0);
  char16_t* description = nullptr;
  ASSERT_EQ(kernel32Functions().GetThreadDescription(handle, &description), 0);
  EXPECT_EQ(std::u16string(description), u"Media Lib Worke");
  releaseThreadDescription(description);
  done.set_value();
  other.join();
}

TEST(SystemFunctions, NoDpiFunctionsOnThisPlatform) {
  EXPECT_EQ(getThreadDpiAwarenessContextFunction(), nullptr);
  EXPECT_EQ(setThreadDpiAwarenessContextFunction(), nullptr);
  const User32Functions& user32 = user32Functions();
  EXPECT_EQ(user32.module, nullptr);
  EXPECT_EQ(user32.GetDpiForWindow, nullptr);
  EXPECT_EQ(user32.GetWindowDpiAwarenessContext, nullptr);
  EXPECT_EQ(&user32, &user32Functions());  // one record for the process
}

TEST(SystemFunctions, GuardedPoolGivesBlocksBackFromManyThreads) {
  releasePooledBlock(nullptr);  // harmless
  EXPECT_EQ(&guardedBlockPool(), &guardedBlockPool());
  const std::size_t firstBytes = [] {
    void* p = takePooledBlock();
    releasePooledBlock(p);
    return guardedBlockPool().bytesInUse();
  }();

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      std::vector<void*> blocks;
      for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 100; ++i) {
          void* p = takePooledBlock();
          std::memset(p, t, DA::RegularAllocator::kDefaultElementSize);
          blocks.push_back(p);
        }
        for (void* p : blocks) {
          const auto* bytes = static_cast<const unsigned char*>(p);
          for (std::size_t i = 0; i < DA::RegularAllocator::kDefaultElementSize; ++i) ASSERT_EQ(bytes[i], t);
          releasePooledBlock(p);
        }
        blocks.clear();
      }
    });
  }
  for (auto& th : threads) th.join();
  // Every later chunk went back to the heap; the first one stays.
  EXPECT_EQ(guardedBlockPool().bytesInUse(), firstBytes);
  EXPECT_EQ(guardedBlockPool().firstChunk(), guardedBlockPool().lastChunk());
}
