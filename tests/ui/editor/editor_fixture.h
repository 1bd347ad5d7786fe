#pragma once

// An editor over the product's instrument that read the M1 rack's chunk
// (the "VE Dor" amplifier with its cabinet), with the settings in a
// temporary folder, the panel maker installed and the clipboard empty. The
// plug-in's editor unless a test asks for the standalone application's
// (`makeEditor(true)`); the view opens with `open()`.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <vector>

#include "app/app_module.h"
#include "platform/registry.h"
#include "platform/stream.h"
#include "rack/component/controller_events.h"
#include "rack/component/undo.h"
#include "rack/components/ve_dor.h"
#include "rack/database/event_database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/tables/amp_name_lists.h"
#include "support/file_bytes.h"
#include "tests/host/shell/ampora_instrument_fixture.h"
#include "ui/editor/ampora_editor.h"
#include "ui/objects/panel/component_ui.h"
#include "ui/panels/panel_maker.h"

namespace ampora_test {

class EditorM1Test : public ::testing::Test, public InstrumentRig {
 protected:
  void SetUp() override {
    VL::GP::setRegistryHiveFolders(dir.filePath(QStringLiteral("user")).toStdString(),
                                   dir.filePath(QStringLiteral("machine")).toStdString());
    VL::GP::registryInit("Ampora 6");
    vl::ampora::qt::installComponentPanelMaker();
    QApplication::clipboard()->clear();
    start(88200);
    const std::vector<uint8_t> chunk = readM1Chunk();
    ASSERT_FALSE(chunk.empty()) << "the build writes the M1 rack's chunk";
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
    ASSERT_TRUE(instrument->setChunk(stream, false, chunk.size()));
    amp = rack().findNthOfType(VL::ORA::COMP::AC30::kTypeId, 1);
    ASSERT_NE(amp, nullptr);
    undo().clear();
  }
  void TearDown() override {
    editor.reset();
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    VL::UIA::setPluginFormat(previousFormat);
    VL::GP::setFeatureSwitchOverride(nullptr);
    host.reset();
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  vl::ampora::gui::AmporaEditor& makeEditor(bool standalone = false) {
    VL::UIA::setPluginFormat(standalone ? vl::ampora::gui::AmporaEditor::kStandaloneFormat : 0);
    editor = std::make_unique<vl::ampora::gui::AmporaEditor>(instrument);
    return *editor;
  }
  // Opens the view and lets one tick bring the rack model up to date.
  void open() {
    editor->setupQml();
    editor->tick();
  }

  VL::PM::UndoBuffer& undo() { return *database()->ownUndoBuffer(); }
  VL::ORA::DB::AbstractEventDatabase& controls() {
    return database()->realTimeControlDatabase()->remoteControl().events();
  }
  vl::ampora::qt::QComponentUI* panelOf(VL::ORA::COMP::Component* component) {
    return dynamic_cast<vl::ampora::qt::QComponentUI*>(component->panel());
  }
  static uint32_t cc(uint8_t number) {
    return VL::ORA::AUDIO::makeEventCode(VL::ORA::AUDIO::kSourceMidi, 2, number, 0);
  }

  // An item made from QML text in the editor's engine, placed in its window
  // at (0, 0) above the main document. `objects` become context
  // properties of the item's own context.
  QQuickItem* place(const QByteArray& qml, const std::vector<std::pair<QString, QObject*>>& objects = {}) {
    auto* context = new QQmlContext(editor->engine()->rootContext(), editor.get());
    for (const auto& entry : objects) context->setContextProperty(entry.first, entry.second);
    QQmlComponent component(editor->engine());
    component.setData(qml, QUrl::fromLocalFile(dir.filePath(QStringLiteral("TestDocument.qml"))));
    QObject* object = component.create(context);
    EXPECT_NE(object, nullptr) << component.errorString().toStdString() << " status " << int(component.status());
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item == nullptr) return nullptr;
    item->setParentItem(editor->quickWindow()->contentItem());
    item->setParent(editor.get());
    return item;
  }

  QTemporaryDir dir;
  std::unique_ptr<vl::ampora::gui::AmporaEditor> editor;
  VL::ORA::COMP::Component* amp = nullptr;
  uint32_t previousFormat = VL::UIA::pluginFormat();
};

}  // namespace ampora_test
