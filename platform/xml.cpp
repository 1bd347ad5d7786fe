#include "platform/xml.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>

#include <fmt/format.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "platform/assertions.h"
#include "platform/debug_log.h"
#include "platform/file_io.h"
#include "platform/identifiers.h"
#include "platform/stream.h"
#include "platform/text.h"

namespace VL::GP {

namespace X = XERCES_CPP_NAMESPACE;

namespace {

std::mutex initMutex;
bool xmlInitialised = false;         // initXml ran (even when the library failed)
std::atomic<bool> libraryUp{false};  // the XML library is usable

// Most entity expansions one document may cause.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

constexpr const char* kReadChannel = "+VLXML.Document.read";

std::u16string wide(std::string_view text) { return utf8ToWide(text); }

std::string narrow(const XMLCh* text) {
  std::string out;
  if (text) assignUtf8FromWide(out, text, -1);
  return out;
}

// Counts the errors the parser reports; warnings are ignored.
class CountingErrorHandler : public X::ErrorHandler {
 public:
  void warning(const X::SAXParseException&) override {}
  void error(const X::SAXParseException&) override { ++errors; }
  void fatalError(const X::SAXParseException&) override { ++errors; }
  void resetErrors() override { errors = 0; }
  int errors = 0;
};

// The DOM parser with a bound on element nesting. The DOM and the code that
// walks or writes it recurse over the depth (and pretty-printing indents
// every level), so a document nested deeper than any real one is refused
// while it is read rather than exhausting the stack or the memory later.
class BoundedDomParser : public X::XercesDOMParser {
 public:
  struct TooDeep {};

  void startElement(const X::XMLElementDecl& elemDecl, const unsigned int urlId, const XMLCh* const elemPrefix,
                    const X::RefVectorOf<X::XMLAttr>& attrList, const XMLSize_t attrCount, const bool isEmpty,
                    const bool isRoot) override {
    if (depth_ >= kMaxXmlElementDepth) throw TooDeep();
    // An empty element gets no end call.
    if (!isEmpty) ++depth_;
    X::XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
  }
  void endElement(const X::XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                  const XMLCh* const elemPrefix) override {
    if (depth_ > 0) --depth_;
    X::XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
  }

 private:
  std::size_t depth_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Library start and end

bool initXml() {
  std::lock_guard<std::mutex> lock(initMutex);
  if (xmlInitialised) assertionFailed("vlxml/src/init_xml", 36, nullptr);
  xmlInitialised = true;
  try {
    X::XMLPlatformUtils::Initialize("en_US");
    libraryUp.store(true);
  } catch (...) {
    // Swallowed: the helper counts as started; documents fail to read.
    libraryUp.store(false);
  }
  return true;
}

void deinitXml() {
  std::lock_guard<std::mutex> lock(initMutex);
  if (!xmlInitialised) return;
  if (libraryUp.exchange(false)) {
    try {
      X::XMLPlatformUtils::Terminate();
    } catch (...) {
    }
  }
  xmlInitialised = false;
}

bool isXmlInitialised() {
  std::lock_guard<std::mutex> lock(initMutex);
  return xmlInitialised;
}

// ---------------------------------------------------------------------------
// XmlValue

namespace {

template <typename T>
T extractNumber(std::string_view text) {
  if (!isNonEmptyAscii(text)) return T(0);
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  T value{};
  if (!(in >> value)) return T(0);
  return value;
}

}  // namespace

std::int32_t XmlValue::toInt(std::string_view text) { return extractNumber<std::int32_t>(text); }
std::uint32_t XmlValue::toUInt(std::string_view text) { return extractNumber<std::uint32_t>(text); }
float XmlValue::toFloat(std::string_view text) { return extractNumber<float>(text); }

XmlValue XmlValue::fromInt(std::int32_t value) { return XmlValue(fmt::format("{}", value)); }
XmlValue XmlValue::fromUInt(std::uint32_t value) { return XmlValue(fmt::format("{}", value)); }
// fmt never uses the process locale: the decimal point is always ".".
XmlValue XmlValue::fromFloat(float value) { return XmlValue(fmt::format("{:f}", static_cast<double>(value))); }

XmlValue XmlValue::fromBinary(const void* bytes, std::size_t length) { return XmlValue(base64Encode(bytes, length)); }

bool XmlValue::toBinary(void* buffer, std::size_t capacity, std::size_t* decodedLength) const {
  return toBinary(text_, buffer, capacity, decodedLength);
}

bool XmlValue::toBinary(std::string_view text, void* buffer, std::size_t capacity, std::size_t* decodedLength) {
  std::vector<std::uint8_t> decoded;
  try {
    decoded = decodeBase64(text);
  } catch (const std::exception&) {
    return false;  // not Base64
  }
  if (decoded.size() > capacity) return false;
  if (!decoded.empty()) std::memcpy(buffer, decoded.data(), decoded.size());
  if (decodedLength) *decodedLength = decoded.size();
  return true;
}

// ---------------------------------------------------------------------------
// XmlNode

bool XmlNode::isElement() const { return node_ && node_->getNodeType() == X::DOMNode::ELEMENT_NODE; }

std::string XmlNode::getName() const { return node_ ? narrow(node_->getNodeName()) : std::string(); }

bool XmlNode::hasName(std::string_view name) const { return node_ && getName() == name; }

bool XmlNode::getAttribute(std::string_view name, std::string& value) const {
  if (!isElement()) return false;
  const X::DOMNamedNodeMap* attributes = node_->getAttributes();
  if (!attributes) return false;
  const std::u16string wanted = wide(name);
  const XMLSize_t count = attributes->getLength();
  for (XMLSize_t i = 0; i < count; ++i) {
    const X::DOMNode* attribute = attributes->item(i);
    if (attribute && wanted == attribute->getNodeName()) {
      value = narrow(attribute->getNodeValue());
      return true;
    }
  }
  return false;
}

bool XmlNode::getAttribute(std::string_view name, XmlValue& value) const {
  std::string text;
  if (!getAttribute(name, text)) return false;
  value.assign(std::move(text));
  return true;
}

XmlValue XmlNode::getAttributeText(std::string_view name) const {
  std::string text;
  getAttribute(name, text);
  return XmlValue(std::move(text));
}

bool XmlNode::readAttribute(std::string_view name, std::string& text) const { return getAttribute(name, text); }

int XmlNode::attributeCount() const {
  if (!isElement() || !node_->getAttributes()) return 0;
  return static_cast<int>(node_->getAttributes()->getLength());
}

bool XmlNode::setAttribute(std::string_view name, const XmlValue& value) {
  if (!isElement()) return false;
  try {
    static_cast<X::DOMElement*>(node_)->setAttribute(wide(name).c_str(), wide(value.str()).c_str());
    return true;
  } catch (const X::DOMException&) {
    return false;
  }
}

bool XmlNode::setAttribute(std::string_view name, const char* value) { return setAttribute(name, XmlValue(value)); }

bool XmlNode::appendChildElement(std::string_view name, XmlNode& child) {
  if (!node_) return false;
  X::DOMDocument* owner = node_->getNodeType() == X::DOMNode::DOCUMENT_NODE ? static_cast<X::DOMDocument*>(node_)
                                                                            : node_->getOwnerDocument();
  if (!owner) return false;
  try {
    X::DOMElement* element = owner->createElement(wide(name).c_str());
    node_->appendChild(element);
    child = XmlNode(element);
    return true;
  } catch (const X::DOMException&) {
    return false;
  }
}

bool XmlNode::appendChildElement(std::string_view name, std::string_view text, XmlNode& child) {
  XmlNode element;
  if (!appendChildElement(name, element)) return false;
  try {
    element.node_->appendChild(element.node_->getOwnerDocument()->createTextNode(wide(text).c_str()));
  } catch (const X::DOMException&) {
    return false;
  }
  child = element;
  return true;
}

XmlNode XmlNode::appendChildElement(std::string_view name) {
  XmlNode child;
  appendChildElement(name, child);
  return child;
}

XmlNode XmlNode::appendChildElement(std::string_view name, std::string_view text) {
  XmlNode child;
  appendChildElement(name, text, child);
  return child;
}

bool XmlNode::appendChild(const XmlNode& node) {
  if (!node_ || !node.node_) return false;
  try {
    node_->appendChild(node.node_);
    return true;
  } catch (const X::DOMException&) {
    return false;
  }
}

XmlNode XmlNode::appendCopyOf(const XmlNode& node) {
  if (!node_ || !node.node_) return XmlNode();
  X::DOMDocument* owner = node_->getNodeType() == X::DOMNode::DOCUMENT_NODE ? static_cast<X::DOMDocument*>(node_)
                                                                            : node_->getOwnerDocument();
  if (owner == nullptr) return XmlNode();
  try {
    X::DOMNode* copy = owner->importNode(node.node_, true);
    node_->appendChild(copy);
    return XmlNode(copy);
  } catch (const X::DOMException&) {
    return XmlNode();
  }
}

void XmlNode::removeChild(XmlNode& child) {
  if (node_ && child.node_) {
    try {
      X::DOMNode* removed = node_->removeChild(child.node_);
      if (removed) removed->release();
    } catch (const X::DOMException&) {
      // Not a child of this node: nothing to remove.
    }
  }
  child.node_ = nullptr;
}

bool XmlNode::removeChildElement(std::string_view name) {
  XmlNode child = *this;
  if (!child.firstChildElement()) return false;
  do {
    if (child.hasName(name)) {
      removeChild(child);
      return true;
    }
  } while (child.nextSiblingElement());
  return false;
}

bool XmlNode::firstChildElement() {
  if (!node_) return false;
  for (X::DOMNode* n = node_->getFirstChild(); n; n = n->getNextSibling()) {
    if (n->getNodeType() == X::DOMNode::ELEMENT_NODE) {
      node_ = n;
      return true;
    }
  }
  return false;
}

bool XmlNode::nextSiblingElement() {
  if (!node_) return false;
  for (X::DOMNode* n = node_->getNextSibling(); n; n = n->getNextSibling()) {
    if (n->getNodeType() == X::DOMNode::ELEMENT_NODE) {
      node_ = n;
      return true;
    }
  }
  return false;
}

bool XmlNode::moveToParent() {
  if (!node_) return false;
  X::DOMNode* parent = node_->getParentNode();
  if (!parent) return false;
  node_ = parent;
  return true;
}

std::string XmlNode::getText() const {
  if (!node_) return {};
  const X::DOMNode* last = nullptr;
  for (X::DOMNode* n = node_->getFirstChild(); n; n = n->getNextSibling()) {
    const auto type = n->getNodeType();
    if (type == X::DOMNode::TEXT_NODE || type == X::DOMNode::CDATA_SECTION_NODE) last = n;
  }
  return last ? narrow(last->getNodeValue()) : std::string();
}

void XmlNode::setText(std::string_view text) {
  if (!node_) return;
  const std::u16string value = wide(text);
  try {
    for (X::DOMNode* n = node_->getFirstChild(); n; n = n->getNextSibling()) {
      if (n->getNodeType() == X::DOMNode::TEXT_NODE) {
        n->setNodeValue(value.c_str());
        return;
      }
    }
    X::DOMDocument* owner = node_->getOwnerDocument();
    if (owner) node_->appendChild(owner->createTextNode(value.c_str()));
  } catch (const X::DOMException&) {
  }
}

// ---------------------------------------------------------------------------
// Document

Document::~Document() { clear(); }

Document::Document(Document&& other) noexcept : document_(other.document_) { other.document_ = nullptr; }

Document& Document::operator=(Document&& other) noexcept {
  if (this != &other) {
    clear();
    document_ = other.document_;
    other.document_ = nullptr;
  }
  return *this;
}

void Document::clear() {
  if (document_) {
    try {
      document_->release();
    } catch (...) {
    }
    document_ = nullptr;
  }
}

bool Document::create(std::string_view rootName) {
  clear();
  if (!libraryUp.load()) return false;
  try {
    static const XMLCh kCore[] = u"Core";
    X::DOMImplementation* impl = X::DOMImplementationRegistry::getDOMImplementation(kCore);
    if (!impl) return false;
    document_ = impl->createDocument(nullptr, wide(rootName).c_str(), nullptr);
    return document_ != nullptr;
  } catch (...) {
    clear();
    return false;
  }
}

bool Document::parse(const std::uint8_t* data, std::size_t size) {
  clear();
  if (!libraryUp.load()) return false;
  try {
    BoundedDomParser parser;
    CountingErrorHandler errors;
    X::SecurityManager security;
    security.setEntityExpansionLimit(kEntityExpansionLimit);
    parser.setValidationScheme(X::XercesDOMParser::Val_Never);
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setCreateEntityReferenceNodes(false);
    parser.setErrorHandler(&errors);
    X::MemBufInputSource source(data, size, "XMLParser", false);
    parser.parse(source);
    if (errors.errors > 0 || parser.getErrorCount() > 0) return false;
    document_ = parser.adoptDocument();
    if (document_ && !document_->getDocumentElement()) clear();
    return document_ != nullptr;
  } catch (const BoundedDomParser::TooDeep&) {
    if (debugChannelEnabled(kReadChannel))
      debugLog(kReadChannel, fmt::format("document nested deeper than {} elements", kMaxXmlElementDepth));
  } catch (const std::exception& e) {
    if (debugChannelEnabled(kReadChannel))
      debugLog(kReadChannel, fmt::format("exception during Document::read: {}", e.what()));
  } catch (...) {
    // Parser and DOM errors (XMLException, DOMException, SAXException,
    // OutOfMemoryException): the read fails.
  }
  clear();
  return false;
}

bool Document::readFromMemory(const void* data, std::size_t size) {
  if (!data && size) {
    clear();
    return false;
  }
  return parse(static_cast<const std::uint8_t*>(data), size);
}

bool Document::readFromStream(Stream& stream, std::uint32_t length) {
  clear();
  if (!stream.good()) return false;
  std::uint64_t textLength = length;
  if (length == 0) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (!stream.good() || tag != kXmlBlockTag || version > kXmlBlockVersion) return false;
    textLength = stream.readUInt32();
    if (!stream.good()) return false;
  }
  std::string text;
  if (!stream.readExactly(textLength, text)) return false;
  return parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool Document::readFile(const std::filesystem::path& path) {
  clear();
  const auto text = readFileText(path, std::numeric_limits<std::size_t>::max());
  return text && parse(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
}

bool Document::readFile(const std::u16string& path) { return readFile(std::filesystem::path(path)); }

bool Document::serialise(std::string& out) const {
  out.clear();
  if (!document_) return false;
  try {
    static const XMLCh kLs[] = u"LS";
    X::DOMImplementation* impl = X::DOMImplementationRegistry::getDOMImplementation(kLs);
    if (!impl) return false;
    std::unique_ptr<X::DOMLSSerializer, void (*)(X::DOMLSSerializer*)> serializer(
        static_cast<X::DOMImplementationLS*>(impl)->createLSSerializer(), [](X::DOMLSSerializer* s) { s->release(); });
    X::DOMConfiguration* config = serializer->getDomConfig();
    if (config->canSetParameter(X::XMLUni::fgDOMWRTFormatPrettyPrint, true))
      config->setParameter(X::XMLUni::fgDOMWRTFormatPrettyPrint, true);
    std::unique_ptr<X::DOMLSOutput, void (*)(X::DOMLSOutput*)> output(
        static_cast<X::DOMImplementationLS*>(impl)->createLSOutput(), [](X::DOMLSOutput* o) { o->release(); });
    X::MemBufFormatTarget target(1023);
    static const XMLCh kUtf8[] = u"UTF-8";
    output->setEncoding(kUtf8);
    output->setByteStream(&target);
    if (!serializer->write(document_, output.get())) return false;
    out.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
    return true;
  } catch (...) {
    out.clear();
    return false;
  }
}

std::string Document::toString() const {
  std::string text;
  serialise(text);
  return text;
}

bool Document::write(Stream& stream, bool withHeader) const {
  std::string text;
  if (!serialise(text)) return false;
  if (withHeader) {
    VL_GP_ASSERT(text.size() <= std::numeric_limits<std::uint32_t>::max(), "XML text longer than 4 GiB");
    stream.writeUInt32(kXmlBlockTag);
    stream.writeUInt32(kXmlBlockVersion);
    stream.writeUInt32(static_cast<std::uint32_t>(text.size()));
  }
  if (!text.empty() && stream.writeBytes(text.data(), text.size()) != text.size()) return false;
  return stream.good();
}

bool Document::writeToBytes(std::vector<std::uint8_t>& bytes) const {
  std::string text;
  if (!serialise(text)) return false;
  bytes.insert(bytes.end(), text.begin(), text.end());
  return true;
}

bool Document::writeFile(const std::filesystem::path& path) const {
  std::string text;
  return serialise(text) && writeFileAtomically(path, text);
}

bool Document::writeFile(const std::u16string& path) const { return writeFile(std::filesystem::path(path)); }

bool Document::getRootElement(XmlNode& element, int index) const {
  if (!document_) return false;
  if (index == -1) {
    for (X::DOMNode* n = document_->getFirstChild(); n; n = n->getNextSibling()) {
      if (n->getNodeType() == X::DOMNode::ELEMENT_NODE) {
        element = XmlNode(n);
        return true;
      }
    }
    return false;
  }
  if (index < 0) return false;
  X::DOMNodeList* children = document_->getChildNodes();
  if (!children || static_cast<XMLSize_t>(index) >= children->getLength()) return false;
  X::DOMNode* n = children->item(static_cast<XMLSize_t>(index));
  if (!n || n->getNodeType() != X::DOMNode::ELEMENT_NODE) return false;
  element = XmlNode(n);
  return true;
}

XmlNode Document::rootElement() const {
  XmlNode element;
  getRootElement(element);
  return element;
}

XmlNode Document::importNode(const XmlNode& node, bool deep) {
  if (!document_ || !node.domNode()) return XmlNode();
  try {
    return XmlNode(document_->importNode(node.domNode(), deep));
  } catch (...) {
    return XmlNode();
  }
}

}  // namespace VL::GP
