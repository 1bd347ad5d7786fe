#include "platform/file_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace VL::GP;

// Each test starts with the well-known types registered and ends with an
// empty registry.
class FileTypes : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(initFileTypeRegistry()); }
  void TearDown() override { shutdownFileTypeRegistry(); }
};

TEST_F(FileTypes, WellKnownTypesInOrderWithExtensionsAndCodes) {
  struct Expected {
    const char* name;
    const char* plural;
    std::vector<std::string> extensions;
    std::vector<std::uint32_t> codes;
  };
  const std::vector<Expected> table = {
      {"Unknown", "All Files", {"*"}, {0x3F3F3F3F}},
      {"Directory", "Directories", {"*"}, {0x3F3F3F3F}},
      {"Volume", "Volumes", {"*"}, {0x3F3F3F3F}},
      {"WAV File", "WAV Files", {"wav"}, {0x57415645, 0x57415620, 0x2E574156}},
      {"AIFF File", "AIFF Files", {"aif", "aiff"}, {0x41494646}},
      {"SD2 File", "SD2 Files", {"sd2"}, {0x53643266}},
      {"MIDI File", "MIDI Files", {"mid"}, {0x4D696469}},
      {"Executable File", "Executable Files", {"exe", "com"}, {0x4150504C}},
      {"Dynamic Link Library", "Dynamic Link Libraries", {"dll"}, {0x424E444C, 0x61506373}},
      {"GIF File", "GIF Files", {"gif"}, {0x47494620}},
      {"Bitmap File", "Bitmap Files", {"bmp"}, {0x424D5066}},
      {"Picture File", "Picture Files", {"pic"}, {0x50494354}},
      {"JPEG File", "JPEG Files", {"jpeg", "jpg", "jpe", "jfif", "jif"}, {0x4A504547}},
      {"PNG File", "PNG Files", {"png"}, {0x504E4766}},
      {"True Type Font", "True Type Fonts", {"ttf"}, {0x7466696C}},
      {"XML File", "XML Files", {"xml"}, {0x3F3F3F3F}},
  };
  ASSERT_EQ(fileTypeCount(), 16u);
  for (int i = 0; i < 16; ++i) {
    const FileType* t = registeredFileType(i);
    ASSERT_NE(t, nullptr) << i;
    EXPECT_EQ(t->name(), table[i].name);
    EXPECT_EQ(t->pluralName(), table[i].plural);
    EXPECT_EQ(t->extensions(), table[i].extensions) << t->name();
    EXPECT_EQ(t->typeCodes(), table[i].codes) << t->name();
    // Each type has its own group of the same names holding just that type.
    const FileFilterGroup* own = FileType::filterGroup(t);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->name(), t->name());
    EXPECT_EQ(own->pluralName(), t->pluralName());
    EXPECT_EQ(own->members(), std::vector<FileType*>{const_cast<FileType*>(t)});
  }
  EXPECT_STREQ(FileType::primaryExtension(registeredFileType(kFileTypeJpeg)), "jpeg");
}

TEST_F(FileTypes, WellKnownGroups) {
  ASSERT_EQ(fileFilterGroupCount(), 16u + 4u);
  EXPECT_EQ(registeredFileGroup(kFileGroupAllFiles), FileType::filterGroup(registeredFileType(kFileTypeUnknown)));

  const FileFilterGroup* audio = registeredFileGroup(kFileGroupAudioFiles);
  EXPECT_EQ(audio->name(), "Audio File");
  EXPECT_EQ(audio->pluralName(), "Audio Files");
  EXPECT_EQ(audio->members(),
            (std::vector<FileType*>{registeredFileType(kFileTypeWav), registeredFileType(kFileTypeAiff)}));

  EXPECT_EQ(registeredFileGroup(kFileGroupSampleFiles)->pluralName(), "Sample Files");
  EXPECT_TRUE(registeredFileGroup(kFileGroupSampleFiles)->members().empty());
  // A group of its own, separate from the bitmap type's own group.
  EXPECT_EQ(registeredFileGroup(kFileGroupBitmapFiles)->pluralName(), "Bitmap Files");
  EXPECT_TRUE(registeredFileGroup(kFileGroupBitmapFiles)->members().empty());
  EXPECT_NE(registeredFileGroup(kFileGroupBitmapFiles), FileType::filterGroup(registeredFileType(kFileTypeBitmap)));
  EXPECT_EQ(registeredFileGroup(kFileGroupMidiSequences)->members(),
            std::vector<FileType*>{registeredFileType(kFileTypeMidi)});
  EXPECT_EQ(predefinedFileGroup(1), audio);
  EXPECT_EQ(registeredFileGroup(5), nullptr);
  EXPECT_EQ(registeredFileType(-1), nullptr);
}

TEST_F(FileTypes, MatchingByExtensionIgnoresAsciiCase) {
  const FileType* wav = registeredFileType(kFileTypeWav);
  const FileType* aiff = registeredFileType(kFileTypeAiff);
  const FileFilterGroup* audio = registeredFileGroup(kFileGroupAudioFiles);
  const FileFilterGroup* all = registeredFileGroup(kFileGroupAllFiles);
  struct Case {
    std::string path;
    bool wav, aiff, audio, all;
  };
  const Case cases[] = {
      {"/home/u/Sound.WAV", true, false, true, false}, {"take.wav", true, false, true, false},
      {"loop.AiFf", false, true, true, false},         {"/music/a.b/loop.aif", false, true, true, false},
      {"/music/wav", false, false, false, false},       // no dot in the name
      {"/music.wav/loop", false, false, false, false},  // the dot is in a folder
      {"noext.", false, false, false, false},          {"..", false, false, false, false},
      {"song.wave", false, false, false, false},       {"odd.*", false, false, false, true},  // "*" matches only itself
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileType::matchesPath(c.path, wav), c.wav) << c.path;
    EXPECT_EQ(aiff->matchesPath(c.path), c.aiff) << c.path;
    EXPECT_EQ(FileFilterGroup::matchesPath(c.path, audio), c.audio) << c.path;
    EXPECT_EQ(all->matchesPath(c.path), c.all) << c.path;
  }
  // Other forms of the same path.
  EXPECT_TRUE(FileType::matchesPath(std::filesystem::path("/x/Sound.WAV"), wav));
  EXPECT_TRUE(FileType::matchesPath(std::u16string(u"/x/Kl\u00E4nge.wav"), wav));
  EXPECT_FALSE(FileType::matchesPath("a.wav", nullptr));
  EXPECT_TRUE(FileTypeMatcher(wav)("B.Wav"));
}

TEST(FileExtension, OfTheLastComponent) {
  EXPECT_EQ(fileExtensionOf("/a/b/c.tar.gz"), "gz");
  EXPECT_EQ(fileExtensionOf("/a/b.d/c"), "");
  EXPECT_EQ(fileExtensionOf("."), "");
  EXPECT_EQ(fileExtensionOf("/x/.."), "");
  EXPECT_EQ(fileExtensionOf("name."), "");
  EXPECT_EQ(fileExtensionOf(""), "");
}

TEST_F(FileTypes, RegistrationNeedsAnOpenWindow) {
  const std::size_t before = fileTypeCount();
  EXPECT_EQ(registerFileType("Rack Preset", "Rack Presets", "vaqr", 0x56415152), nullptr);
  EXPECT_EQ(createFileFilterGroup("G", "Gs"), nullptr);
  EXPECT_EQ(fileTypeCount(), before);

  FileTypeSnapshot s = snapshotFileTypeRegistry();
  ASSERT_TRUE(s.opened());
  EXPECT_EQ(s.typeCount, 16);
  EXPECT_EQ(s.groupCount, 20);
  // A second snapshot while the window is open opens nothing...
  FileTypeSnapshot second = snapshotFileTypeRegistry();
  EXPECT_EQ(second.id, -1);
  EXPECT_EQ(second.typeCount, -1);
  EXPECT_EQ(second.groupCount, -1);
  FileType* rack = registerFileType("Rack Preset", "Rack Presets", "vaqr", 0x56415152);
  ASSERT_NE(rack, nullptr);
  // ...and releasing or rolling it back does nothing.
  releaseFileTypeSnapshot(second);
  unregisterFileTypesSinceSnapshot(second);
  EXPECT_NE(registerFileType("Bank", "Banks", "vaqb", 0), nullptr);

  // A non-ASCII extension is dropped; the type keeps its others.
  addFileTypeExtension(rack, "pr\xC3\xA9");
  addFileTypeExtension(rack, "VAQR2");
  EXPECT_EQ(rack->extensions(), (std::vector<std::string>{"vaqr", "VAQR2"}));
  EXPECT_STREQ(FileType::primaryExtension(rack), "vaqr");
  EXPECT_TRUE(rack->matchesPath("/p/My Rack.vaqr2"));

  releaseFileTypeSnapshot(s);
  EXPECT_EQ(fileTypeCount(), 18u);
  EXPECT_EQ(registerFileType("Late", "Lates", "late", 0), nullptr);  // window closed again

  unregisterFileTypesSinceSnapshot(s);
  EXPECT_EQ(fileTypeCount(), 16u);
  EXPECT_EQ(fileFilterGroupCount(), 20u);
  EXPECT_FALSE(s.opened());
}

TEST_F(FileTypes, RollbacksOnlyInReverseOrderOfSnapshots) {
  FileTypeSnapshot first = snapshotFileTypeRegistry();
  FileType* a = registerFileType("A", "As", "aaa", 0);
  // A type of a later module that joins an earlier module's group.
  releaseFileTypeSnapshot(first);
  FileTypeSnapshot second = snapshotFileTypeRegistry();
  ASSERT_EQ(second.id, first.id + 1);
  FileType* b = registerFileType("B", "Bs", "bbb", 0);
  addFileTypeToGroup(b, FileType::filterGroup(a));
  addFileTypeToGroup(b, registeredFileGroup(kFileGroupSampleFiles));
  releaseFileTypeSnapshot(second);

  unregisterFileTypesSinceSnapshot(first);  // not the latest: refused
  EXPECT_EQ(fileTypeCount(), 18u);
  EXPECT_TRUE(first.opened());

  unregisterFileTypesSinceSnapshot(second);
  EXPECT_EQ(fileTypeCount(), 17u);
  // The groups that stay no longer list the removed type.
  EXPECT_EQ(FileType::filterGroup(a)->members(), std::vector<FileType*>{a});
  EXPECT_TRUE(registeredFileGroup(kFileGroupSampleFiles)->members().empty());

  unregisterFileTypesSinceSnapshot(first);
  EXPECT_EQ(fileTypeCount(), 16u);
}

TEST(FileTypeRegistry, ShutdownClearsEverythingAndRestartWorks) {
  ASSERT_TRUE(initFileTypeRegistry());
  EXPECT_TRUE(initFileTypeRegistry());  // once only
  EXPECT_EQ(fileTypeCount(), 16u);
  FileTypeSnapshot product = snapshotFileTypeRegistry();
  registerFileType("Rack Preset", "Rack Presets", "vaqr", 0);
  // The product leaves its window open and never rolls back.
  shutdownFileTypeRegistry();
  EXPECT_FALSE(isFileTypeRegistryInitialised());
  EXPECT_EQ(fileTypeCount(), 0u);
  EXPECT_EQ(fileFilterGroupCount(), 0u);
  EXPECT_EQ(registeredFileType(kFileTypeWav), nullptr);
  EXPECT_EQ(FileType::primaryExtension(nullptr), nullptr);

  ASSERT_TRUE(initFileTypeRegistry());
  EXPECT_EQ(fileTypeCount(), 16u);
  EXPECT_STREQ(FileType::primaryExtension(nullptr), "*");
  unregisterFileTypesSinceSnapshot(product);  // a stale snapshot removes nothing
  EXPECT_EQ(fileTypeCount(), 16u);
  FileTypeSnapshot next = snapshotFileTypeRegistry();
  EXPECT_TRUE(next.opened());
  releaseFileTypeSnapshot(next);
  shutdownFileTypeRegistry();
}

}  // namespace
