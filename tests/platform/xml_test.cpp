#include "platform/xml.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <string>
#include <vector>

#include "platform/storage.h"
#include "platform/stream.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::GP;
using ampora_test::TempFolder;

// The XML library is started once for the whole program, as the
// application module does.
class XmlEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(initXml()); }
  void TearDown() override { deinitXml(); }
};
testing::Environment* const xmlEnvironment = testing::AddGlobalTestEnvironment(new XmlEnvironment);

const fs::path kRackFile = fs::path(AMPORA_TEST_DATA_DIR) / "xml" / "rack.xml";

// A storage over bytes that cannot tell its size, like a pipe.
class SizelessStorage : public IStorage {
 public:
  explicit SizelessStorage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
    inner_.attach(StorageMode::Read, static_cast<const void*>(bytes_.data()), bytes_.size());
    mode_ = StorageMode::Read;
    state_ = StorageState::Good;
  }
  std::uint64_t read(void* buffer, std::uint64_t count) override {
    if (!good()) return 0;
    ++reads;
    const std::uint64_t n = inner_.read(buffer, count);
    state_ = inner_.state();
    return n;
  }
  std::uint64_t write(const void*, std::uint64_t) override { return 0; }
  std::int64_t tell() override { return inner_.tell(); }
  void seek(std::int64_t offset, int whence) override {
    inner_.seek(offset, whence);
    state_ = inner_.state();
  }
  int reads = 0;

 private:
  std::vector<std::uint8_t> bytes_;
  MemoryStorage inner_;
};

std::vector<std::uint8_t> blockBytes(std::uint32_t tag, std::uint32_t version, std::uint32_t length,
                                     const std::string& text) {
  MemoryStream s(StorageMode::ReadWrite, 0, 256);
  s.writeUInt32(tag);
  s.writeUInt32(version);
  s.writeUInt32(length);
  s.writeBytes(text.data(), text.size());
  return s.writtenBytes();
}

// Checks the fixture's content, however it was read.
void expectRack(const Document& doc) {
  XmlNode root;
  ASSERT_TRUE(doc.getRootElement(root));
  EXPECT_EQ(root.getName(), "aq-instrument-chunk");
  EXPECT_EQ(root.getAttributeText("version").str(), "6.3.0");
  XmlNode component = root;
  ASSERT_TRUE(component.firstChildElement());
  EXPECT_TRUE(component.hasName("component"));
  EXPECT_EQ(component.getAttributeText("id").toUInt(), 17000u);
  XmlNode parameters = component;
  ASSERT_TRUE(parameters.firstChildElement());
  EXPECT_FLOAT_EQ(parameters.getAttributeText("gain").toFloat(), 0.75f);
  ASSERT_TRUE(component.nextSiblingElement());
  std::string name;
  ASSERT_TRUE(component.getAttribute("name", name));
  EXPECT_EQ(name, "Spring & Plate");
  XmlNode label = component;
  ASSERT_TRUE(label.firstChildElement());
  EXPECT_EQ(label.getText(), "Hall \u201CGrand\u201D");
  EXPECT_FALSE(component.nextSiblingElement());
  EXPECT_TRUE(component.hasName("component"));  // unchanged after a failed move
}

std::string readFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(XmlDocument, LoadsFromFileStreamAndMemory) {
  Document fromFile;
  ASSERT_TRUE(fromFile.readFile(kRackFile));
  expectRack(fromFile);

  const std::string text = readFileText(kRackFile);
  Document fromMemory;
  ASSERT_TRUE(fromMemory.readFromString(text));
  expectRack(fromMemory);

  MemoryStream plain;
  plain.attach(StorageMode::Read, static_cast<const void*>(text.data()), text.size());
  Document fromPlainStream;
  ASSERT_TRUE(fromPlainStream.readFromStream(plain, static_cast<std::uint32_t>(text.size())));
  expectRack(fromPlainStream);

  const auto block = blockBytes(kXmlBlockTag, 1, static_cast<std::uint32_t>(text.size()), text);
  MemoryStream blockStream;
  blockStream.attach(StorageMode::Read, static_cast<const void*>(block.data()), block.size());
  Document fromBlock;
  ASSERT_TRUE(fromBlock.readFromStream(blockStream));
  expectRack(fromBlock);

  Document missing;
  EXPECT_FALSE(missing.readFile(fs::path(AMPORA_TEST_DATA_DIR) / "xml" / "missing.xml"));
  EXPECT_FALSE(missing.readFile(fs::path(AMPORA_TEST_DATA_DIR) / "xml"));  // a folder
}

TEST(XmlDocument, WritesPrettyPrintedUtf8AndReadsItBack) {
  Document doc;
  ASSERT_TRUE(doc.create("aq-instrument-chunk"));
  XmlNode root = doc.rootElement();
  XmlNode component = root.appendChildElement("component");
  component.setAttribute("id", XmlValue::fromUInt(17000));
  component.setAttribute("name", "Caf\u00E9 <&> \"Amp\"");
  component.appendChildElement("label", "Grand \u00C9tage");
  root.appendChildElement("empty");

  const std::string text = doc.toString();
  EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
  EXPECT_NE(text.find("UTF-8"), std::string::npos);
  EXPECT_NE(text.find("\n  <component"), std::string::npos) << text;    // indented one level
  EXPECT_NE(text.find("\n    <label>"), std::string::npos) << text;     // and two
  EXPECT_NE(text.find("Grand \u00C9tage"), std::string::npos) << text;  // UTF-8, not escaped

  std::vector<std::uint8_t> bytes{'x'};
  ASSERT_TRUE(doc.writeToBytes(bytes));
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.end()), text);

  Document back;
  ASSERT_TRUE(back.readFromString(text));
  XmlNode c = back.rootElement();
  ASSERT_TRUE(c.firstChildElement());
  EXPECT_EQ(c.getAttributeText("name").str(), "Caf\u00E9 <&> \"Amp\"");
  XmlNode label = c;
  ASSERT_TRUE(label.firstChildElement());
  EXPECT_EQ(label.getText(), "Grand \u00C9tage");

  TempFolder temp{"xml-test"};
  const fs::path file = temp.path() / "state.xml";
  std::ofstream(file) << "old";
  ASSERT_TRUE(doc.writeFile(file));
  EXPECT_EQ(readFileText(file), text);
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);  // no temporary left
  EXPECT_FALSE(doc.writeFile(temp.path() / "no-such-folder" / "x.xml"));

  Document empty;
  EXPECT_FALSE(empty.writeFile(temp.path() / "empty.xml"));
  EXPECT_FALSE(fs::exists(temp.path() / "empty.xml"));
}

TEST(XmlBlock, RoundTripsInEitherByteOrder) {
  Document doc;
  ASSERT_TRUE(doc.create("preset"));
  doc.rootElement().setAttribute("gain", XmlValue::fromFloat(0.25f));
  const std::string text = doc.toString();

  for (int order : {1, 2}) {
    MemoryStream s(StorageMode::ReadWrite, 0, 64);
    s.setByteOrder(order);
    ASSERT_TRUE(doc.write(s, true));
    const auto bytes = s.writtenBytes();
    ASSERT_EQ(bytes.size(), 12 + text.size());
    const std::string head(bytes.begin(), bytes.begin() + 4);
    EXPECT_EQ(head, order == 2 ? "XML " : " LMX");
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.end()), text);

    s.seek(0);
    Document back;
    ASSERT_TRUE(back.readFromStream(s)) << order;
    EXPECT_EQ(back.rootElement().getAttributeText("gain").str(), "0.250000");
    EXPECT_EQ(s.tell(), static_cast<std::int64_t>(bytes.size()));
  }

  // Without the header: the plain text.
  MemoryStream plain(StorageMode::ReadWrite, 0, 64);
  ASSERT_TRUE(doc.write(plain, false));
  EXPECT_EQ(plain.writtenBytes(), std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST(XmlBlock, HeaderChecks) {
  const std::string text = "<a b=\"1\"/>";
  const auto n = static_cast<std::uint32_t>(text.size());
  {
    // Version 0 reads like version 1.
    const auto bytes = blockBytes(kXmlBlockTag, 0, n, text);
    MemoryStream s;
    s.attach(StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    Document doc;
    EXPECT_TRUE(doc.readFromStream(s));
    EXPECT_EQ(doc.rootElement().getAttributeText("b").toInt(), 1);
  }
  struct Case {
    std::uint32_t tag, version;
    std::int64_t positionAfter;  // where the read stopped
  };
  for (const Case c : {Case{kXmlBlockTag, 2, 8}, Case{0x584D4C21, 1, 8}}) {
    const auto bytes = blockBytes(c.tag, c.version, n, text);
    MemoryStream s;
    s.attach(StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    Document doc;
    EXPECT_FALSE(doc.readFromStream(s));
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_EQ(s.tell(), c.positionAfter);  // length and text not read
  }
}

TEST(XmlBlock, OversizedLengthFailsWithoutHugeAllocation) {
  const std::string text = "<a/>";
  for (std::uint32_t length : {0xFFFFFFF0u, 0x7FFFFFFFu, 5u}) {
    const auto bytes = blockBytes(kXmlBlockTag, 1, length, text);
    {
      MemoryStream s;
      s.attach(StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
      Document doc;
      EXPECT_FALSE(doc.readFromStream(s)) << length;
      EXPECT_TRUE(doc.isEmpty());
    }
    {
      // A storage that cannot tell its size is read in bounded chunks.
      SizelessStorage storage(bytes);
      Stream s(&storage);
      Document doc;
      EXPECT_FALSE(doc.readFromStream(s)) << length;
      EXPECT_LE(storage.reads, 5);
    }
  }
  // A plain-text read whose length exceeds the data fails the same way.
  MemoryStream s;
  s.attach(StorageMode::Read, static_cast<const void*>(text.data()), text.size());
  Document doc;
  EXPECT_FALSE(doc.readFromStream(s, 0xFFFFFFFFu));
}

TEST(XmlDocument, MalformedInputIsACleanFailure) {
  const char* cases[] = {
      "",
      "not xml at all",
      "<a>",
      "<a></b>",
      "<a x='1' x='2'/>",
      "<?xml version=\"1.0\"?>",
      "<!-- only a comment -->",
      "<a>\x01</a>",
      "<a>&undefined;</a>",
      // Entity expansion bomb.
      "<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
      "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]><a>&g;</a>",
  };
  for (const char* text : cases) {
    Document doc;
    ASSERT_TRUE(doc.create("old"));
    EXPECT_FALSE(doc.readFromString(text)) << text;
    EXPECT_TRUE(doc.isEmpty()) << text;
    XmlNode root;
    EXPECT_FALSE(doc.getRootElement(root));
  }
  // Bytes that are not text at all.
  std::vector<std::uint8_t> noise(4096);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 7919u >> 3);
  Document doc;
  EXPECT_FALSE(doc.readFromMemory(noise.data(), noise.size()));
}

namespace {

// Elements nested n deep, the innermost one empty.
std::string nested(std::size_t n) {
  std::string text;
  for (std::size_t i = 1; i < n; ++i) text += "<a>";
  text += "<b/>";
  for (std::size_t i = 1; i < n; ++i) text += "</a>";
  return text;
}

}  // namespace

TEST(XmlDocument, NestingDeeperThanTheLimitIsRefused) {
  Document doc;
  ASSERT_TRUE(doc.readFromString(nested(kMaxXmlElementDepth)));
  EXPECT_FALSE(doc.toString().empty());
  // One level more, also through an entity, is refused. So is a nesting of
  // a million levels (it used to exhaust the stack when the document was
  // written, and ten thousand levels took gigabytes to pretty-print).
  EXPECT_FALSE(doc.readFromString(nested(kMaxXmlElementDepth + 1)));
  EXPECT_TRUE(doc.isEmpty());
  const std::string viaEntity = "<!DOCTYPE a [<!ENTITY deep \"" + nested(kMaxXmlElementDepth) + "\">]><a>&deep;</a>";
  EXPECT_FALSE(doc.readFromString(viaEntity));
  EXPECT_FALSE(doc.readFromString(nested(1000000)));
  const std::string text = nested(100000);
  std::vector<std::uint8_t> block =
      blockBytes(kXmlBlockTag, kXmlBlockVersion, static_cast<std::uint32_t>(text.size()), text);
  MemoryStream stream;
  stream.attach(StorageMode::Read, static_cast<const void*>(block.data()), block.size());
  EXPECT_FALSE(doc.readFromStream(stream));
  EXPECT_TRUE(doc.isEmpty());
}

TEST(XmlDocument, ExternalEntitiesAreNeverLoaded) {
  TempFolder temp{"xml-test"};
  const fs::path secret = temp.path() / "secret.txt";
  std::ofstream(secret) << "TOP-SECRET";
  const std::string text = "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret.string() + "\">]><a>&e;</a>";
  Document doc;
  if (doc.readFromString(text)) {
    EXPECT_EQ(doc.toString().find("TOP-SECRET"), std::string::npos);
  }
  const std::string dtd = "<!DOCTYPE a SYSTEM \"file://" + (temp.path() / "missing.dtd").string() + "\"><a>x</a>";
  ASSERT_TRUE(doc.readFromString(dtd));  // the external DTD is not even looked for
  EXPECT_EQ(doc.rootElement().getText(), "x");
}

TEST(XmlNode, NavigationAndAccess) {
  Document doc;
  ASSERT_TRUE(doc.readFromString(
      "<?pi x?><!--c--><root a=\"1\" b=\"two\">text<first/><!--x--><second>one<!--y-->two</second></root>"));
  XmlNode root;
  ASSERT_TRUE(doc.getRootElement(root, -1));  // skips the instruction and the comment
  EXPECT_TRUE(root.hasName("root"));
  EXPECT_FALSE(root.hasName("Root"));
  EXPECT_TRUE(doc.getRootElement(root, 2));
  EXPECT_FALSE(doc.getRootElement(root, 0));  // the instruction is not an element
  EXPECT_FALSE(doc.getRootElement(root, 3));
  EXPECT_EQ(root.attributeCount(), 2);
  EXPECT_EQ(root.getText(), "text");

  XmlNode n = root;
  ASSERT_TRUE(n.firstChildElement());
  EXPECT_EQ(n.getName(), "first");
  EXPECT_FALSE(n.firstChildElement());
  EXPECT_EQ(n.getName(), "first");
  ASSERT_TRUE(n.nextSiblingElement());
  EXPECT_EQ(n.getName(), "second");
  EXPECT_EQ(n.getText(), "two");  // the last of several text children
  EXPECT_EQ(n.attributeCount(), 0);
  ASSERT_TRUE(n.moveToParent());
  EXPECT_EQ(n, root);
  ASSERT_TRUE(n.moveToParent());  // the document node
  EXPECT_FALSE(n.moveToParent());

  // Attributes only on elements.
  XmlNode text(root.domNode()->getFirstChild());
  std::string value = "kept";
  EXPECT_FALSE(text.getAttribute("a", value));
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(text.attributeCount(), 0);
  EXPECT_FALSE(root.getAttribute("missing", value));
  EXPECT_EQ(value, "kept");
  EXPECT_TRUE(root.getAttributeText("missing").empty());
  EXPECT_TRUE(root.readAttribute("b", value));
  EXPECT_EQ(value, "two");

  XmlNode none;
  EXPECT_FALSE(none.firstChildElement());
  EXPECT_FALSE(none.nextSiblingElement());
  EXPECT_FALSE(none.moveToParent());
  EXPECT_EQ(none.getName(), "");
  EXPECT_TRUE(none.appendChildElement("x").isNull());
}

TEST(XmlNode, EditingTextAttributesAndChildren) {
  Document doc;
  ASSERT_TRUE(doc.create("root"));
  XmlNode root = doc.rootElement();
  root.setText("first");
  EXPECT_EQ(root.getText(), "first");
  root.setText("second");  // replaces
  EXPECT_EQ(root.getText(), "second");

  root.setAttribute("a", "1");
  root.setAttribute("a", XmlValue::fromInt(-2));  // replaces
  EXPECT_EQ(root.attributeCount(), 1);
  EXPECT_EQ(root.getAttributeText("a").toInt(), -2);
  EXPECT_FALSE(root.setAttribute("bad name", "x"));  // refused by the DOM, no exception

  XmlNode child;
  ASSERT_TRUE(root.appendChildElement("child", "t", child));
  EXPECT_EQ(child.getText(), "t");
  EXPECT_TRUE(root.appendChildElement("<bad>").isNull());
  root.removeChild(child);
  EXPECT_TRUE(child.isNull());
  XmlNode probe = root;
  EXPECT_FALSE(probe.firstChildElement());
  root.appendChildElement("keep");
  root.appendChildElement("drop");
  root.appendChildElement("drop");
  EXPECT_TRUE(root.removeChildElement("drop"));
  EXPECT_FALSE(root.removeChildElement("missing"));
  EXPECT_NE(doc.toString().find("<drop/>"), std::string::npos);  // only the first went
  EXPECT_TRUE(root.removeChildElement("drop"));
  EXPECT_TRUE(root.removeChildElement("keep"));

  Document other;
  ASSERT_TRUE(other.readFromString("<x k=\"v\"><y/></x>"));
  XmlNode imported = doc.importNode(other.rootElement(), true);
  ASSERT_TRUE(root.appendChild(imported));
  XmlNode x = root;
  ASSERT_TRUE(x.firstChildElement());
  EXPECT_EQ(x.getAttributeText("k").str(), "v");
  EXPECT_TRUE(x.firstChildElement());
  XmlNode foreign = other.rootElement();
  EXPECT_FALSE(root.appendChild(foreign));  // a node of another document is refused
  // ... unless copied: a deep copy with its attributes, text and children,
  // the original left in its own document.
  ASSERT_TRUE(other.readFromString("<m a=\"1\"><n b=\"2\">t</n></m>"));
  XmlNode copy = root.appendCopyOf(other.rootElement());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy.getAttributeText("a").str(), "1");
  XmlNode n = copy;
  ASSERT_TRUE(n.firstChildElement());
  EXPECT_EQ(n.getAttributeText("b").str(), "2");
  EXPECT_EQ(n.getText(), "t");
  EXPECT_EQ(other.rootElement().getName(), "m");
  EXPECT_TRUE(root.appendCopyOf(XmlNode()).isNull());

  Document moved = std::move(doc);
  EXPECT_TRUE(doc.isEmpty());
  EXPECT_EQ(moved.rootElement().getName(), "root");
}

TEST(XmlValue, NumberConversions) {
  struct IntCase {
    const char* text;
    std::int32_t value;
  };
  for (const IntCase c : {IntCase{"12abc", 12}, IntCase{"", 0}, IntCase{"-7", -7}, IntCase{"  42", 42},
                          IntCase{"abc", 0}, IntCase{"1\xC3\xA9", 0}, IntCase{"99999999999", 0}})
    EXPECT_EQ(XmlValue::toInt(c.text), c.value) << c.text;
  EXPECT_EQ(XmlValue("4000000000").toUInt(), 4000000000u);
  EXPECT_EQ(XmlValue::toUInt(""), 0u);
  EXPECT_FLOAT_EQ(XmlValue::toFloat("1.25dB"), 1.25f);
  EXPECT_FLOAT_EQ(XmlValue::toFloat("-3e-2"), -0.03f);
  EXPECT_EQ(XmlValue::toFloat("x"), 0.0f);
  EXPECT_EQ(XmlValue::fromInt(-5).str(), "-5");
  EXPECT_EQ(XmlValue::fromInt(INT32_MIN).str(), "-2147483648");
  EXPECT_EQ(XmlValue::fromUInt(4294967295u).str(), "4294967295");
  EXPECT_EQ(XmlValue::fromFloat(0.5f).str(), "0.500000");
  EXPECT_EQ(XmlValue::fromFloat(-1234.5f).str(), "-1234.500000");
}

TEST(XmlValue, Base64) {
  const std::uint8_t bytes[] = {0x00, 0xFF, 0x10, 0x80, 0x7F};
  const XmlValue text = XmlValue::fromBinary(bytes, sizeof bytes);
  EXPECT_EQ(text.str(), "AP8QgH8=");
  std::uint8_t out[8] = {};
  std::size_t n = 0;
  ASSERT_TRUE(text.toBinary(out, sizeof out, &n));
  EXPECT_EQ(n, sizeof bytes);
  EXPECT_EQ(std::memcmp(out, bytes, sizeof bytes), 0);

  std::uint8_t small[4] = {9, 9, 9, 9};
  EXPECT_FALSE(text.toBinary(small, sizeof small));  // does not fit: buffer unchanged
  EXPECT_EQ(small[0], 9);
  EXPECT_FALSE(XmlValue("not base64!").toBinary(out, sizeof out));
  EXPECT_TRUE(XmlValue("").toBinary(out, 0, &n));
  EXPECT_EQ(n, 0u);
}

// Switches the whole process to a locale whose decimal separator is ",".
class CommaLocale {
 public:
  CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
      if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
        name_ = name;
        try {
          saved_ = std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
        }
        return;
      }
    }
    std::setlocale(LC_ALL, "C");
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(saved_);
  }
  bool active() const { return !name_.empty(); }

 private:
  std::string name_;
  std::locale saved_;
};

TEST(XmlValue, NumbersUseAPointWhateverTheProcessLocale) {
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  char probe[32];
  std::snprintf(probe, sizeof probe, "%f", 0.5);
  ASSERT_STREQ(probe, "0,500000");  // the process really formats with a comma

  EXPECT_EQ(XmlValue::fromFloat(0.5f).str(), "0.500000");
  EXPECT_EQ(XmlValue::fromFloat(1234567.0f).str(), "1234567.000000");  // no grouping
  EXPECT_FLOAT_EQ(XmlValue::toFloat("2.5"), 2.5f);
  EXPECT_EQ(XmlValue::fromInt(1234567).str(), "1234567");
  EXPECT_EQ(XmlValue::toInt("1234567"), 1234567);

  Document doc;
  ASSERT_TRUE(doc.create("p"));
  doc.rootElement().setAttribute("gain", XmlValue::fromFloat(0.75f));
  MemoryStream s(StorageMode::ReadWrite, 0, 64);
  ASSERT_TRUE(doc.write(s, true));
  s.seek(0);
  Document back;
  ASSERT_TRUE(back.readFromStream(s));
  EXPECT_EQ(back.rootElement().getAttributeText("gain").str(), "0.750000");
  EXPECT_FLOAT_EQ(back.rootElement().getAttributeText("gain").toFloat(), 0.75f);
}

TEST(XmlLibrary, StopAndRestart) {
  deinitXml();
  EXPECT_FALSE(isXmlInitialised());
  Document doc;
  EXPECT_FALSE(doc.create("a"));  // fails cleanly while stopped
  EXPECT_FALSE(doc.readFromString("<a/>"));
  ASSERT_TRUE(initXml());
  EXPECT_TRUE(doc.create("a"));
  doc.clear();
}

TEST(XmlLibraryDeathTest, SecondStartIsAFailedInternalCheck) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(initXml(), testing::ExitedWithCode(1), "Error .*init_xml:36");
}

}  // namespace
