#include "platform/volumes.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/stream.h"
#include "platform/system_info.h"

namespace fs = std::filesystem;
using namespace VL::GP;

namespace {

const fs::path kFixture = fs::path(AMPORA_TEST_DATA_DIR) / "volumes";

std::vector<std::pair<std::string, std::int32_t>> listed() {
  std::vector<std::pair<std::string, std::int32_t>> out;
  Volume v;
  for (unsigned i = 0; VolumeInfo::volumeAt(i, v); ++i) out.emplace_back(v.name, v.kind);
  return out;
}

struct RecordingListener : VolumeChangeListener {
  std::string label;
  std::vector<std::string>* log = nullptr;
  std::function<void()> onCall;
  void volumeChanged(bool removed, const Volume& volume) override {
    log->push_back(label + (removed ? " -" : " +") + volume.name + " " + std::to_string(volume.kind));
    if (onCall) onCall();
  }
};

class VolumesTest : public ::testing::Test {
 protected:
  void SetUp() override { setSystemRootFolder(kFixture); }
  void TearDown() override {
    shutdownVolumeInfo();
    setSystemRootFolder("/");
  }
};

// The bytes of a stored location, written with a stream.
std::vector<std::uint8_t> record(const std::function<void(Stream&)>& write) {
  MemoryStream stream(StorageMode::ReadWrite, 0, 64);
  write(stream);
  return stream.writtenBytes();
}

FileLocation readBack(const std::vector<std::uint8_t>& bytes, std::int64_t* endPosition = nullptr) {
  MemoryStream stream;
  stream.attach(StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  FileLocation location = readLegacyFileLocation(stream);
  if (endPosition) *endPosition = stream.tell();
  return location;
}

std::vector<std::uint8_t> structured(std::uint32_t version, std::uint8_t style, std::uint8_t kind,
                                     const std::vector<std::string>& strings) {
  return record([&](Stream& s) {
    s.writeUInt32(version);
    s.writeUInt8(style);
    s.writeUInt8(kind);
    for (const std::string& text : strings) s.writeString(text);
  });
}

std::vector<std::uint8_t> url(std::uint8_t kind, const std::string& text, bool terminated = true) {
  return record([&](Stream& s) {
    s.writeUInt32(3);
    s.writeUInt8(3);
    s.writeUInt8(kind);
    s.writeBytes(text.data(), text.size());
    if (terminated) s.writeUInt8(0);
  });
}

}  // namespace

TEST(MountInfo, ParsesFieldsAndEscapes) {
  const auto entries = DETAIL::parseMountInfo(
      "36 21 8:2 / /home\\040data rw,relatime shared:305 master:2 - ext4 /dev/sda2 rw\n"
      "short line\n"
      "37 21 x:0 / /bad rw - ext4 /dev/x rw\n"
      "38 21 0:61 /sub /mnt/with\\134backslash rw - nfs4 host:/e\\040x rw\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].major, 8u);
  EXPECT_EQ(entries[0].minor, 2u);
  EXPECT_EQ(entries[0].mountPoint, "/home data");
  EXPECT_EQ(entries[0].fsType, "ext4");
  EXPECT_EQ(entries[0].source, "/dev/sda2");
  EXPECT_EQ(entries[1].root, "/sub");
  EXPECT_EQ(entries[1].mountPoint, "/mnt/with\\backslash");
  EXPECT_EQ(entries[1].source, "host:/e x");
}

TEST_F(VolumesTest, ListsTheMountedVolumesWithTheirKinds) {
  ASSERT_TRUE(initVolumeInfo());
  const std::vector<std::pair<std::string, std::int32_t>> expected = {
      {"/", kVolumeFixed},
      {"/home data", kVolumeFixed},
      {"/media/floppy", kVolumeFloppy},
      {"/media/me/DISC", kVolumeOptical},
      {"/media/me/STICK", kVolumeRemovable},
      {"/mnt/nas", kVolumeNetwork},
  };
  // Left out: kernel file systems, the card reader without a card, the bind
  // mount of "/"'s device, the snap image and the portal.
  EXPECT_EQ(listed(), expected);
  EXPECT_EQ(VolumeInfo::volumeCount(), expected.size());
  Volume v;
  EXPECT_FALSE(VolumeInfo::volumeAt(static_cast<unsigned>(expected.size()), v));
}

TEST_F(VolumesTest, SpaceQueries) {
  // "/" below the fixture root is the fixture folder itself.
  const Volume root{"/", kVolumeFixed};
  EXPECT_GT(root.totalKiB(), 0u);
  EXPECT_GT(root.freeKiB(), 0u);
  for (const std::int32_t kind : {kVolumeOptical, kVolumeNetwork, kVolumeNoSpace}) {
    const Volume none{"/", kind};
    EXPECT_EQ(none.freeKiB(), 0u) << kind;
    EXPECT_EQ(none.totalKiB(), root.totalKiB()) << kind;
  }
  const Volume missing{"/media/me/STICK", kVolumeRemovable};  // no such folder in the fixture
  EXPECT_EQ(missing.freeKiB(), 0u);
  EXPECT_EQ(missing.totalKiB(), 0u);
  EXPECT_EQ(Volume{}.totalKiB(), 0u);
}

TEST_F(VolumesTest, ChangesUpdateTheListAndReachMatchingListeners) {
  std::vector<std::string> log;
  RecordingListener all, sticks, nas, byName;
  all.label = "all";
  sticks.label = "removable";
  nas.label = "network";
  byName.label = "stick-by-name";
  for (RecordingListener* l : {&all, &sticks, &nas, &byName}) l->log = &log;

  VolumeInfo::onVolumeChange(true, "/media/me/STICK");  // not initialised: ignored
  ASSERT_TRUE(initVolumeInfo());
  VolumeInfo::addListener("", 0, &all);
  VolumeInfo::addListener("", kVolumeRemovable | kVolumeFloppy, &sticks);
  VolumeInfo::addListener("", kVolumeNetwork, &nas);
  VolumeInfo::addListener("/media/me/STICK", 0, &byName);
  EXPECT_TRUE(log.empty());

  VolumeInfo::onVolumeChange(true, "/media/me/STICK");
  EXPECT_EQ(log, (std::vector<std::string>{"stick-by-name -/media/me/STICK 8", "removable -/media/me/STICK 8",
                                           "all -/media/me/STICK 8"}));
  EXPECT_EQ(VolumeInfo::volumeCount(), 5u);

  // An arrival rescans (the stick is still in the mount table).
  log.clear();
  VolumeInfo::onVolumeChange(false, "/media/me/STICK");
  EXPECT_EQ(VolumeInfo::volumeCount(), 6u);
  EXPECT_EQ(log.size(), 3u);

  // A volume that is not in the list is reported with kind 0.
  log.clear();
  VolumeInfo::onVolumeChange(true, "/media/me/GONE");
  EXPECT_EQ(log, (std::vector<std::string>{"all -/media/me/GONE 0"}));

  // A listener may remove itself (and others) while it is called.
  log.clear();
  byName.onCall = [&] {
    VolumeInfo::removeListener(&sticks);
    VolumeInfo::removeListener(&byName);
  };
  VolumeInfo::onVolumeChange(true, "/media/me/STICK");
  EXPECT_EQ(log, (std::vector<std::string>{"stick-by-name -/media/me/STICK 8", "all -/media/me/STICK 8"}));

  shutdownVolumeInfo();
  EXPECT_EQ(VolumeInfo::volumeCount(), 0u);
  EXPECT_FALSE(volumeInfoInitialised());
  log.clear();
  ASSERT_TRUE(initVolumeInfo());
  VolumeInfo::onVolumeChange(true, "/mnt/nas");
  EXPECT_TRUE(log.empty());  // the listeners were dropped
}

TEST(LegacyFileLocation, StructuredForms) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* path;
  };
  const Case cases[] = {
      {"Windows file", structured(2, 1, 1, {"C:", "\\Users\\me\\Music", "take", "wav"}), "/Users/me/Music/take.wav"},
      {"extension replaced", structured(2, 1, 1, {"D:", "\\Samples\\", "kick.aif", ".wav"}), "/Samples/kick.wav"},
      {"no extension", structured(0, 1, 1, {"C:", "Loops", "beat", ""}), "/Loops/beat"},
      {"version 1, POSIX read as Mac", structured(1, 3, 2, {"Macintosh HD", "Users/me/Audio"}), "/Users/me/Audio"},
      {"version 2, POSIX", structured(2, 3, 2, {"", "/home/me/Audio"}), "/home/me/Audio"},
      {"Mac folder", structured(0, 2, 2, {"Macintosh HD", "Projects:Song:Audio Files"}), "/Projects/Song/Audio Files"},
      {"Mac Roman text", structured(2, 2, 1, {"HD", "Caf\x8E", "Th\x8E", "aif"}), "/Caf\xC3\xA9/Th\xC3\xA9.aif"},
      {"Windows-1252 text", structured(2, 1, 1, {"C:", "\\Caf\xE9", "\x80uro", "wav"}),
       "/Caf\xC3\xA9/\xE2\x82\xACuro.wav"},
      {"volume only", structured(2, 1, 3, {"E:"}), "/"},
      {"nothing stored", structured(2, 1, 0, {}), ""},
      {"unknown kind", structured(2, 1, 7, {"C:", "x"}), ""},
      {"unknown style", structured(2, 9, 2, {"C:", "x"}), ""},
      {"string cut short", structured(2, 1, 2, {"C:"}), ""},
  };
  for (const Case& c : cases) {
    const FileLocation location = readBack(c.bytes);
    EXPECT_EQ(location.path, fs::path(c.path)) << c.what;
    EXPECT_EQ(location.tag, "") << c.what;
  }
}

TEST(LegacyFileLocation, BadLengthsFailCleanly) {
  // A string length far beyond the data: nothing is allocated, nothing read.
  const auto bytes = record([](Stream& s) {
    s.writeUInt32(2);
    s.writeUInt8(1);
    s.writeUInt8(2);
    s.writeUInt32(0xFFFFFFF0u);
    s.writeBytes("C:", 2);
  });
  EXPECT_EQ(readBack(bytes).path, fs::path());
  EXPECT_EQ(readBack({}).path, fs::path());
  EXPECT_EQ(readBack({2, 0, 0}).path, fs::path());
}

TEST(LegacyFileLocation, UrlForms) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* path;
    const char* tag;
  };
  const Case cases[] = {
      {"local file", url(1, "file:///home/me/a%20b.wav"), "/home/me/a b.wav", ""},
      {"with tag", url(1, "file:///home/me/take.wav<track 3>"), "/home/me/take.wav", "<track 3>"},
      {"localhost", url(1, "FILE://localhost/srv/x.wav"), "/srv/x.wav", ""},
      {"Windows drive", url(1, "file:///C:/Users/me/x.wav"), "/Users/me/x.wav", ""},
      {"< in a folder name", url(1, "file:///a<b/c.wav"), "/a<b/c.wav", ""},
      {"other machine", url(1, "file://server/share/x.wav"), "", ""},
      {"not a file URL", url(1, "http://example.com/x.wav<t>"), "", "<t>"},
      {"bad escape", url(1, "file:///x%2"), "", ""},
      {"escaped zero", url(1, "file:///x%00y"), "", ""},
      {"Windows-1252 escape", url(1, "file:///caf%E9.wav"), "/caf\xC3\xA9.wav", ""},
      {"UTF-8 escape", url(1, "file:///caf%C3%A9.wav"), "/caf\xC3\xA9.wav", ""},
      {"nothing stored", url(0, "file:///home/me/x.wav"), "", ""},
      {"unterminated", url(1, "file:///home/me/x.wav", false), "/home/me/x.wav", ""},
  };
  for (const Case& c : cases) {
    const FileLocation location = readBack(c.bytes);
    EXPECT_EQ(location.path, fs::path(c.path)) << c.what;
    EXPECT_EQ(location.tag, c.tag) << c.what;
  }
}

TEST(LegacyFileLocation, UrlBytesAreConsumedUpToTheZeroOrTheLimit) {
  std::int64_t end = 0;
  const auto empty = url(0, "file:///x");
  EXPECT_EQ(readBack(empty, &end).path, fs::path());
  EXPECT_EQ(end, static_cast<std::int64_t>(empty.size()));  // kind 0 still consumes the URL

  const std::string longUrl = "file:///" + std::string(5000, 'a');
  const auto bytes = url(1, longUrl);
  const FileLocation location = readBack(bytes, &end);
  EXPECT_EQ(end, 6 + 4095);  // header, then at most 4095 bytes
  EXPECT_EQ(location.path.string().size(), 4095u - 7u);
}
