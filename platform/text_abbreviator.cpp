#include "platform/text_abbreviator.h"

#include "platform/known_folders.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace VL::GP {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool isAsciiAlnum(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x80 && std::isalnum(u) != 0;
}

void validateUtf8(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) decodeUtf8(text, pos);
}

// One abbreviation: the text, the width and the two functions.
class Abbreviation {
 public:
  Abbreviation(const std::string& marker, int width, const TextAbbreviator::MeasureFunction& measure,
               const TextAbbreviator::FittingPrefixFunction& fittingPrefix)
      : marker_(marker), width_(width), measure_(measure), fittingPrefix_(fittingPrefix) {}

  int measure(const std::string& text) const { return measure_(text.c_str()); }
  bool fits(const std::string& text) const { return measure(text) <= width_; }

  // Bytes of `text` that fit `width`, kept inside the text.
  std::size_t prefix(const std::string& text, int width) const {
    const int bytes = fittingPrefix_(text.c_str(), width);
    if (bytes <= 0) return 0;
    return std::min(static_cast<std::size_t>(bytes), text.size());
  }

  // The marker's width, 0 when it does not fit at all.
  int markerWidth() const {
    const int m = measure(marker_);
    return m > width_ ? 0 : m;
  }

  static std::size_t nextCodePoint(const std::string& text, std::size_t pos) {
    decodeUtf8(text, pos);
    return pos;
  }
  static std::size_t previousCodePoint(const std::string& text, std::size_t pos) {
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && isContinuation(text[pos])) --pos;
    return pos;
  }

  std::string elideEnd(const std::string& text) const {
    const int m = markerWidth();
    std::size_t p = prefix(text, width_ - m);
    if (m == 0) return text.substr(0, p);
    bool moved = false;
    while (p > 0 && !fits(text.substr(0, p) + marker_)) {
      p = previousCodePoint(text, p);
      moved = true;
    }
    if (!moved) {
      while (p < text.size()) {
        const std::size_t q = nextCodePoint(text, p);
        if (!fits(text.substr(0, q) + marker_)) break;
        p = q;
      }
    }
    return text.substr(0, p) + marker_;
  }

  std::string elideStart(const std::string& text) const {
    const int m = markerWidth();
    const int skip = std::max(measure(text) - m - width_, 0);
    std::size_t s = prefix(text, skip);
    if (m == 0) return text.substr(s);
    while (s < text.size() && !fits(marker_ + text.substr(s))) s = nextCodePoint(text, s);
    return marker_ + text.substr(s);
  }

  std::string elidePath(const std::string& path) const {
    if (fits(path)) return path;
    if (measure(marker_) > width_) return elideStart(path);
    const std::size_t separators = static_cast<std::size_t>(std::count_if(path.begin(), path.end(), isSeparator));
    if (separators < 2) return elideStart(path);
    const auto separatorBefore = [&](std::size_t pos) {
      for (std::size_t i = pos; i-- > 0;)
        if (isSeparator(path[i])) return i;
      return std::string::npos;
    };
    const auto separatorAfter = [&](std::size_t pos) {
      for (std::size_t i = pos + 1; i < path.size(); ++i)
        if (isSeparator(path[i])) return i;
      return std::string::npos;
    };
    std::size_t first = separatorAfter(static_cast<std::size_t>(-1));
    std::size_t last = separatorBefore(path.size());
    if (last == path.size() - 1) {
      last = separatorBefore(last);
      if (last == first) return elideStart(path);
    }
    const auto candidateFor = [&](std::size_t f, std::size_t l) {
      return path.substr(0, f + 1) + marker_ + path.substr(l);
    };
    std::string candidate = candidateFor(first, last);
    if (!fits(candidate)) return elideStart(path);
    // Within the fixed slack of 10 width units the candidate is good enough.
    constexpr int kSlack = 10;
    if (measure(candidate) >= width_ - kSlack) return candidate;
    bool rightTurn = true;
    for (;;) {
      const std::string best = candidate;
      if (rightTurn)
        last = separatorBefore(last);
      else
        first = separatorAfter(first);
      if (first == std::string::npos || last == std::string::npos || first >= last) return best;
      candidate = candidateFor(first, last);
      if (!fits(candidate)) return best;
      if (measure(candidate) >= width_ - kSlack) return candidate;
      rightTurn = !rightTurn;
    }
  }

  std::string compact(std::string text) const {
    if (width_ <= 0) return {};
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    if (fits(text)) return text;
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return !isAsciiAlnum(c); }), text.end());
    if (fits(text)) return text;
    text.erase(std::unique(text.begin(), text.end()), text.end());
    if (fits(text)) return text;
    for (const char* pair : {"ei", "ie", "ou", "ue"}) {
      if (text.empty()) break;
      for (std::size_t at = text.find(pair, 1); at != std::string::npos; at = text.find(pair, at)) text.erase(at, 2);
      if (fits(text)) return text;
    }
    for (char vowel : {'e', 'a', 'i', 'o', 'u'}) {
      if (text.size() > 1) text.erase(std::remove(text.begin() + 1, text.end(), vowel), text.end());
      if (fits(text)) return text;
    }
    return text.substr(0, prefix(text, width_));
  }

  std::string camelCase(const std::string& text) const {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t end = std::min(text.find(' ', pos), text.size());
      if (end > pos) words.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    const auto join = [&] {
      std::string joined;
      for (const std::string& w : words) joined += w;
      return joined;
    };
    for (std::string& w : words) {
      w.erase(std::remove_if(w.begin(), w.end(), [](char c) { return !isAsciiAlnum(c); }), w.end());
      if (!w.empty()) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    }
    std::string joined = join();
    if (fits(joined)) return joined;
    for (std::string& w : words) w.erase(std::unique(w.begin(), w.end()), w.end());
    joined = join();
    if (fits(joined)) return joined;
    for (std::string& w : words) {
      if (w.size() > 1)
        w.erase(std::remove_if(w.begin() + 1, w.end(),
                               [](char c) { return c == 'e' || c == 'a' || c == 'i' || c == 'o' || c == 'u'; }),
                w.end());
    }
    joined = join();
    if (fits(joined)) return joined;
    for (std::size_t n = 5; n >= 2; --n) {
      for (std::string& w : words) {
        const bool hasDigit = std::any_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!hasDigit && w.size() > n) w.resize(n);
      }
      joined = join();
      if (fits(joined)) return joined;
    }
    return joined.substr(0, prefix(joined, width_));
  }

  std::string replaceWords(std::string text, const std::map<std::string, std::string>& replacements) const {
    for (const auto& [word, shortForm] : replacements) {
      if (word.empty()) continue;
      std::ptrdiff_t at = findIgnoringCase(text, word, 0);
      while (at >= 0) {
        // The match covers as many bytes of the text as the word's code
        // points take there.
        std::size_t end = static_cast<std::size_t>(at);
        for (std::size_t w = 0; w < word.size();) {
          decodeUtf8(word, w);
          end = nextCodePoint(text, end);
        }
        text.replace(static_cast<std::size_t>(at), end - static_cast<std::size_t>(at), shortForm);
        if (fits(text)) return text;
        at = findIgnoringCase(text, word, static_cast<std::size_t>(at) + shortForm.size());
      }
    }
    return camelCase(text);
  }

  std::string elideMiddle(const std::string& text) const {
    if (!marker_.empty() && measure(marker_) > width_) return elideEnd(text);
    const int m = markerWidth();
    const std::string head = text.substr(0, prefix(text, (width_ - m) / 2));
    std::size_t s = prefix(text, std::max(measure(text) - (m + width_) / 2, 0));
    s = std::max(s, head.size());  // the tail never overlaps the head
    while (s < text.size() && !fits(head + marker_ + text.substr(s))) s = nextCodePoint(text, s);
    return head + marker_ + text.substr(s);
  }

  std::string elideMiddleBalanced(const std::string& text) const {
    std::vector<std::size_t> starts;  // byte offset of each code point
    for (std::size_t pos = 0; pos < text.size(); pos = nextCodePoint(text, pos)) starts.push_back(pos);
    starts.push_back(text.size());
    const std::size_t total = starts.size() - 1;
    const auto countBefore = [&](std::size_t byte) {
      return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), byte) - starts.begin());
    };
    const std::size_t h = prefix(text, std::max(width_ / 2, 1));
    const std::size_t n = countBefore(h);
    const std::size_t t = prefix(text, std::max(measure(text) - width_ / 2, 1));
    const std::size_t r = total - countBefore(t);

    std::size_t j = std::min(n, total - std::min(total, std::max<std::size_t>(r, 4)));
    std::size_t tailStart = j;  // code point index where the tail starts
    std::size_t k = total - j;
    std::vector<std::size_t> markerStarts;
    for (std::size_t pos = 0; pos < marker_.size(); pos = nextCodePoint(marker_, pos)) markerStarts.push_back(pos);
    std::size_t m = markerStarts.size();

    const auto build = [&](std::string& head, std::string& marker, std::string& tail) {
      head = text.substr(0, starts[j]);
      marker = marker_.substr(0, m < markerStarts.size() ? markerStarts[m] : marker_.size());
      tail = text.substr(starts[tailStart]);
    };
    std::string head, marker, tail;
    build(head, marker, tail);
    while (j + k + m > 0) {
      if (fits(head + marker + tail)) break;
      if ((j + k < 8 && m >= 3) || (j + k < 4 && m >= 2) || (j + k < 3 && m >= 1)) {
        --m;
      } else if (j >= k || (j > 0 && k <= 4)) {
        --j;
      } else {
        ++tailStart;
        --k;
      }
      build(head, marker, tail);
    }
    while (!head.empty() && head.back() == ' ') head.pop_back();
    tail.erase(0, tail.find_first_not_of(' ') == std::string::npos ? tail.size() : tail.find_first_not_of(' '));
    return head + marker + tail;
  }

 private:
  const std::string& marker_;
  int width_;
  const TextAbbreviator::MeasureFunction& measure_;
  const TextAbbreviator::FittingPrefixFunction& fittingPrefix_;
};

}  // namespace

TextAbbreviator::TextAbbreviator(std::int32_t mode, std::string marker) : mode_(mode), marker_(std::move(marker)) {}

std::string TextAbbreviator::abbreviate(const std::string& text, int width, const MeasureFunction& measure,
                                        const FittingPrefixFunction& fittingPrefix) const {
  if (text.empty()) return {};
  if (mode_ < ElideEnd || mode_ > ElideMiddleBalanced) return text;
  if (!measure) throw std::bad_function_call();
  if (!fittingPrefix) throw std::bad_function_call();
  if (mode_ == CamelCase || mode_ == CamelCaseWithReplacements || mode_ == ElideMiddleBalanced)
    width = std::max(width, 0);
  const Abbreviation abbreviation(marker_, width, measure, fittingPrefix);

  if (mode_ == ElidePathWithFolderNames) {
    const std::string path = DETAIL::replaceKnownFolder(DETAIL::folderNameTable(), text);
    if (abbreviation.fits(path)) return path;
    validateUtf8(path);
    validateUtf8(marker_);
    return abbreviation.elidePath(path);
  }
  if (abbreviation.fits(text)) return text;
  switch (mode_) {
    case Compact:
      return abbreviation.compact(text);
    case CamelCase:
      return abbreviation.camelCase(text);
    case CamelCaseWithReplacements:
      return abbreviation.replaceWords(text, replacements_);
    default:
      break;
  }
  // The remaining modes walk the text code point by code point.
  validateUtf8(text);
  validateUtf8(marker_);
  switch (mode_) {
    case ElideEnd:
      return abbreviation.elideEnd(text);
    case ElideStart:
      return abbreviation.elideStart(text);
    case ElidePath:
      return abbreviation.elidePath(text);
    case ElideMiddle:
      return abbreviation.elideMiddle(text);
    case ElideMiddleBalanced:
      return abbreviation.elideMiddleBalanced(text);
    default:
      return text;
  }
}

std::string elideText(const std::string& text, int width) {
  static const TextAbbreviator abbreviator(TextAbbreviator::ElideEnd, "...");
  return abbreviator.abbreviate(text, width, &TextAbbreviator::codePointCount, &TextAbbreviator::codePointPrefix);
}

int TextAbbreviator::codePointCount(const char* text) {
  if (text == nullptr) return 0;
  int count = 0;
  for (; *text != '\0'; ++text)
    if (!isContinuation(*text)) ++count;
  return count;
}

int TextAbbreviator::codePointPrefix(const char* text, int count) {
  if (text == nullptr || count <= 0) return 0;
  const char* p = text;
  while (*p != '\0') {
    if (!isContinuation(*p)) {
      if (count == 0) break;
      --count;
    }
    ++p;
  }
  return static_cast<int>(p - text);
}

namespace DETAIL {

FolderNameTable buildFolderNameTable(const std::vector<std::string>& folders) {
  FolderNameTable table;
  for (std::string path : folders) {
    if (!path.empty() && isSeparator(path.back())) path.pop_back();
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) continue;
    table[path] = "[" + path.substr(separator + 1) + "]";
  }
  return table;
}

const FolderNameTable& folderNameTable() {
  // Built once, under the thread-safe initialisation of a local static.
  static const FolderNameTable table = [] {
    std::vector<std::string> folders;
    using Getter = std::filesystem::path (*)();
    const Getter getters[] = {getCommonProgramFilesFolder, getHomeFolder, getDocumentsFolder, getMusicFolder,
                              getPicturesFolder};
    for (Getter get : getters) {
      try {
        folders.push_back(get().string());
      } catch (const std::exception&) {
        // A folder the system cannot name simply has no short form.
      }
    }
    return buildFolderNameTable(folders);
  }();
  return table;
}

std::string replaceKnownFolder(const FolderNameTable& table, const std::string& text) {
  // Longest path first; a path matches only as whole folder names.
  for (const auto& [path, shortName] : table) {
    if (path.size() > text.size()) continue;
    if (text.compare(0, path.size(), path) != 0) continue;
    if (text.size() > path.size() && !isSeparator(text[path.size()])) continue;
    return shortName + text.substr(path.size());
  }
  return text;
}

}  // namespace DETAIL

}  // namespace VL::GP
