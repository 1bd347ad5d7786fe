#include "platform/translations.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/assertions.h"
#include "platform/platform_library.h"
#include "platform/resource_registry.h"
#include "platform/stream.h"

namespace VL::GP {

namespace {

// Longest string, and most bytes of strings in all, taken from a catalogue
// whose storage cannot tell its size.
constexpr std::uint64_t kMaxUnsizedString = 16u << 20;

TranslationCatalogue& loadedCatalogue(TranslationCatalogue& catalogue, const char* name) {
  const std::string language = languageCode();
  if (!language.empty()) loadTranslationCatalogue(catalogue, name, language);
  return catalogue;
}

// Reads one catalogue string (length and offset from the table entry at
// `entry`) into `out`, cut at its first zero byte. False when it does not fit
// the catalogue or the bytes left in `budget`: the strings of a catalogue do
// not overlap, so all of them together are never longer than the catalogue,
// and table entries that point into the same bytes again and again cannot
// make the reader copy and keep far more than it was given.
bool readCatalogueString(Stream& stream, std::uint64_t entry, std::string& out, std::uint64_t& budget) {
  IStorage* storage = stream.storage();
  const std::int64_t size = storage->size();
  if (size >= 0 && entry + 8 > static_cast<std::uint64_t>(size)) return false;
  stream.seek(static_cast<std::int64_t>(entry), 0);
  const std::uint32_t length = stream.readUInt32();
  const std::uint32_t offset = stream.readUInt32();
  if (!stream.good()) return false;
  const std::uint64_t end = static_cast<std::uint64_t>(offset) + length;
  if (size >= 0 ? end > static_cast<std::uint64_t>(size) : length > kMaxUnsizedString) return false;
  if (length > budget) return false;
  budget -= length;
  stream.seek(offset, 0);
  out.assign(length, '\0');
  if (length != 0 && stream.readBytes(out.data(), length) != length) return false;
  const std::size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return true;
}

std::mutex formatMutex;
std::map<const char*, std::pair<std::string, boost::format>>& formatCache() {
  static std::map<const char*, std::pair<std::string, boost::format>> cache;
  return cache;
}

std::atomic<bool> formatErrorShown{false};

}  // namespace

std::string TranslationCatalogue::translate(const char* text) {
  if (!text) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  auto cached = cache_.find(text);
  // The address is the key; the text is compared as well, so that a text
  // that is not a literal never picks up another text's translation.
  if (cached != cache_.end() && cached->second.first == text) return cached->second.second;
  auto entry = entries_.find(text);
  std::string result = entry != entries_.end() ? entry->second : std::string(text);
  cache_[text] = {text, result};
  return result;
}

void TranslationCatalogue::setEntry(const std::string& source, const std::string& translation) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[source] = translation;
  cache_.clear();
}

void TranslationCatalogue::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  cache_.clear();
}

std::size_t TranslationCatalogue::entryCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

std::map<std::string, std::string> TranslationCatalogue::entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

TranslationCatalogue& applicationCatalogue() {
  static TranslationCatalogue& catalogue = loadedCatalogue(*new TranslationCatalogue, "application");
  return catalogue;
}

TranslationCatalogue& libCatalogue() {
  static TranslationCatalogue& catalogue = loadedCatalogue(*new TranslationCatalogue, "lib");
  return catalogue;
}

bool loadTranslationCatalogue(TranslationCatalogue& catalogue, const std::string& name, const std::string& language) {
  const std::string resource = language.empty() ? name : name + "_" + language;
  ResourceStream stream;
  EmbeddedFile file;  // keeps the bytes alive while they are read
  if (findEmbeddedFile("LOCA/" + resource, file) && stream.attachMemory(file.data, file.size)) {
    return readTranslationCatalogue(catalogue, stream);
  }
  if (!stream.attachEmbedded(resource)) return false;
  return readTranslationCatalogue(catalogue, stream);
}

bool readTranslationCatalogue(TranslationCatalogue& catalogue, Stream& stream) {
  if (!stream.good()) return false;
  const std::uint32_t magic = stream.readUInt32();
  if (!stream.good()) return false;
  if (magic == kMessageCatalogueMagicSwapped)
    stream.setByteOrder(stream.byteOrder() == 1 ? 2 : 1);
  else if (magic != kMessageCatalogueMagic)
    return false;
  const std::uint32_t revision = stream.readUInt32();
  if (!stream.good() || revision != 0) return false;
  const std::uint32_t count = stream.readUInt32();
  const std::uint32_t sources = stream.readUInt32();
  const std::uint32_t translations = stream.readUInt32();
  if (!stream.good()) return false;

  std::string source;
  std::string translation;
  const std::int64_t catalogueSize = stream.storage()->size();
  std::uint64_t budget = catalogueSize >= 0 ? static_cast<std::uint64_t>(catalogueSize) : kMaxUnsizedString;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t sourceEntry = sources + 8ull * i;
    IStorage* storage = stream.storage();
    const std::int64_t size = storage->size();
    if (size >= 0 && sourceEntry + 8 > static_cast<std::uint64_t>(size)) return false;
    stream.seek(static_cast<std::int64_t>(sourceEntry), 0);
    const std::uint32_t length = stream.readUInt32();
    if (!stream.good()) return false;
    if (length == 0) continue;  // the catalogue's header entry
    if (!readCatalogueString(stream, sourceEntry, source, budget)) return false;
    if (!readCatalogueString(stream, translations + 8ull * i, translation, budget)) return false;
    if (source.empty()) continue;
    catalogue.setEntry(source, translation);
  }
  return true;
}

std::string translateMessage(const char* text) { return applicationCatalogue().translate(text); }

boost::format translatedFormat(const char* format) {
  if (!format) format = "";
  std::lock_guard<std::mutex> lock(formatMutex);
  auto& cache = formatCache();
  auto cached = cache.find(format);
  if (cached != cache.end() && cached->second.first == format) return cached->second.second;
  boost::format f(applicationCatalogue().translate(format));
  f.exceptions(boost::io::all_error_bits);
  cache.insert_or_assign(format, std::make_pair(std::string(format), f));
  return f;
}

std::string DETAIL::formatFailed(const char* errorText, const char* format) {
  return reportFormatError(errorText, format);
}

std::string reportFormatError(const char* errorText, const char* formatText) {
  if (!formatErrorShown.exchange(true)) {
    std::string message = "Internationalization exception:\n";
    message += errorText ? errorText : "";
    message += "\n( '";
    message += formatText ? formatText : "???";
    message += "' )";
    showMessageBox(CharSequence<char>(message), Message::kOk, Message::kButtonNone, Message::kIconNone, nullptr);
  }
  return formatText ? libCatalogue().translate(formatText) : std::string();
}

}  // namespace VL::GP
