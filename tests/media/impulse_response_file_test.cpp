#include "media/audiofiles/impulse_response_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dsp/base/audio_block.h"
#include "media/audio_format_registry.h"
#include "media/audiofiles/audio_stream.h"
#include "platform/stream.h"
#include "rack/tables/amp_name_lists.h"
#include "support/temp_folder.h"
#include "wav_images.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::MEDIA;
using ampora_media_test::Bytes;

constexpr uint32_t kCabinet = 156000;

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

const std::vector<float> kSamples = {0.5f, -0.5f, 0.25f, -0.125f, 1.0f, -1.0f};

// A stereo float WAV of three frames.
Bytes sampleWav() { return ampora_media_test::simpleWav(3, 2, 44100, 32, ampora_media_test::floatSamples(kSamples)); }

// Opens the file as a cabinet and reads it; empty channels when it does
// not open.
std::vector<std::vector<float>> readCabinet(const fs::path& path, uint32_t expectedId = kCabinet) {
  VL::GP::MemoryStream payload;
  auto reader = openImpulseResponseFile(path, payload, expectedId);
  if (!reader) return {};
  VL::AB::AudioBlock block;
  const uint32_t frames = readWholeStream(*reader, block);
  std::vector<std::vector<float>> channels;
  for (uint32_t c = 0; c < block.channelCount; ++c) channels.emplace_back(block.channel(c), block.channel(c) + frames);
  return channels;
}

class ImpulseResponseFileTest : public ::testing::Test {
 protected:
  void SetUp() override { registerImpulseResponseCodecs(); }
  ampora_test::TempFolder folder{"ampora-aqir"};
};

TEST_F(ImpulseResponseFileTest, TheLayoutIsAHeaderAndTheScrambledWav) {
  const Bytes wav = sampleWav();
  const Bytes file = encodeImpulseResponseFile(wav, 2, kCabinet);
  ASSERT_EQ(file.size(), 72 + wav.size());
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'r', 'i', 'q', 'a'}));
  EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 12), (Bytes{2, 0, 0, 0, 0x60, 0x61, 0x02, 0}));
  EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 72), Bytes(60, 0));
  // Every payload word is XORed with the key, little-endian.
  for (size_t w = 0; w < wav.size() / 4; ++w)
    for (size_t b = 0; b < 4; ++b)
      ASSERT_EQ(file[72 + 4 * w + b], uint8_t(wav[4 * w + b] ^ uint8_t(kImpulseResponseScrambleKey >> (8 * b))));

  // The payload stream receives the WAV as it was.
  writeFile(folder.path() / "a.aqir", file);
  VL::GP::MemoryStream payload;
  auto reader = openImpulseResponseFile(folder.path() / "a.aqir", payload, kCabinet);
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->isValid()) << "the reader comes back open";
  EXPECT_EQ(reader->format().sampleRate, 44100);
  EXPECT_EQ(reader->format().channels, 2);
  EXPECT_EQ(reader->format().frames, 3);
  ASSERT_EQ(payload.bufferSize(), wav.size());
  EXPECT_EQ(Bytes(payload.data(), payload.data() + wav.size()), wav);
}

TEST_F(ImpulseResponseFileTest, TheCabinetReaderChecksNameVersionIdAndLength) {
  const Bytes wav = sampleWav();
  const Bytes good = encodeImpulseResponseFile(wav, 2, kCabinet);
  struct Case {
    const char* name;
    std::string fileName;
    Bytes bytes;
    bool loads;
  };
  Bytes badMagic = good;
  badMagic[0] = 'x';
  Bytes trailing1 = good, trailing3 = good;
  trailing1.push_back(0xAB);
  trailing3.insert(trailing3.end(), {1, 2, 3});
  Bytes notWav = encodeImpulseResponseFile(Bytes(64, 0x5A), 2, kCabinet);
  // A WAV padded to a whole word, as a writer of the format must.
  Bytes oddWav = ampora_media_test::simpleWav(1, 1, 8000, 8, Bytes{1, 2, 3});
  const Case cases[] = {
      {"version 2 for this cabinet", "a.aqir", good, true},
      {"version 3", "a.aqir", encodeImpulseResponseFile(wav, 3, kCabinet), true},
      {"version 1 (a reverb's)", "a.aqir", encodeImpulseResponseFile(wav, 1, kCabinet), false},
      {"version 0", "a.aqir", encodeImpulseResponseFile(wav, 0, kCabinet), false},
      {"the control room's id", "a.aqir", encodeImpulseResponseFile(wav, 2, 119000), true},
      {"another cabinet's id", "a.aqir", encodeImpulseResponseFile(wav, 2, 88000), false},
      {"a reverb's id", "a.aqir", encodeImpulseResponseFile(wav, 2, 118000), false},
      {"wrong magic", "a.aqir", badMagic, false},
      {"extension in capitals", "X.AQIR", good, false},
      {"another extension", "a.wav", good, false},
      {"no extension", "aqir", good, false},
      {"cut inside the header", "a.aqir", Bytes(good.begin(), good.begin() + 40), false},
      {"header only", "a.aqir", Bytes(good.begin(), good.begin() + 72), false},
      {"cut inside the payload", "a.aqir", Bytes(good.begin(), good.end() - 8), false},
      {"cut by one byte", "a.aqir", Bytes(good.begin(), good.end() - 1), false},
      {"one trailing byte", "a.aqir", trailing1, true},
      {"three trailing bytes", "a.aqir", trailing3, true},
      {"a payload that is no WAV", "a.aqir", notWav, false},
      {"an odd-sized WAV padded to a word", "a.aqir", encodeImpulseResponseFile(oddWav, 2, kCabinet), true},
      {"empty file", "a.aqir", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder.path() / c.fileName;
    writeFile(path, c.bytes);
    const auto channels = readCabinet(path);
    EXPECT_EQ(!channels.empty(), c.loads);
    if (c.loads && c.bytes.size() >= good.size() && c.bytes.size() <= good.size() + 3) {
      EXPECT_EQ(channels, (std::vector<std::vector<float>>{{0.5f, 0.25f, 1.0f}, {-0.5f, -0.125f, -1.0f}}));
    }
    fs::remove(path);
  }
  // The control room reads only its own responses and version 2 ones.
  writeFile(folder.path() / "room.aqir", encodeImpulseResponseFile(wav, 2, 119000));
  EXPECT_FALSE(readCabinet(folder.path() / "room.aqir", 119000).empty());
  EXPECT_TRUE(readCabinet(folder.path() / "missing.aqir").empty());
}

TEST_F(ImpulseResponseFileTest, FilesAboveTheLimitAreRefusedBeforeReading) {
  // The WAV at the start, zero words after it up to the size: a file of
  // exactly 52,428,800 bytes loads; one byte more does not.
  const Bytes wav = sampleWav();
  for (const uint64_t size : {kMaxImpulseResponseFileBytes, kMaxImpulseResponseFileBytes + 1}) {
    SCOPED_TRACE(size);
    const fs::path path = folder.path() / "big.aqir";
    writeFile(path, encodeImpulseResponseFile(wav, 2, kCabinet));
    fs::resize_file(path, size);
    EXPECT_EQ(readCabinet(path).empty(), size > kMaxImpulseResponseFileBytes);
  }
}

TEST_F(ImpulseResponseFileTest, TheGeneratedFixturesOpenWithTheCabinetsId) {
  const fs::path folder = fs::path(AMPORA_IR_FIXTURE_PREFIX) / "share" / "Ampora 6" / "Content" / "Rurudoz Azaruzu Rur";
  VL::GP::MemoryStream cabinetPayload, roomPayload;
  auto cabinet = openImpulseResponseFile(folder / VL::ORA::cabinetImpulseFileName(0, false), cabinetPayload, kCabinet);
  auto room = openImpulseResponseFile(folder / VL::ORA::roomImpulseFileName(0, false), roomPayload, kCabinet);
  ASSERT_TRUE(cabinet && room);
  EXPECT_EQ(cabinet->format().sampleRate, 44100);
  EXPECT_EQ(cabinet->format().formatTag, kFormatTagFloat);
  EXPECT_EQ(cabinet->format().bitsPerSample, 32);
  EXPECT_EQ(cabinet->format().channels, 1);
  EXPECT_EQ(room->format().channels, 2);
  // Written for component 156000: another cabinet does not take them.
  VL::GP::MemoryStream other;
  EXPECT_FALSE(openImpulseResponseFile(folder / VL::ORA::cabinetImpulseFileName(0, false), other, 88000));
}

}  // namespace
