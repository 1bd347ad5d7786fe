#include "tools/vst-host/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "tools/vst-host/file_io.h"

namespace vsthost {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr double kPi = 3.14159265358979323846;

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void putU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

uint32_t bytesPerSample(WavSampleFormat format) {
  switch (format) {
    case WavSampleFormat::Pcm16:
      return 2;
    case WavSampleFormat::Pcm24:
      return 3;
    case WavSampleFormat::Float32:
      return 4;
  }
  return 4;
}

// Float to integer with the reader's scale (full scale = 2^(bits-1)),
// rounded to the nearest step and clipped, so that integer samples survive
// a read and a write unchanged.
int32_t quantise(float value, int32_t fullScale) {
  if (!(value == value)) return 0;  // NaN
  const double scaled = std::nearbyint(static_cast<double>(value) * fullScale);
  if (scaled > fullScale - 1) return fullScale - 1;
  if (scaled < -fullScale) return -fullScale;
  return static_cast<int32_t>(scaled);
}

}  // namespace

void WavAudio::resize(uint32_t count, size_t frames) { channels.assign(count, std::vector<float>(frames, 0.0f)); }

bool parseWavSampleFormat(const std::string& text, WavSampleFormat& format) {
  if (text == "pcm16") {
    format = WavSampleFormat::Pcm16;
  } else if (text == "pcm24") {
    format = WavSampleFormat::Pcm24;
  } else if (text == "float") {
    format = WavSampleFormat::Float32;
  } else {
    return false;
  }
  return true;
}

const char* wavSampleFormatName(WavSampleFormat format) {
  switch (format) {
    case WavSampleFormat::Pcm16:
      return "pcm16";
    case WavSampleFormat::Pcm24:
      return "pcm24";
    case WavSampleFormat::Float32:
      return "float";
  }
  return "?";
}

bool decodeWav(const uint8_t* data, size_t size, WavAudio& out, std::string& error) {
  out = WavAudio{};
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  // The RIFF size may be wrong in files of streaming writers; the file's
  // own size is the hard limit.
  const uint32_t riffSize = readU32(data + 4);
  size_t end = size;
  if (riffSize >= 4 && riffSize != 0xFFFFFFFFu && size_t(riffSize) + 8 < size) end = size_t(riffSize) + 8;

  bool haveFormat = false;
  uint16_t formatTag = 0;
  uint16_t channelCount = 0;
  uint32_t rate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
  const uint8_t* samples = nullptr;
  size_t sampleBytes = 0;

  size_t pos = 12;
  while (pos + 8 <= end) {
    const uint8_t* chunk = data + pos;
    const uint32_t chunkSize = readU32(chunk + 4);
    const size_t available = end - pos - 8;
    const bool isData = std::memcmp(chunk, "data", 4) == 0;
    size_t bodySize = chunkSize;
    if (chunkSize > available) {
      // A data chunk of unknown length (all ones) runs to the end.
      if (isData && chunkSize == 0xFFFFFFFFu) {
        bodySize = available;
      } else {
        error = "chunk runs past the end of the file";
        return false;
      }
    }
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (bodySize < 16) {
        error = "format chunk too short";
        return false;
      }
      formatTag = readU16(body);
      channelCount = readU16(body + 2);
      rate = readU32(body + 4);
      blockAlign = readU16(body + 12);
      bits = readU16(body + 14);
      if (formatTag == kFormatExtensible) {
        if (bodySize < 40) {
          error = "extensible format chunk too short";
          return false;
        }
        // The sub-format GUID starts with the plain format tag.
        formatTag = readU16(body + 24);
      }
      haveFormat = true;
    } else if (isData) {
      if (!haveFormat) {
        error = "data chunk before the format chunk";
        return false;
      }
      samples = body;
      sampleBytes = bodySize;
      break;
    }
    // Chunks are padded to an even length.
    const size_t advance = 8 + bodySize + (bodySize & 1);
    if (advance > end - pos) break;
    pos += advance;
  }

  if (!haveFormat) {
    error = "no format chunk";
    return false;
  }
  if (!samples) {
    error = "no data chunk";
    return false;
  }
  if (channelCount == 0 || channelCount > kMaxWavChannels) {
    error = "unsupported channel count " + std::to_string(channelCount);
    return false;
  }
  if (rate < kMinWavRate || rate > kMaxWavRate) {
    error = "unsupported sample rate " + std::to_string(rate);
    return false;
  }
  WavSampleFormat format;
  if (formatTag == kFormatPcm && bits == 16) {
    format = WavSampleFormat::Pcm16;
  } else if (formatTag == kFormatPcm && bits == 24) {
    format = WavSampleFormat::Pcm24;
  } else if (formatTag == kFormatFloat && bits == 32) {
    format = WavSampleFormat::Float32;
  } else {
    error = "unsupported sample format (tag " + std::to_string(formatTag) + ", " + std::to_string(bits) + " bits)";
    return false;
  }
  const uint32_t sampleSize = bytesPerSample(format);
  if (blockAlign != channelCount * sampleSize) {
    error = "inconsistent block alignment";
    return false;
  }

  const size_t frames = sampleBytes / blockAlign;
  out.sampleRate = rate;
  out.format = format;
  out.resize(channelCount, frames);
  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* frame = samples + f * blockAlign;
    for (uint32_t c = 0; c < channelCount; ++c) {
      const uint8_t* s = frame + c * sampleSize;
      float value = 0.0f;
      switch (format) {
        case WavSampleFormat::Pcm16:
          value = static_cast<float>(static_cast<int16_t>(readU16(s))) / 32768.0f;
          break;
        case WavSampleFormat::Pcm24: {
          int32_t v = static_cast<int32_t>(s[0] | (s[1] << 8) | (s[2] << 16));
          if (v & 0x800000) v -= 0x1000000;
          value = static_cast<float>(v) / 8388608.0f;
          break;
        }
        case WavSampleFormat::Float32: {
          const uint32_t word = readU32(s);
          std::memcpy(&value, &word, sizeof value);
          break;
        }
      }
      out.channels[c][f] = value;
    }
  }
  return true;
}

bool readWavFile(const std::string& path, WavAudio& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes, error)) return false;
  if (!decodeWav(bytes.data(), bytes.size(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool encodeWav(const WavAudio& audio, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  const uint32_t channelCount = audio.channelCount();
  if (channelCount == 0 || channelCount > kMaxWavChannels) {
    error = "unsupported channel count " + std::to_string(channelCount);
    return false;
  }
  if (audio.sampleRate < kMinWavRate || audio.sampleRate > kMaxWavRate) {
    error = "unsupported sample rate " + std::to_string(audio.sampleRate);
    return false;
  }
  const size_t frames = audio.frameCount();
  for (const auto& channel : audio.channels) {
    if (channel.size() != frames) {
      error = "channels of different lengths";
      return false;
    }
  }
  const uint32_t sampleSize = bytesPerSample(audio.format);
  const uint32_t blockAlign = channelCount * sampleSize;
  const uint64_t dataBytes = uint64_t(frames) * blockAlign;
  if (dataBytes > 0xFFFFFFFFull - 64) {
    error = "too much audio for a WAV file";
    return false;
  }
  const bool isFloat = audio.format == WavSampleFormat::Float32;
  const uint32_t fmtSize = isFloat ? 18 : 16;  // float carries cbSize = 0
  const bool needsFact = isFloat;
  const uint32_t riffSize = 4 + (8 + fmtSize) + (needsFact ? 12 : 0) + 8 + static_cast<uint32_t>(dataBytes) +
                            static_cast<uint32_t>(dataBytes & 1);

  out.reserve(size_t(riffSize) + 8);
  putTag(out, "RIFF");
  putU32(out, riffSize);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putU32(out, fmtSize);
  putU16(out, isFloat ? kFormatFloat : kFormatPcm);
  putU16(out, static_cast<uint16_t>(channelCount));
  putU32(out, audio.sampleRate);
  putU32(out, audio.sampleRate * blockAlign);
  putU16(out, static_cast<uint16_t>(blockAlign));
  putU16(out, static_cast<uint16_t>(sampleSize * 8));
  if (isFloat) putU16(out, 0);
  if (needsFact) {
    putTag(out, "fact");
    putU32(out, 4);
    putU32(out, static_cast<uint32_t>(frames));
  }
  putTag(out, "data");
  putU32(out, static_cast<uint32_t>(dataBytes));
  for (size_t f = 0; f < frames; ++f) {
    for (uint32_t c = 0; c < channelCount; ++c) {
      const float value = audio.channels[c][f];
      switch (audio.format) {
        case WavSampleFormat::Pcm16:
          putU16(out, static_cast<uint16_t>(static_cast<int16_t>(quantise(value, 32768))));
          break;
        case WavSampleFormat::Pcm24: {
          const uint32_t v = static_cast<uint32_t>(quantise(value, 8388608));
          out.push_back(static_cast<uint8_t>(v & 0xFF));
          out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
          out.push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
          break;
        }
        case WavSampleFormat::Float32: {
          uint32_t word;
          std::memcpy(&word, &value, sizeof word);
          putU32(out, word);
          break;
        }
      }
    }
  }
  if (dataBytes & 1) out.push_back(0);
  return true;
}

bool writeWavFile(const std::string& path, const WavAudio& audio, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!encodeWav(audio, bytes, error)) return false;
  return writeWholeFile(path, bytes, error);
}

WavAudio makeTestTone(uint32_t sampleRate, uint32_t channels, double seconds, double frequency, double amplitude,
                      WavSampleFormat format) {
  WavAudio audio;
  audio.sampleRate = sampleRate;
  audio.format = format;
  const size_t frames = seconds > 0.0 ? static_cast<size_t>(std::llround(seconds * sampleRate)) : 0;
  audio.resize(channels, frames);
  const size_t fade = std::min(frames / 2, static_cast<size_t>(sampleRate / 200));
  for (size_t f = 0; f < frames; ++f) {
    double gain = amplitude;
    if (fade > 0) {
      if (f < fade) gain *= static_cast<double>(f) / fade;
      if (frames - 1 - f < fade) gain *= static_cast<double>(frames - 1 - f) / fade;
    }
    const float value =
        static_cast<float>(gain * std::sin(2.0 * kPi * frequency * static_cast<double>(f) / sampleRate));
    for (uint32_t c = 0; c < channels; ++c) audio.channels[c][f] = value;
  }
  return audio;
}

}  // namespace vsthost
