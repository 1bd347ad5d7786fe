#pragma once

// An activated instrument (the product's, at 88.2 kHz) that read the M1
// rack's chunk, which the build writes: the "VE Dor" amplifier with its
// "Rurudoz Azaruzu Rur" cabinet behind it. The panel maker of the user
// interface is installed; Qt's log lines are collected in `log`.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "rack/component/undo.h"
#include "rack/components/ve_dor.h"
#include "rack/tables/amp_name_lists.h"
#include "tests/host/shell/ampora_instrument_fixture.h"
#include "ui/panels/panel_maker.h"
#include "support/file_bytes.h"

namespace ampora_test {

class M1RackTest : public ::testing::Test, public InstrumentRig {
 protected:
  void SetUp() override {
    vl::ampora::qt::installComponentPanelMaker();
    start(88200);
    const std::vector<uint8_t> chunk = readM1Chunk();
    ASSERT_FALSE(chunk.empty()) << "the build writes the M1 rack's chunk";
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
    ASSERT_TRUE(instrument->setChunk(stream, false, chunk.size()));
    amp = dynamic_cast<VL::ORA::COMP::AC30*>(rack().findNthOfType(VL::ORA::COMP::AC30::kTypeId, 1));
    cabinet = rack().findNthOfType(VL::ORA::kCabinetComponentTypeId, 1);
    ASSERT_NE(amp, nullptr) << "the M1 rack has its VE Dor";
    ASSERT_NE(cabinet, nullptr) << "and its cabinet";
    current = this;
    previousHandler = qInstallMessageHandler(&M1RackTest::collect);
  }
  void TearDown() override {
    qInstallMessageHandler(previousHandler);
    current = nullptr;
    host.reset();
    vl::ampora::qt::installComponentPanelMaker();
  }

  VL::PM::UndoBuffer& undo() { return *database()->ownUndoBuffer(); }
  bool stepBack() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().undoStep();
  }

  VL::ORA::COMP::AC30* amp = nullptr;
  VL::ORA::COMP::Component* cabinet = nullptr;
  QStringList log;

 private:
  static void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (current != nullptr) current->log << message;
  }
  static inline M1RackTest* current = nullptr;
  QtMessageHandler previousHandler = nullptr;
};

}  // namespace ampora_test
