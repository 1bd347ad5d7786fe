#pragma once

// What the editor benchmarks share: the program's one QApplication and an
// activated instrument at 88.2 kHz that read the M1 rack (the chunk the
// build writes), with a host block to feed it audio.

#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "host/shell/ampora_instrument.h"
#include "host/shell/interface_base.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "tests/support/file_bytes.h"

namespace ampora_bench {

// The program's QApplication, made by whichever benchmark runs first (on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise); a
// benchmark that asks for the software scene graph gets it only when it
// makes the application.
inline QApplication& editorApplication(bool softwareSceneGraph = false) {
  static int argc = 1;
  static char name[] = "bench_ui_editor";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (softwareSceneGraph) QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
  return *new QApplication(argc, argv);
}

// An activated instrument at 88.2 kHz that read the M1 rack.
struct M1Instrument {
  M1Instrument() {
    for (auto& c : in) inPtr.push_back(c.data());
    for (auto& c : out) outPtr.push_back(c.data());
  }
  bool start() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    const std::vector<uint8_t> chunk = ampora_test::readFileBytes(AMPORA_M1_RACK_CHUNK);
    if (chunk.empty()) return false;
    host = std::make_unique<VL::AB::InterfaceBase>(4, 2);
    instrument = new VL::ORA::AUDIO::AmporaInstrument(host.get());
    host->setInstrument(instrument);
    instrument->applySampleRatePolicy();
    if (!host->setSampleRate(88200) || (host->setMaxBlockSize(128), !host->initialise())) return false;
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
    return instrument->setChunk(stream, false, chunk.size());
  }
  // One host block whose input toggles a click, so meters have peaks.
  void block() {
    in[0][7] = in[1][7] = (in[0][7] == 0.0f) ? 0.5f : 0.0f;
    host->processHostBlock(inPtr.data(), outPtr.data(), 128, nullptr, 0);
  }
  std::unique_ptr<VL::AB::InterfaceBase> host;
  VL::ORA::AUDIO::AmporaInstrument* instrument = nullptr;
  std::vector<std::vector<float>> in{4, std::vector<float>(128, 0.0f)};
  std::vector<std::vector<float>> out{2, std::vector<float>(128, 0.0f)};
  std::vector<const float*> inPtr;
  std::vector<float*> outPtr;
};

}  // namespace ampora_bench
