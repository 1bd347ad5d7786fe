#pragma once

// The small WAV reader and writer of the test host: RIFF/WAVE files with
// 16- or 24-bit integer PCM or 32-bit float samples (plain or
// WAVE_FORMAT_EXTENSIBLE), any channel count from 1 to kMaxWavChannels.
// Samples are held planar as floats in [-1, 1] for integer formats.
//
// Reading never trusts the file: every chunk size, the channel count, the
// sample rate and the data length are checked against each other and against
// the file's real size before anything is allocated; a bad file gives false
// and a message, never a crash.

#include <cstdint>
#include <string>
#include <vector>

namespace vsthost {

enum class WavSampleFormat {
  Pcm16,
  Pcm24,
  Float32,
};

constexpr uint32_t kMaxWavChannels = 64;
constexpr uint32_t kMinWavRate = 1000;
constexpr uint32_t kMaxWavRate = 1536000;

struct WavAudio {
  uint32_t sampleRate = 44100;
  WavSampleFormat format = WavSampleFormat::Float32;
  // channels[c][frame]
  std::vector<std::vector<float>> channels;

  uint32_t channelCount() const { return static_cast<uint32_t>(channels.size()); }
  size_t frameCount() const { return channels.empty() ? 0 : channels.front().size(); }
  // Resizes to `count` channels of `frames` silent frames.
  void resize(uint32_t count, size_t frames);
};

// "pcm16", "pcm24", "float"; false for any other text.
bool parseWavSampleFormat(const std::string& text, WavSampleFormat& format);
const char* wavSampleFormatName(WavSampleFormat format);

// Decodes a whole WAV image. False with a reason in `error` when the image
// is not a WAV file this reader handles.
bool decodeWav(const uint8_t* data, size_t size, WavAudio& out, std::string& error);
// Reads a file (at most 1 GiB) and decodes it.
bool readWavFile(const std::string& path, WavAudio& out, std::string& error);

// Encodes the audio in its format. Integer formats are clipped to the
// representable range and rounded to the nearest step. False when the
// channel count is 0 or above the maximum, the rate is outside the range, or
// the data would not fit a RIFF file.
bool encodeWav(const WavAudio& audio, std::vector<uint8_t>& out, std::string& error);
// Encodes and writes atomically (a temporary file beside it, then renamed).
bool writeWavFile(const std::string& path, const WavAudio& audio, std::string& error);

// A sine test tone at `amplitude` (0..1) on every channel, with a 5 ms fade
// in and out so that the start and the end do not click.
WavAudio makeTestTone(uint32_t sampleRate, uint32_t channels, double seconds, double frequency, double amplitude,
                      WavSampleFormat format);

}  // namespace vsthost
