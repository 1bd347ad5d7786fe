#include "media/audiofiles/wave_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/base/audio_block.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "tools/vst-host/wav_file.h"
#include "wav_images.h"

namespace {

using namespace ampora_media_test;
using VL::AB::AudioBlock;
using VL::MEDIA::AudioFormat;
using VL::MEDIA::WaveDecoderStream;
using VL::MEDIA::WaveEncoderStream;

struct Decoded {
  bool opened = false;
  AudioFormat format;
  std::vector<std::vector<float>> channels;
};

// Opens the image with the WAV reader and reads every frame.
Decoded decode(const Bytes& image) {
  Decoded d;
  VL::GP::MemoryStorage storage;
  storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(image.data()), image.size());
  WaveDecoderStream reader;
  if (!reader.attach(&storage, true, false) || !reader.open()) return d;
  d.opened = true;
  d.format = reader.format();
  AudioBlock block;
  const uint32_t frames = VL::MEDIA::readWholeStream(reader, block);
  for (uint32_t c = 0; c < block.channelCount; ++c)
    d.channels.emplace_back(block.channel(c), block.channel(c) + frames);
  return d;
}

// Writes the channels with the WAV writer in one block per `blockFrames`.
Bytes encode(const std::vector<std::vector<float>>& channels, int32_t tag, int32_t bits, uint32_t rate = 48000,
             uint32_t blockFrames = 0) {
  VL::GP::MemoryStream memory(VL::GP::StorageMode::ReadWrite, 0, 4096);
  WaveEncoderStream writer;
  EXPECT_TRUE(writer.attach(&memory.memoryStorage(), true, false));
  AudioFormat format;
  format.formatTag = tag;
  format.sampleRate = int32_t(rate);
  format.channels = int32_t(channels.size());
  format.bitsPerSample = bits;
  writer.setFormat(format);
  if (!writer.begin()) return {};
  const uint32_t frames = uint32_t(channels[0].size());
  if (blockFrames == 0) blockFrames = frames;
  for (uint32_t at = 0; at < frames; at += blockFrames) {
    const uint32_t n = std::min(blockFrames, frames - at);
    AudioBlock block;
    block.allocate(uint32_t(channels.size()), n);
    for (size_t c = 0; c < channels.size(); ++c)
      std::memcpy(block.channel(uint32_t(c)), channels[c].data() + at, n * sizeof(float));
    EXPECT_EQ(writer.write(block), n);
  }
  writer.close();
  const uint8_t* data = memory.data();
  const uint32_t riffSize =
      uint32_t(data[4]) | (uint32_t(data[5]) << 8) | (uint32_t(data[6]) << 16) | (uint32_t(data[7]) << 24);
  return Bytes(data, data + riffSize + 8);
}

uint32_t le32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

TEST(WaveReader, ConvertsEveryDepthAsTheFormatSays) {
  struct Case {
    const char* name;
    uint16_t tag;
    uint16_t bits;
    Bytes sample;
    float expected;
  };
  const Case cases[] = {
      {"8-bit 0", 1, 8, {0x00}, -1.0f},
      {"8-bit 127", 1, 8, {0x7F}, 127 * 0.007874016f - 1.0f},
      {"8-bit 254", 1, 8, {0xFE}, 254 * 0.007874016f - 1.0f},
      {"16-bit 32767", 1, 16, {0xFF, 0x7F}, 1.0f},
      {"16-bit -32768", 1, 16, {0x00, 0x80}, -32768 * 3.051851e-05f},
      {"16-bit as float tag", 3, 16, {0x01, 0x00}, 3.051851e-05f},
      {"24-bit 0x800000", 1, 24, {0x00, 0x00, 0x80}, -1.0f},
      {"24-bit 0x7FFFFF", 1, 24, {0xFF, 0xFF, 0x7F}, 0.99999988f},
      {"20-bit in three bytes", 1, 20, {0x00, 0x00, 0x40}, 0.5f},
      {"32-bit integer", 1, 32, {0x00, 0x00, 0x00, 0xC0}, -0.5f},
      {"32-bit float", 3, 32, {0x00, 0x00, 0x80, 0x3E}, 0.25f},
      {"32-bit float beyond full scale", 3, 32, {0x00, 0x00, 0xC0, 0x3F}, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decode(simpleWav(c.tag, 1, 44100, c.bits, c.sample));
    ASSERT_TRUE(d.opened);
    ASSERT_EQ(d.format.frames, 1);
    EXPECT_EQ(d.channels[0][0], c.expected);
    EXPECT_EQ(d.format.bitsPerSample, c.bits);
  }
  // The exact values of the 24-bit extremes.
  EXPECT_FLOAT_EQ(0.99999988f, float(0x7FFFFF00) / 2147483648.0f);
}

TEST(WaveReader, FillsTheFormatRecord) {
  const Decoded d = decode(simpleWav(1, 2, 96000, 24, Bytes(6 * 10, 0)));
  ASSERT_TRUE(d.opened);
  EXPECT_TRUE(d.format.valid);
  EXPECT_EQ(d.format.formatTag, 1);
  EXPECT_EQ(d.format.sampleRate, 96000);
  EXPECT_EQ(d.format.channels, 2);
  EXPECT_EQ(d.format.frames, 10);
  EXPECT_EQ(d.format.bitRate, 96000 * 6 * 8);
  EXPECT_EQ(d.format.framesPerBlock, 2 * 6);
  EXPECT_TRUE(d.format.seekable);
  EXPECT_FALSE(d.format.variableBitRate);
  ASSERT_EQ(d.channels.size(), 2u);
}

TEST(WaveReader, FmtChunksOfEveryLengthAndOddChunksWithOrWithoutPad) {
  const Bytes samples = floatSamples({0.5f, -0.25f, 0.125f});
  const Bytes odd = {'a', 'b', 'c'};
  struct Case {
    const char* name;
    Bytes image;
    bool opens;
  };
  const Case cases[] = {
      {"16-byte fmt", riffImage({{"fmt ", fmtBody(3, 1, 48000, 32, 16)}, {"data", samples}}), true},
      {"18-byte fmt", riffImage({{"fmt ", fmtBody(3, 1, 48000, 32, 18)}, {"data", samples}}), true},
      {"40-byte fmt with a plain tag", riffImage({{"fmt ", fmtBody(3, 1, 48000, 32, 40)}, {"data", samples}}), true},
      {"40-byte extensible fmt", riffImage({{"fmt ", fmtBody(0xFFFE, 1, 48000, 32, 40)}, {"data", samples}}), false},
      {"14-byte fmt", riffImage({{"fmt ", fmtBody(3, 1, 48000, 32, 14)}, {"data", samples}}), false},
      {"odd chunk with its pad byte",
       riffImage({{"fmt ", fmtBody(3, 1, 48000, 32)}, {"LIST", odd, true}, {"data", samples}}), true},
      {"odd chunk without a pad byte",
       riffImage({{"fmt ", fmtBody(3, 1, 48000, 32)}, {"LIST", odd, false}, {"data", samples}}), true},
      {"odd chunk first, without a pad byte",
       riffImage({{"junk", odd, false}, {"fmt ", fmtBody(3, 1, 48000, 32)}, {"data", samples}}), true},
      {"data before fmt", riffImage({{"data", samples}, {"fmt ", fmtBody(3, 1, 48000, 32)}}), true},
      // An impossible size counts as 0: the list goes on after the size.
      {"unknown chunk claiming far more than the file",
       riffImage({{"fmt ", fmtBody(3, 1, 48000, 32)}, {"bext", {}, true, 0x7FFFFFF0u}, {"data", samples}}), true},
      {"unknown chunk with a negative size",
       riffImage({{"fmt ", fmtBody(3, 1, 48000, 32)}, {"bext", {}, true, 0x80000000u}, {"data", samples}}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decode(c.image);
    ASSERT_EQ(d.opened, c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(d.format.frames, 3);
    EXPECT_EQ(d.channels[0], (std::vector<float>{0.5f, -0.25f, 0.125f}));
  }
}

TEST(WaveReader, RefusesWhatItCannotRead) {
  const Bytes pcm = Bytes(8, 0);
  struct Case {
    const char* name;
    Bytes image;
  };
  Bytes notRiff = simpleWav(1, 1, 44100, 16, pcm);
  notRiff[0] = 'X';
  Bytes notWave = simpleWav(1, 1, 44100, 16, pcm);
  notWave[8] = 'X';
  Case cases[] = {
      {"empty", {}},
      {"header only", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"not RIFF", notRiff},
      {"not WAVE", notWave},
      {"no data", riffImage({{"fmt ", fmtBody(1, 1, 44100, 16)}})},
      {"no fmt", riffImage({{"data", pcm}})},
      {"compressed tag", simpleWav(2, 1, 44100, 16, pcm)},
      {"rate 0", simpleWav(1, 1, 0, 16, pcm)},
      {"rate beyond a signed word", simpleWav(1, 1, 0x80000000u, 16, pcm)},
      {"12 bits", simpleWav(1, 1, 44100, 12, pcm)},
      {"no channels", simpleWav(1, 0, 44100, 16, pcm)},
      {"more channels than a block carries", simpleWav(1, 513, 44100, 8, Bytes(513, 0))},
      {"cut inside the fmt chunk", Bytes(notRiff.begin(), notRiff.begin() + 30)},
  };
  cases[std::size(cases) - 1].image[0] = 'R';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decode(c.image).opened);
  }
}

TEST(WaveReader, ShortFilesYieldOnlyTheFramesPresent) {
  // A data chunk that claims more than the file holds reports (and reads)
  // only the whole frames present, so a caller never sizes a block beyond
  // the file.
  Chunk data{"data", floatSamples({0.1f, 0.2f, 0.3f, 0.4f, 0.5f}), true, 0xFFFFFFF0u};
  data.body.push_back(0x11);  // half a frame at the end
  const Decoded cut = decode(riffImage({{"fmt ", fmtBody(3, 1, 8000, 32)}, data}, 0xFFFFFFFFu));
  ASSERT_TRUE(cut.opened);
  EXPECT_EQ(cut.format.frames, 5);
  EXPECT_EQ(cut.channels[0], (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));

  // A block longer than what remains: the last read answers the frames
  // left and the rest of the block holds converted zero bytes.
  struct Case {
    uint16_t bits;
    Bytes samples;
    float first;
    float silence;
  };
  const Case cases[] = {{8, {0xFE, 0xFE, 0xFE}, 254 * 0.007874016f - 1.0f, -1.0f},
                        {16, {0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F}, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const Bytes image = simpleWav(1, 1, 8000, c.bits, c.samples);
    VL::GP::MemoryStorage storage;
    storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(image.data()), image.size());
    WaveDecoderStream reader;
    ASSERT_TRUE(reader.attach(&storage, true, false) && reader.open());
    AudioBlock block;
    block.allocate(1, 2);
    EXPECT_EQ(reader.read(block), 2u);
    EXPECT_EQ(reader.read(block), 1u);
    EXPECT_EQ(block.channel(0)[0], c.first);
    EXPECT_EQ(block.channel(0)[1], c.silence);
    EXPECT_FALSE(block.isChannelSilent(0));
    EXPECT_EQ(reader.read(block), 0u);
    // Seeking moves the frame position, also past the end.
    EXPECT_TRUE(reader.seek(1));
    EXPECT_EQ(reader.read(block), 2u);
    EXPECT_TRUE(reader.seek(1000));
    EXPECT_EQ(reader.read(block), 0u);
  }
}

TEST(WaveReader, ReadsTheSameInAnyPieces) {
  std::vector<float> ramp(40000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i % 1000) / 1000.0f - 0.5f;
  const Bytes image = encode({ramp, ramp}, 3, 32);
  const Decoded whole = decode(image);
  ASSERT_TRUE(whole.opened);
  ASSERT_EQ(whole.channels.size(), 2u);
  EXPECT_EQ(whole.channels[0], ramp);
  EXPECT_EQ(whole.channels[1], ramp);

  VL::GP::MemoryStorage storage;
  storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(image.data()), image.size());
  WaveDecoderStream reader;
  ASSERT_TRUE(reader.attach(&storage, true, false) && reader.open());
  std::vector<float> pieces;
  AudioBlock block;
  block.allocate(2, 333);
  while (const uint32_t n = reader.read(block)) pieces.insert(pieces.end(), block.channel(1), block.channel(1) + n);
  EXPECT_EQ(pieces, ramp);
}

TEST(WaveWriter, ClampsRoundsAndWritesMatchingSizes) {
  struct Case {
    int32_t bits;
    int32_t tag;
    float value;
    Bytes stored;
  };
  const Case cases[] = {
      {16, 1, 1.5f, {0xFF, 0x7F}},
      {16, 1, -1.0f, {0x01, 0x80}},
      {8, 1, -1.0f, {0x00}},
      {8, 1, 1.0f, {0xFE}},
      {8, 1, std::numeric_limits<float>::quiet_NaN(), {0x7F}},
      {24, 1, -2.0f, {0x00, 0x00, 0x80}},
      {24, 1, 1.0f, {0xFF, 0xFF, 0x7F}},
      {32, 1, 0.5f, {0xFC, 0xFF, 0xFF, 0x3F}},
      {32, 3, 2.0f, {0x00, 0x00, 0x80, 0x3F}},
      {32, 3, -0.25f, {0x00, 0x00, 0x80, 0xBE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.value));
    const Bytes image = encode({{c.value}}, c.tag, c.bits);
    ASSERT_FALSE(image.empty());
    // RIFF header, 24 bytes of fmt, the data header, then the sample.
    ASSERT_EQ(image.size(), 12 + 24 + 8 + ((c.stored.size() + 1) & ~size_t(1)));
    EXPECT_EQ(Bytes(image.begin() + 44, image.begin() + 44 + std::ptrdiff_t(c.stored.size())), c.stored);
    EXPECT_EQ(le32At(image, 40), c.stored.size());
  }

  // Three writes: the RIFF and data sizes match the bytes written; an odd
  // data chunk is padded and counted even in the RIFF size.
  std::vector<float> seven(7, 0.25f);
  const Bytes odd = encode({seven}, 1, 8, 8000, 3);
  ASSERT_EQ(odd.size(), 44u + 8u);
  EXPECT_EQ(le32At(odd, 4), odd.size() - 8);
  EXPECT_EQ(le32At(odd, 40), 7u);
  EXPECT_EQ(odd.back(), 0);
  const Decoded back = decode(odd);
  ASSERT_TRUE(back.opened);
  EXPECT_EQ(back.format.frames, 7);
  EXPECT_EQ(back.format.sampleRate, 8000);
  for (float v : back.channels[0]) EXPECT_NEAR(v, 0.25f, 1.0f / 127);
}

TEST(WaveWriter, RefusesFormatsItCannotWrite) {
  struct Case {
    const char* name;
    int32_t tag, bits, channels, rate;
  };
  const Case cases[] = {{"12 bits", 1, 12, 1, 44100},     {"compressed", 2, 16, 1, 44100},
                        {"no channels", 1, 16, 0, 44100}, {"too many channels", 1, 16, 513, 44100},
                        {"rate 0", 1, 16, 1, 0},          {"float at 16 bits written as integers", 3, 16, 1, 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VL::GP::MemoryStream memory(VL::GP::StorageMode::ReadWrite, 0, 4096);
    WaveEncoderStream writer;
    ASSERT_TRUE(writer.attach(&memory.memoryStorage(), true, false));
    AudioFormat format;
    format.formatTag = c.tag;
    format.bitsPerSample = c.bits;
    format.channels = c.channels;
    format.sampleRate = c.rate;
    writer.setFormat(format);
    const bool integerFloat = c.tag == 3 && c.bits == 16;
    EXPECT_EQ(writer.begin(), integerFloat);
    AudioBlock block;
    block.allocate(1, 4);
    EXPECT_EQ(writer.write(block), integerFloat ? 4u : 0u);
  }
  WaveEncoderStream unattached;
  EXPECT_FALSE(unattached.attach(nullptr, true, false));
  EXPECT_FALSE(unattached.begin());
}

TEST(WaveFiles, AgreeWithTheTestHostsReaderAndWriter) {
  // The test host's small WAV code is written independently: what it
  // writes we read, and what we write it reads, sample for sample (its
  // 16-bit scale is 1/32768 where ours is 1/32767).
  const vsthost::WavAudio tone = vsthost::makeTestTone(44100, 2, 0.05, 440.0, 0.8, vsthost::WavSampleFormat::Float32);
  for (vsthost::WavSampleFormat format :
       {vsthost::WavSampleFormat::Pcm16, vsthost::WavSampleFormat::Pcm24, vsthost::WavSampleFormat::Float32}) {
    SCOPED_TRACE(vsthost::wavSampleFormatName(format));
    vsthost::WavAudio audio = tone;
    audio.format = format;
    std::vector<uint8_t> theirs;
    std::string error;
    ASSERT_TRUE(vsthost::encodeWav(audio, theirs, error)) << error;
    vsthost::WavAudio reference;
    ASSERT_TRUE(vsthost::decodeWav(theirs.data(), theirs.size(), reference, error)) << error;
    const Decoded ours = decode(theirs);
    ASSERT_TRUE(ours.opened);
    ASSERT_EQ(ours.channels.size(), 2u);
    const bool pcm16 = format == vsthost::WavSampleFormat::Pcm16;
    for (size_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < reference.frameCount(); ++i) {
        const float theirs = reference.channels[c][i];
        const float expected = pcm16 ? float(std::lround(double(theirs) * 32768.0)) * 3.051851e-05f : theirs;
        ASSERT_EQ(ours.channels[c][i], expected) << c << " " << i;
      }

    const int32_t bits = format == vsthost::WavSampleFormat::Pcm16   ? 16
                         : format == vsthost::WavSampleFormat::Pcm24 ? 24
                                                                     : 32;
    const Bytes mine = encode(ours.channels, bits == 32 ? 3 : 1, bits, 44100);
    vsthost::WavAudio read;
    ASSERT_TRUE(vsthost::decodeWav(mine.data(), mine.size(), read, error)) << error;
    EXPECT_EQ(read.sampleRate, 44100u);
    ASSERT_EQ(read.channelCount(), 2u);
    // One step of the depth at most: 24-bit values keep the upper bytes of
    // the 32-bit value, cut rather than rounded.
    const double step = bits == 16 ? 1.0 / 32768 : bits == 24 ? 1.0 / 8388608 : 0.0;
    for (size_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < read.frameCount(); ++i)
        ASSERT_NEAR(read.channels[c][i], reference.channels[c][i], step) << c << " " << i;
  }
}

TEST(Metadata, ItemsAreReplacedByNameAndRemoved) {
  WaveDecoderStream stream;
  stream.setItem({VL::MEDIA::kTrackNameItem, VL::MEDIA::MetadataKind::Text, "First"});
  stream.setItem({VL::MEDIA::kTrackArtistItem, VL::MEDIA::MetadataKind::Text, "Someone"});
  stream.setItem({VL::MEDIA::kTrackNameItem, VL::MEDIA::MetadataKind::Text, "Second"});
  EXPECT_TRUE(stream.takeChanged());
  EXPECT_FALSE(stream.takeChanged());
  const auto items = stream.items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, VL::MEDIA::kTrackArtistItem);
  EXPECT_EQ(items[1].value, "Second");
  EXPECT_TRUE(stream.removeItem(VL::MEDIA::kTrackArtistItem));
  EXPECT_FALSE(stream.removeItem(VL::MEDIA::kTrackArtistItem));
  VL::MEDIA::MetadataItem found;
  EXPECT_TRUE(stream.findItem(VL::MEDIA::kTrackNameItem, found));
  EXPECT_EQ(found.value, "Second");
}

}  // namespace
