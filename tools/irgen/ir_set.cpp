#include "tools/irgen/ir_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "dsp/base/audio_block.h"
#include "media/audio_format_registry.h"
#include "media/audiofiles/audio_stream.h"
#include "media/audiofiles/impulse_response_file.h"
#include "media/audiofiles/wave_stream.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "rack/tables/amp_name_lists.h"
#include "tools/irgen/cabinet_model.h"
#include "tools/irgen/random.h"
#include "tools/irgen/room_model.h"

namespace IrGen {

namespace {

// Largest sample the files may hold (the writer clamps at 1).
constexpr double kMaxSample = 0.99;

// The model's largest magnitude over the audible band, on a fixed grid so
// that it does not depend on the rate.
double peakMagnitude(int32_t index, const MicPlacement& mic) {
  const SpeakerModel& speaker = speakerModel(index);
  const uint64_t seed = breakupSeed(index);
  double peak = 0.0;
  for (int i = 0; i <= 2000; ++i) {
    const double hz = 20.0 * std::pow(1000.0, double(i) / 2000.0);
    peak = std::max(peak, cabinetMagnitude(speaker, mic, seed, hz));
  }
  return peak;
}

double energyOf(const std::vector<double>& x) {
  double e = 0.0;
  for (double v : x) e += v * v;
  return e;
}

std::vector<float> toFloat(const std::vector<double>& x, double scale) {
  std::vector<float> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) out[i] = float(x[i] * scale);
  return out;
}

bool withinRange(const std::vector<std::vector<float>>& channels) {
  for (const auto& c : channels)
    for (float v : c)
      if (!std::isfinite(v) || std::fabs(v) > kMaxSample) return false;
  return true;
}

// Reads the file back through the product's reader and compares.
bool readsBack(const std::filesystem::path& path, uint32_t rate, const std::vector<std::vector<float>>& channels) {
  VL::GP::MemoryStream payload;
  auto reader = VL::MEDIA::openImpulseResponseFile(path, payload, VL::ORA::kCabinetComponentTypeId);
  if (!reader) return false;
  const VL::MEDIA::AudioFormat& format = reader->format();
  if (format.sampleRate != int32_t(rate) || format.channels != int32_t(channels.size()) ||
      format.frames != int32_t(channels[0].size()))
    return false;
  VL::AB::AudioBlock block;
  if (VL::MEDIA::readWholeStream(*reader, block) != channels[0].size()) return false;
  for (size_t c = 0; c < channels.size(); ++c)
    if (std::memcmp(block.channel(uint32_t(c)), channels[c].data(), channels[c].size() * sizeof(float)) != 0)
      return false;
  return true;
}

}  // namespace

ResponsePair makeResponsePair(int32_t index, bool variationB, double rate) {
  const MicPlacement mic = micPlacement(variationB, false);
  const std::vector<double> cabinet = cabinetResponse(index, mic, rate, size_t(std::lround(kCabinetSeconds * rate)));
  const double cabinetScale = std::pow(10.0, kCabinetPeakDb / 20.0) / peakMagnitude(index, mic);
  const std::vector<std::vector<double>> room = roomResponse(index, variationB, rate);
  const double roomEnergy = 0.5 * (energyOf(room[0]) + energyOf(room[1]));
  const double roomScale = cabinetScale * std::sqrt(energyOf(cabinet) / roomEnergy);

  ResponsePair pair;
  pair.cabinet.push_back(toFloat(cabinet, cabinetScale));
  for (const auto& channel : room) pair.room.push_back(toFloat(channel, roomScale));
  return pair;
}

std::vector<uint8_t> floatWavImage(const std::vector<std::vector<float>>& channels, uint32_t rate) {
  const uint32_t frames = channels.empty() ? 0 : uint32_t(channels[0].size());
  VL::GP::MemoryStream memory(VL::GP::StorageMode::ReadWrite, 0, 1 << 20);
  VL::MEDIA::WaveEncoderStream writer;
  writer.attach(&memory.memoryStorage(), true, false);
  VL::MEDIA::AudioFormat format;
  format.valid = true;
  format.formatTag = VL::MEDIA::kFormatTagFloat;
  format.sampleRate = int32_t(rate);
  format.channels = int32_t(channels.size());
  format.bitsPerSample = 32;
  writer.setFormat(format);
  if (!writer.begin()) return {};
  VL::AB::AudioBlock block;
  block.allocate(uint32_t(channels.size()), frames);
  for (size_t c = 0; c < channels.size(); ++c)
    std::memcpy(block.channel(uint32_t(c)), channels[c].data(), frames * sizeof(float));
  block.clearSilenceMask();
  if (writer.write(block) != frames) return {};
  writer.close();
  const uint8_t* data = memory.data();
  uint32_t riffSize = 0;
  for (int i = 0; i < 4; ++i) riffSize |= uint32_t(data[4 + i]) << (8 * i);
  return std::vector<uint8_t>(data, data + riffSize + 8);
}

bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      error = "cannot write " + temporary.string();
      std::filesystem::remove(temporary);
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    error = "cannot rename " + temporary.string() + ": " + code.message();
    std::filesystem::remove(temporary);
    return false;
  }
  return true;
}

bool generateSet(const std::filesystem::path& folder, double rate, const std::vector<int32_t>& indices,
                 std::string& error) {
  VL::MEDIA::registerImpulseResponseCodecs();
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code) {
    error = "cannot create " + folder.string() + ": " + code.message();
    return false;
  }
  for (int32_t index : indices) {
    if (!VL::ORA::isAmpIndex(index)) {
      error = "no amplifier " + std::to_string(index);
      return false;
    }
    for (bool variationB : {false, true}) {
      const ResponsePair pair = makeResponsePair(index, variationB, rate);
      const std::pair<std::string, const std::vector<std::vector<float>>*> files[] = {
          {VL::ORA::cabinetImpulseFileName(index, variationB), &pair.cabinet},
          {VL::ORA::roomImpulseFileName(index, variationB), &pair.room}};
      for (const auto& [name, channels] : files) {
        if (!withinRange(*channels)) {
          error = name + ": samples leave [-0.99, 0.99] at " + std::to_string(rate) + " Hz";
          return false;
        }
        const std::vector<uint8_t> wav = floatWavImage(*channels, uint32_t(rate));
        if (wav.empty()) {
          error = name + ": the WAV writer refused the response";
          return false;
        }
        const std::filesystem::path path = folder / name;
        const std::vector<uint8_t> file = VL::MEDIA::encodeImpulseResponseFile(wav, VL::MEDIA::kCabinetImpulseVersion,
                                                                               VL::ORA::kCabinetComponentTypeId);
        if (!writeFileAtomically(path, file, error)) return false;
        if (!readsBack(path, uint32_t(rate), *channels)) {
          error = name + ": does not read back through the impulse-response reader";
          return false;
        }
      }
    }
  }
  return true;
}

bool wrapWavFile(const std::filesystem::path& wav, const std::filesystem::path& aqir, uint32_t version,
                 uint32_t componentId, std::string& error) {
  std::ifstream in(wav, std::ios::binary);
  if (!in) {
    error = "cannot read " + wav.string();
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() + VL::MEDIA::kImpulseResponseHeaderBytes + 3 > VL::MEDIA::kMaxImpulseResponseFileBytes) {
    error = wav.string() + " is larger than an impulse-response file may be";
    return false;
  }
  VL::GP::MemoryStorage storage;
  storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  VL::MEDIA::WaveDecoderStream probe;
  if (bytes.empty() || !probe.attach(&storage, true, false) || !probe.open()) {
    error = wav.string() + " is not a WAV file the product reads";
    return false;
  }
  probe.close();
  // Readers refuse a payload shorter than its RIFF size (a cut file).
  uint32_t riffSize = 0;
  for (int i = 0; i < 4; ++i) riffSize |= uint32_t(bytes[4 + size_t(i)]) << (8 * i);
  if (uint64_t(riffSize) + 8 > bytes.size()) {
    error = wav.string() + " is shorter than its RIFF size";
    return false;
  }
  return writeFileAtomically(aqir, VL::MEDIA::encodeImpulseResponseFile(bytes, version, componentId), error);
}

}  // namespace IrGen
