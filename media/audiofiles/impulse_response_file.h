#pragma once

// The product's impulse-response files (".aqir"): a 72-byte header of
// eighteen little-endian 32-bit words, then a complete RIFF WAVE file whose
// bytes are scrambled word by word.
//
//   offset  0  magic "aqir" packed first character high (the file starts
//              with the bytes r, i, q, a)
//   offset  4  version: 1 for convolution-reverb responses, 2 or more for
//              cabinet responses
//   offset  8  component id: the type id the response was made for
//   offset 12  reserved (one word, then fourteen more up to offset 72)
//   offset 72  payload: each little-endian word XORed with
//              kImpulseResponseScrambleKey
//
// Reading is for cabinet components: the version must be 2 or more and the
// component id the caller's or the control room's (119000). Files above
// 52,428,800 bytes are refused before anything is read; one to three bytes
// after the last whole payload word are ignored; a payload shorter than the
// RIFF size it declares (a cut file) is refused. The reader opens the
// payload with the decoder registered under the type name "aqir"
// (registerImpulseResponseCodecs), so the registrations must have run.
//
// Threads: files are read on the thread that asks for them (never the audio
// thread: reading allocates and blocks).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace VL::GP {
class IStorage;
class MemoryStream;
}  // namespace VL::GP

namespace VL::MEDIA {

class AudioDecoderStream;

// The header's first word, "aqir" with its first character high.
constexpr uint32_t kImpulseResponseMagic = 0x61716972u;
constexpr uint32_t kImpulseResponseHeaderBytes = 72;
constexpr uint32_t kImpulseResponseHeaderWords = 18;
// The version of cabinet responses (reverb responses are version 1).
constexpr uint32_t kCabinetImpulseVersion = 2;
// The eight-channel control room's type id: its responses are accepted by
// every cabinet reader.
constexpr uint32_t kControlRoomComponentId = 119000;
// Largest impulse-response file read, in bytes (50 MiB; exactly this size
// is read).
constexpr uint64_t kMaxImpulseResponseFileBytes = 52428800;
// The key every payload word is XORed with, by the writer and every reader.
constexpr uint32_t kImpulseResponseScrambleKey = 0x5BD1E995u;

// Reads an ".aqir" cabinet response. The extension must be exactly "aqir".
// `payloadStream` receives the descrambled WAV image and must outlive the
// returned reader, which is open (its format read). None for another
// extension, a missing, unreadable, too large or cut file, a wrong magic,
// a version below 2, a component id other than `expectedComponentId` and
// 119000, or a payload the WAV reader refuses.
std::unique_ptr<AudioDecoderStream> openImpulseResponseFile(const std::filesystem::path& path,
                                                            VL::GP::MemoryStream& payloadStream,
                                                            uint32_t expectedComponentId);
// The same over a storage already open at the header's start (the
// extension is the caller's business).
std::unique_ptr<AudioDecoderStream> openImpulseResponseStorage(VL::GP::IStorage& file,
                                                               VL::GP::MemoryStream& payloadStream,
                                                               uint32_t expectedComponentId);

// An ".aqir" file image: the header with the given version and component
// id (reserved words 0) and the WAV image scrambled, padded with zero bytes
// to a whole number of words. Used by the impulse-response generator.
std::vector<uint8_t> encodeImpulseResponseFile(const std::vector<uint8_t>& wavImage, uint32_t version,
                                               uint32_t componentId);

}  // namespace VL::MEDIA
