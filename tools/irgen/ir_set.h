#pragma once

// The cabinet component's response files as the generator writes them:
// for each amplifier index and variation a mono cabinet response of
// kCabinetSeconds and a stereo room response (room_model.h), as 32-bit
// float WAV images (written by the product's own WAV writer) wrapped into
// ".aqir" files of version 2 for component 156000, named as the component
// looks them up (rack/tables/amp_name_lists.h).
//
// Levels do not depend on the rate: the cabinet's magnitude peaks at
// kCabinetPeakDb over 20 Hz to 20 kHz, the room carries the cabinet's
// energy per channel. A response whose samples would leave [-1, 1] (which
// the writer clamps) is an error, as is a file that does not read back
// sample for sample through the product's reader. The output is the same
// byte for byte on every run.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace IrGen {

constexpr double kCabinetSeconds = 0.5;
constexpr double kCabinetPeakDb = 12.0;

struct ResponsePair {
  std::vector<std::vector<float>> cabinet;  // one channel
  std::vector<std::vector<float>> room;     // two channels
};

ResponsePair makeResponsePair(int32_t index, bool variationB, double rate);

// A RIFF WAVE image of 32-bit float samples, channels[c][frame].
std::vector<uint8_t> floatWavImage(const std::vector<std::vector<float>>& channels, uint32_t rate);

// Writes the bytes to a temporary file beside the target and renames it
// over the target.
bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error);

// Writes the four files of every index into the folder (created when
// missing) and checks each by reading it back.
bool generateSet(const std::filesystem::path& folder, double rate, const std::vector<int32_t>& indices,
                 std::string& error);

// Wraps a WAV file as it is into an ".aqir" file; the WAV must open with
// the product's reader.
bool wrapWavFile(const std::filesystem::path& wav, const std::filesystem::path& aqir, uint32_t version,
                 uint32_t componentId, std::string& error);

}  // namespace IrGen
