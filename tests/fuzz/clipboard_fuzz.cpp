// fuzz-deps: app rack_database
// Drag and clipboard data from other processes: any bytes under the internal
// format, URI lists, text and the rack's components. Reading them into the
// formats must never crash, an internal record may only ever resolve to the
// payload this process parked itself, and a rack payload (any bytes, or a
// real payload with the input's bytes written over part of it) pastes at
// most as many components as it has blocks, as one step that undo takes
// back. The real payload holds a container with two children, so splices
// also reach the content a copied container carries.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include "app/clipboard.h"
#include "platform/xml.h"
#include "rack/component/containers/component_container.h"
#include "rack/component/plain_component.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/quiet_rack_owner.h"

using namespace VL::UIA;

namespace {

std::shared_ptr<DragPayload>& parkedPayload() {
  static std::shared_ptr<DragPayload> payload = std::make_shared<DragPayload>(1234);
  return payload;
}

// Parks the payload once per run so that a live token exists to guess at.
int64_t liveToken() {
  static const int64_t token = [] {
    InternalClipBoardFormat parked(parkedPayload(), 77);
    return parked.payloadToken;
  }();
  return token;
}

using SilentOwner = ampora_test::QuietRackOwner;

// One rack document for the whole run, its folders in a temporary folder,
// and a real payload of three of its plain user components and a container
// holding two more.
struct RackDocument {
  RackDocument() {
    char pattern[] = "/tmp/ampora-clipboard-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    folder = pattern;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "VL_INSTALL_PREFIX"})
      ::setenv(name, (folder / name).c_str(), 1);
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    db.setInstrument(&owner);
    db.initialise();
    rack().addFixedComponents();
    int32_t made = 0;
    uint32_t plainType = 0;
    for (VL::ORA::COMP::ComponentDescriptor* descriptor : db.componentsDatabase()->allDescriptors()) {
      std::unique_ptr<VL::ORA::COMP::Component> c = db.componentsDatabase()->createComponent(descriptor->typeId());
      if (!c || c->isFix() || dynamic_cast<VL::ORA::COMP::PlainComponent*>(c.get()) == nullptr) continue;
      plainType = c->typeId();
      rack().select(rack().appendComponent(std::move(c)), made > 0, false);
      if (++made == 3) break;
    }
    auto* box = dynamic_cast<VL::ORA::COMP::ComponentContainer*>(rack().appendComponent(
        db.componentsDatabase()->createComponent(VL::ORA::COMP::ComponentContainer::kContainerType)));
    FUZZ_CHECK(box != nullptr);
    for (int i = 0; i < 2; ++i) box->insertComponent(box->createComponent(plainType).release(), nullptr, true, true);
    FUZZ_CHECK(box->componentCount() == 2);
    rack().select(box, true, false);
    ++made;
    payload = rack().copyComponents();
    rack().clearSelection();
    // The real payload pastes every component it holds.
    FUZZ_CHECK(made == 4 && rack().pastePayload(payload) == made);
  }
  VL::ORA::DB::Rack& rack() { return db.soundDatabase()->rack(); }

  // Pastes the bytes and takes the step back.
  void paste(const std::vector<uint8_t>& bytes) {
    const size_t before = rack().components().size();
    const int32_t pasted = rack().pastePayload(bytes);
    FUZZ_CHECK(pasted >= 0 && size_t(pasted) <= bytes.size() / 20);
    FUZZ_CHECK(rack().components().size() == before + size_t(pasted));
    std::lock_guard<VL::PM::UndoBuffer> lock(*db.ownUndoBuffer());
    db.ownUndoBuffer()->undo();
    FUZZ_CHECK(rack().components().size() == before);
  }

  std::filesystem::path folder;
  SilentOwner owner;
  VL::ORA::DB::Database db;
  std::vector<uint8_t> payload;
};

// Made once and never destroyed: the run ends with the process, and the
// document's worker threads need no orderly stop at exit; only its folder
// is removed then.
RackDocument& rackDocument() {
  static RackDocument* document = [] {
    auto* made = new RackDocument;
    static const std::filesystem::path folder = made->folder;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return made;
  }();
  return *document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t token = liveToken();
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

  QMimeData source;
  if (mode & 1) source.setData(QStringLiteral("raw/x-vl-internal-clipboard"), bytes);
  if (mode & 2) source.setData(QStringLiteral("text/uri-list"), bytes);
  if (mode & 4) source.setData(QStringLiteral("text/plain"), bytes);
  if (mode & 8) source.setData(QString::fromLatin1(bytes.left(32)), bytes.mid(32));
  if (mode & 16) source.setData(QStringLiteral("application/x-aq6-rack-clipboard"), bytes);

  const DropData drop(&source);
  InternalClipBoardFormat internal;
  TextClipBoardFormat text;
  FileListClipBoardFormat files;
  drop.readInto(internal);
  drop.readInto(text);
  drop.readInto(files);
  internal.readFromMimeData(&source);

  // A record resolves to nothing, or to the one payload parked here.
  const std::shared_ptr<DragPayload> resolved = internal.payload();
  FUZZ_CHECK(!resolved || (internal.payloadToken == token && resolved == parkedPayload()));
  if (resolved) FUZZ_CHECK(internal.verifiedTag() == std::optional<uint64_t>(77));

  // Whatever was read can be written again.
  std::unique_ptr<QMimeData> again(files.createMimeData());
  FileListClipBoardFormat filesBack;
  filesBack.readFromMimeData(again.get());
  FUZZ_CHECK(filesBack.paths.size() <= files.paths.size());
  for (const auto& p : filesBack.paths) FUZZ_CHECK(!p.empty());
  // Rack components: the format holds the bytes as they came.
  VL::ORA::APP::ComponentClipBoardFormat rack;
  rack.readFromMimeData(&source);
  if (mode & 16) {
    FUZZ_CHECK(rack.payload().size() == size_t(bytes.size()));
    rackDocument().paste(rack.payload());
  }
  if ((mode & 32) && size > 3) {
    // A real payload with the input written over it from an offset.
    std::vector<uint8_t> spliced = rackDocument().payload;
    const size_t at = (size_t(data[1]) << 8 | data[2]) % (spliced.size() + 1);
    const size_t n = std::min(size - 3, spliced.size() - at);
    if (n > 0) std::memcpy(spliced.data() + at, data + 3, n);
    rackDocument().paste(spliced);
  }

  std::unique_ptr<QMimeData> textAgain(text.createMimeData());
  std::unique_ptr<QMimeData> internalAgain(internal.createMimeData());
  FUZZ_CHECK(internalAgain->data(QStringLiteral("raw/x-vl-internal-clipboard")).size() == 16);
  return 0;
}
