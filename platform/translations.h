#pragma once

// Translation catalogues: texts shown to the user pass through a catalogue
// before they are formatted.
//
// A catalogue maps a source text to its translation. It is read once per
// process from a module resource named after the catalogue and the language
// ("application_DEU"), in the GNU message catalogue (MO) format, in either
// byte order. Two catalogues exist: "application" for the product's texts and
// "lib" for the library's own error reports. Without a catalogue for the
// language, every text stands for itself.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <boost/format.hpp>

namespace VL::GP {

class Stream;

// The GNU message catalogue magic as read in the catalogue's own byte order.
constexpr std::uint32_t kMessageCatalogueMagic = 0x950412DEu;
// The same magic read from a catalogue of the other byte order.
constexpr std::uint32_t kMessageCatalogueMagicSwapped = 0xDE120495u;

class TranslationCatalogue {
 public:
  // The translation of a text, or the text itself when the catalogue has
  // none. Results are cached by the text's address (texts are literals), and
  // a cached entry is used only when the text at that address is still the
  // same. Safe from any thread.
  std::string translate(const char* text);

  // Stores an entry, replacing an earlier one.
  void setEntry(const std::string& source, const std::string& translation);
  // Removes all entries and cached results.
  void clear();
  std::size_t entryCount() const;
  // A copy of the entries.
  std::map<std::string, std::string> entries() const;

 private:
  mutable std::mutex mutex_;
  std::map<const char*, std::pair<std::string, std::string>> cache_;  // address -> (source, result)
  std::map<std::string, std::string> entries_;
};

// The process-wide "application" catalogue, loaded for languageCode() on
// first use.
TranslationCatalogue& applicationCatalogue();
// The library's own catalogue ("lib"), loaded the same way on first use.
TranslationCatalogue& libCatalogue();

// Loads the catalogue resource "<name>_<language>" (or "<name>" without a
// language): first as a module resource of type "LOCA" (the embedded file
// "LOCA/<resource name>"), then as the embedded file of that name (which
// reports "cannot resolve resource: <name>" on standard error when missing).
// The catalogue stays empty when neither exists. Returns true when a
// catalogue was read.
bool loadTranslationCatalogue(TranslationCatalogue& catalogue, const std::string& name, const std::string& language);

// Reads the entries of an MO catalogue from the stream (its byte order is
// taken from the magic). Stops at the first field that does not fit, and
// where the strings read add up to more bytes than the catalogue holds (or,
// when its size is unknown, 16 MiB), keeping what was read; the header entry
// (empty source) is never stored.
// Returns true when the whole catalogue was read.
bool readTranslationCatalogue(TranslationCatalogue& catalogue, Stream& stream);

// applicationCatalogue().translate(text).
std::string translateMessage(const char* text);

// A copy of the format object of the translated format text (cached per
// format text), with all of boost::format's error reports enabled. Throws
// boost::io::format_error for a format text that does not parse.
boost::format translatedFormat(const char* format);

// Formats a catalogue text with arguments. A formatting error (too many or too
// few arguments, a bad directive) is reported once per process and the format
// text is returned unformatted, translated with the "lib" catalogue.
template <typename... Args>
std::string formatTranslated(const char* format, const Args&... args);
template <typename... Args>
void formatTranslated(std::string& out, const char* format, const Args&... args) {
  out = formatTranslated(format, args...);
}

namespace DETAIL {
std::string formatFailed(const char* errorText, const char* format);
}

template <typename... Args>
std::string formatTranslated(const char* format, const Args&... args) {
  try {
    boost::format f = translatedFormat(format);
    (void)std::initializer_list<int>{((void)(f % args), 0)...};
    return f.str();
  } catch (const boost::io::format_error& e) {
    return DETAIL::formatFailed(e.what(), format);
  }
}

}  // namespace VL::GP
