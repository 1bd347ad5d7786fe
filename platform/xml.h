#pragma once

// The XML document helper: one small layer over the Xerces-C 3 DOM through
// which every XML document of the system is read and written.
//
// Names and texts are UTF-8 here and UTF-16 inside the parser. Documents are
// read from files, streams and memory, written pretty-printed as UTF-8, and
// stored in binary streams as an "XML " block:
//   u32 tag 0x584D4C20, u32 version (1 written; 0 and 1 read), u32 byte
//   length, then the text,
// the three numbers in the stream's byte order. Reading never trusts the
// input: a malformed document, a bad block header or a length beyond the data
// makes the read fail cleanly with an empty document. Parsing never loads
// external DTDs or entities, limits entity expansion and refuses documents
// whose elements nest deeper than kMaxXmlElementDepth.
//
// initXml must have run before documents are used (the application module's
// start-up does it); without it every operation fails cleanly.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
class DOMDocument;
XERCES_CPP_NAMESPACE_END

namespace VL::GP {

class Stream;

// The tag of the XML block in binary streams ("XML " when stored big-endian).
constexpr std::uint32_t kXmlBlockTag = 0x584D4C20u;
constexpr std::uint32_t kXmlBlockVersion = 1;
// The deepest nesting of elements a document that is read may have.
constexpr std::size_t kMaxXmlElementDepth = 256;

// Starts the XML library with the locale "en_US"; returns true. A second call
// without deinitXml is a failed internal check. An initialisation error of
// the library is swallowed (the helper then counts as started, and documents
// fail to read and create).
bool initXml();
// Terminates the XML library when initXml started it.
void deinitXml();
bool isXmlInitialised();

// A UTF-8 text with typed conversions; attribute and element texts are
// exchanged as XmlValue. Conversions ignore the process locale: numbers are
// always written and read with ".".
class XmlValue {
 public:
  XmlValue() = default;
  XmlValue(std::string text) : text_(std::move(text)) {}   // NOLINT: implicit by design
  XmlValue(const char* text) : text_(text ? text : "") {}  // NOLINT

  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  bool empty() const { return text_.empty(); }
  operator const std::string&() const { return text_; }  // NOLINT
  bool operator==(const XmlValue& other) const { return text_ == other.text_; }
  bool operator!=(const XmlValue& other) const { return text_ != other.text_; }

  // Moves a text into the value.
  void assign(std::string text) { text_ = std::move(text); }

  // The number at the start of the text (leading white space skipped); 0 for
  // an empty text, a text with a byte outside 1..127, or one that does not
  // start with a number.
  std::int32_t toInt() const { return toInt(text_); }
  std::uint32_t toUInt() const { return toUInt(text_); }
  float toFloat() const { return toFloat(text_); }
  static std::int32_t toInt(std::string_view text);
  static std::uint32_t toUInt(std::string_view text);
  static float toFloat(std::string_view text);

  // Decimal text; fromFloat as printf "%f" (six decimals, ".").
  static XmlValue fromInt(std::int32_t value);
  static XmlValue fromUInt(std::uint32_t value);
  static XmlValue fromFloat(float value);
  // Base64 text of the bytes.
  static XmlValue fromBinary(const void* bytes, std::size_t length);
  // Decodes the Base64 text into the buffer; false (buffer unchanged) when
  // the text does not decode or the bytes do not fit. `decodedLength`, when
  // given, receives the number of bytes decoded.
  bool toBinary(void* buffer, std::size_t capacity, std::size_t* decodedLength = nullptr) const;
  static bool toBinary(std::string_view text, void* buffer, std::size_t capacity, std::size_t* decodedLength = nullptr);

 private:
  std::string text_;
};

// A handle of one DOM node (may be null). Navigation moves the handle; a
// failed move leaves it where it was. Handles stay valid while their
// document lives.
class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(XERCES_CPP_NAMESPACE::DOMNode* node) : node_(node) {}

  XERCES_CPP_NAMESPACE::DOMNode* domNode() const { return node_; }
  bool isNull() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  bool isElement() const;
  bool operator==(const XmlNode& other) const { return node_ == other.node_; }
  bool operator!=(const XmlNode& other) const { return node_ != other.node_; }

  // The node's name ("" for a null handle); hasName compares exactly.
  std::string getName() const;
  bool hasName(std::string_view name) const;

  // Attributes (elements only). getAttribute copies the value and returns
  // true when the attribute exists; otherwise `value` is left as it was.
  bool getAttribute(std::string_view name, std::string& value) const;
  bool getAttribute(std::string_view name, XmlValue& value) const;
  // The value, or an empty text when absent.
  XmlValue getAttributeText(std::string_view name) const;
  // Assigns the value only when present.
  bool readAttribute(std::string_view name, std::string& text) const;
  // Number of attributes of an element, 0 for other nodes.
  int attributeCount() const;
  // Sets (or replaces) an attribute; false for a null or non-element node or
  // a name the DOM refuses.
  bool setAttribute(std::string_view name, const XmlValue& value);
  bool setAttribute(std::string_view name, const char* value);

  // Appends a new element (with a text child when a text is given) and
  // returns it; null when this handle is null or the name is refused.
  XmlNode appendChildElement(std::string_view name);
  XmlNode appendChildElement(std::string_view name, std::string_view text);
  // The same with the new element handed out; false when it failed.
  bool appendChildElement(std::string_view name, XmlNode& child);
  bool appendChildElement(std::string_view name, std::string_view text, XmlNode& child);
  // Appends an existing node of the same document.
  bool appendChild(const XmlNode& node);
  // Appends a deep copy of a node of any document (its attributes, text
  // and descendants); the copy, or null when it failed.
  XmlNode appendCopyOf(const XmlNode& node);
  // Removes the child and releases it; the child handle becomes null.
  void removeChild(XmlNode& child);
  // Removes the first child element with this name; false when there is
  // none.
  bool removeChildElement(std::string_view name);

  // Moves to the first child element / the next sibling element / the
  // parent; false (handle unchanged) when there is none.
  bool firstChildElement();
  bool nextSiblingElement();
  bool moveToParent();
  void toParent() { moveToParent(); }

  // The element's text: the value of its last text child; "" without one.
  std::string getText() const;
  // Replaces the value of the first text child, or appends a text child.
  void setText(std::string_view text);

 private:
  XERCES_CPP_NAMESPACE::DOMNode* node_ = nullptr;
};

// One DOM document, owned.
class Document {
 public:
  Document() = default;
  ~Document();
  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Replaces the content with a new document holding one root element.
  bool create(std::string_view rootName);
  // Releases the content.
  void clear();
  bool isEmpty() const { return document_ == nullptr; }

  // Replaces the content with a document read from the stream. With length
  // 0 the stream holds an XML block (tag, version 0 or 1, length, text);
  // otherwise `length` bytes of plain XML text. False, with an empty
  // document, on a bad block header, a length beyond the data, a failing
  // stream or a malformed document.
  bool readFromStream(Stream& stream, std::uint32_t length = 0);
  // Reads a whole file of plain XML text; false when it cannot be opened or
  // parsed.
  bool readFile(const std::filesystem::path& path);
  bool readFile(const std::u16string& path);
  // Parses XML text held in memory.
  bool readFromMemory(const void* data, std::size_t size);
  bool readFromString(std::string_view text) { return readFromMemory(text.data(), text.size()); }

  // Serialises the document pretty-printed as UTF-8. With the header an XML
  // block is written. False when the document is empty or the stream's
  // storage failed.
  bool write(Stream& stream, bool withHeader) const;
  // Writes the file (without header) through a temporary file beside it that
  // replaces it at the end; false when it cannot be written (the old file is
  // then unchanged).
  bool writeFile(const std::filesystem::path& path) const;
  bool writeFile(const std::u16string& path) const;
  // Appends the serialised text to the bytes.
  bool writeToBytes(std::vector<std::uint8_t>& bytes) const;
  // The serialised text ("" for an empty document).
  std::string toString() const;

  // index -1: the first child of the document that is an element; any other
  // index: the child at that position when it is an element.
  bool getRootElement(XmlNode& element, int index = -1) const;
  XmlNode rootElement() const;

  // A copy of a node of another document, owned by this one (not yet
  // attached anywhere); null on failure.
  XmlNode importNode(const XmlNode& node, bool deep);

  XERCES_CPP_NAMESPACE::DOMDocument* domDocument() const { return document_; }

 private:
  bool parse(const std::uint8_t* data, std::size_t size);
  bool serialise(std::string& out) const;

  XERCES_CPP_NAMESPACE::DOMDocument* document_ = nullptr;
};

}  // namespace VL::GP

// The document layer is also known under the XML namespace.
namespace VL::XML {
using VL::GP::Document;
using VL::GP::XmlNode;
using VL::GP::XmlValue;
}  // namespace VL::XML
