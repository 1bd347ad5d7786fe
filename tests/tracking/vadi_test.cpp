// The in-process tracking client: how events are filled in and queued, the
// user's preference, the client's own start and end events, and that
// nothing leaves the process.

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tracking/vadi.h"

namespace {

using vl::vadi::Event;
using vl::vadi::PropertyValue;

// Every test starts from a stopped client without properties, queue or
// consent, and leaves it so.
class TrackingClientTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    vl::vadi::stop();
    vl::vadi::setTransferAllowed(false);
    vl::vadi::clearProperties();
    vl::vadi::setSwitches(true, true);
    vl::vadi::takeQueuedEvents();
  }
  static void startQuietly() {
    vl::vadi::setSwitches(false, false);
    ASSERT_TRUE(vl::vadi::start("Test", vl::vadi::Version{1, 2, 3, 0}, 0, 1));
  }
  static std::vector<std::string> names(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const Event& e : events) out.push_back(e.name());
    return out;
  }
};

// The sockets this process has open.
int openSockets() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      char target[256] = {};
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, size_t(n)).rfind("socket:", 0) == 0) ++count;
    }
    closedir(dir);
  }
  return count;
}

TEST_F(TrackingClientTest, FillsInWhatTheEventLacksFromValuesAndProviders) {
  vl::vadi::setProperty("Fixed", PropertyValue::fromText("fixed"));
  vl::vadi::registerPropertyCallback(
      "Context", vl::vadi::PropertyCallback([](void* context) {
        return PropertyValue::fromUInt(context != nullptr ? *static_cast<int*>(context) : 0);
      }));
  vl::vadi::registerPropertyCallback("Plain",
                                     vl::vadi::PlainPropertyCallback([] { return PropertyValue::fromReal(0.5); }));
  vl::vadi::registerPropertyCallback("Throws", vl::vadi::PropertyCallback([](void*) -> PropertyValue {
                                       throw std::runtime_error("provider failed");
                                     }));
  vl::vadi::registerPropertyCallback(
      "Own", vl::vadi::PropertyCallback([](void*) { return PropertyValue::fromText("provider"); }));
  vl::vadi::setTransferAllowed(true);
  startQuietly();

  int context = 7;
  Event event("Something", 0);
  event["Own"] = PropertyValue::fromText("sender");
  EXPECT_NO_THROW(vl::vadi::track(event, &context));

  const std::vector<Event> queued = vl::vadi::takeQueuedEvents();
  ASSERT_EQ(queued.size(), 1u);
  const Event& e = queued[0];
  EXPECT_EQ(e.name(), "Something");
  EXPECT_EQ(*e.find("Fixed"), PropertyValue::fromText("fixed"));
  EXPECT_EQ(*e.find("Context"), PropertyValue::fromUInt(7));
  EXPECT_EQ(*e.find("Plain"), PropertyValue::fromReal(0.5));
  // A failing provider leaves its property empty and the event goes on.
  ASSERT_NE(e.find("Throws"), nullptr);
  EXPECT_EQ(e.find("Throws")->kind(), PropertyValue::kNone);
  // What the sender set wins over the provider.
  EXPECT_EQ(*e.find("Own"), PropertyValue::fromText("sender"));
  EXPECT_EQ(*e.find("Was cached"), PropertyValue::fromUInt(0));
}

TEST_F(TrackingClientTest, QueuesOnlyWhileStartedAndAllowedByTheUser) {
  // Not started.
  vl::vadi::setTransferAllowed(true);
  vl::vadi::track(Event("Before start", 0), nullptr);
  EXPECT_EQ(vl::vadi::queuedEventCount(), 0u);

  // Started, but the user has not allowed it.
  vl::vadi::setTransferAllowed(false);
  startQuietly();
  vl::vadi::track(Event("Not allowed", 0), nullptr);
  EXPECT_EQ(vl::vadi::queuedEventCount(), 0u);

  vl::vadi::setTransferAllowed(true);
  vl::vadi::track(Event("Allowed", 0), nullptr);
  vl::vadi::track(Event("Allowed too", 0), nullptr);
  EXPECT_EQ(vl::vadi::queuedEventCount(), 2u);

  // Withdrawing the consent drops what was waiting.
  vl::vadi::setTransferAllowed(false);
  EXPECT_EQ(vl::vadi::queuedEventCount(), 0u);
  vl::vadi::track(Event("Withdrawn", 0), nullptr);
  EXPECT_EQ(vl::vadi::queuedEventCount(), 0u);
}

TEST_F(TrackingClientTest, TheQueueKeepsTheNewestEvents) {
  vl::vadi::setTransferAllowed(true);
  startQuietly();
  for (size_t i = 0; i < vl::vadi::kMaxQueuedEvents + 5; ++i) vl::vadi::track(Event(std::to_string(i), 0), nullptr);
  const std::vector<Event> queued = vl::vadi::takeQueuedEvents();
  ASSERT_EQ(queued.size(), vl::vadi::kMaxQueuedEvents);
  EXPECT_EQ(queued.front().name(), "5");
  EXPECT_EQ(queued.back().name(), std::to_string(vl::vadi::kMaxQueuedEvents + 4));
}

TEST_F(TrackingClientTest, TheSwitchesDecideOnTheClientsOwnStartAndEndEvents) {
  vl::vadi::setTransferAllowed(true);
  struct Case {
    bool startEvent;
    bool endEvent;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {true, true, {"Application start", "Application end"}},
      {true, false, {"Application start"}},
      {false, true, {"Application end"}},
      {false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.startEvent) + std::to_string(c.endEvent));
    vl::vadi::setSwitches(c.startEvent, c.endEvent);
    EXPECT_EQ(vl::vadi::startEventSwitch(), c.startEvent);
    EXPECT_EQ(vl::vadi::endEventSwitch(), c.endEvent);
    ASSERT_TRUE(vl::vadi::start("Test", vl::vadi::Version{1, 2, 3, 0}, 0, 1));
    vl::vadi::stop();
    const std::vector<Event> queued = vl::vadi::takeQueuedEvents();
    EXPECT_EQ(names(queued), c.expected);
    for (const Event& e : queued) EXPECT_EQ(e.kind(), 1);
  }
}

TEST_F(TrackingClientTest, StartKeepsItsArgumentsAndRefusesASecondStart) {
  EXPECT_EQ(vl::vadi::applicationName(), "Shared");
  vl::vadi::setUserDataFile("/nonexistent/UserData.json", 2);
  EXPECT_EQ(vl::vadi::userDataFile(), "/nonexistent/UserData.json");
  EXPECT_EQ(vl::vadi::userDataFileMode(), 2);
  ASSERT_TRUE(vl::vadi::start("Product", vl::vadi::Version{6, 3, 0, 0}, 0, 1));
  EXPECT_FALSE(vl::vadi::start("Other", vl::vadi::Version{1, 0, 0, 1}, 5, 0));
  EXPECT_TRUE(vl::vadi::isStarted());
  EXPECT_EQ(vl::vadi::applicationName(), "Product");
  const vl::vadi::Version v = vl::vadi::startVersion();
  EXPECT_EQ((std::vector<uint32_t>{v.major, v.minor, v.patch, v.flag}), (std::vector<uint32_t>{6, 3, 0, 0}));
  EXPECT_EQ(vl::vadi::startMode(), 0);
  EXPECT_EQ(vl::vadi::startFinalArgument(), 1);
  vl::vadi::stop();
  EXPECT_FALSE(vl::vadi::isStarted());
  EXPECT_EQ(vl::vadi::applicationName(), "Shared");
}

TEST_F(TrackingClientTest, NothingLeavesTheProcess) {
  const int socketsBefore = openSockets();
  vl::vadi::setTransferAllowed(true);
  vl::vadi::registerPropertyCallback(
      "Value", vl::vadi::PlainPropertyCallback([] { return PropertyValue::fromList({PropertyValue::fromInt(-1)}); }));
  ASSERT_TRUE(vl::vadi::start("Test", vl::vadi::Version{1, 0, 0, 0}, 0, 1));
  for (int i = 0; i < 10; ++i) vl::vadi::track(Event("Event", 0), nullptr);
  vl::vadi::stop();
  // The events wait in the process; no connection was opened for them.
  EXPECT_EQ(vl::vadi::queuedEventCount(), 12u);
  EXPECT_EQ(openSockets(), socketsBefore);
}

TEST(TrackingPropertyValue, KindsFollowTheirNumbers) {
  EXPECT_EQ(PropertyValue().kind(), 0);
  EXPECT_EQ(PropertyValue::fromInt(-3).kind(), 1);
  EXPECT_EQ(PropertyValue::fromUInt(3).kind(), 2);
  EXPECT_EQ(PropertyValue::fromReal(0.5).kind(), 3);
  EXPECT_EQ(PropertyValue::fromText("x").kind(), 4);
  EXPECT_EQ(PropertyValue::fromList({}).kind(), 5);
  EXPECT_EQ(PropertyValue::fromMap({{"a", {"b"}}}).kind(), 6);
  // A value of another kind reads as empty, never converted.
  EXPECT_EQ(PropertyValue::fromInt(-3).toUInt(), 0u);
  EXPECT_EQ(PropertyValue::fromUInt(UINT64_MAX).toUInt(), UINT64_MAX);
}

}  // namespace
