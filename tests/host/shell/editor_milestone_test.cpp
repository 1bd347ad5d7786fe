// The built plug-in in our VST 2 test host with the M1 rack, the DI take
// playing at real-time pace and the editor driven by one script (XTest):
// the main window opens at 1110 x 780 with its title bar and the rack's rows
// in the trace, the rack menu adds an amplifier, a knob drag reaches the
// host and the sound, the rack menu undoes it, rows are reordered and
// removed by dragging, the rack header switches the preset volume on, and
// host automation repaints only the knob. Needs an X server with XTest (Xvfb
// in CI); skips without one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ampora_instrument_fixture.h"
#include "platform/stream.h"
#include "plugin_test_environment.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/components/rurudoz_azaruzu_rur.h"
#include "rack/components/ve_dor.h"
#include "test_host_process.h"
#include "tools/diguitar/plucked_string.h"
#include "tools/vst-host/editor_script.h"
#include "tools/vst-host/editor_window.h"
#include "tools/vst-host/file_io.h"
#include "tools/vst-host/wav_file.h"

namespace {

using ampora_test::PluginTestEnvironment;
using ampora_test::runProgram;
using ampora_test::ScopedEnvironment;
using ampora_test::testHost;

const std::string kChunkPath = std::string(AMPORA_BINARY_DIR) + "/content/m1-rack.chunk";

std::string readText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool haveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != 0;
}

// What the tests need of the rack in a chunk: the user components' type
// ids in order, and the first VE Dor's "Vol" (host number and value) and
// "Br" (host number).
struct Rack {
  std::vector<uint32_t> types;
  int volumeIndex = -1;
  float volume = 0.0f;
  int brilliantIndex = -1;
};

Rack rackOf(const std::string& chunkPath) {
  Rack rack;
  ampora_test::InstrumentRig rig;
  rig.start(88200);
  std::vector<uint8_t> chunk;
  std::string error;
  EXPECT_TRUE(vsthost::readWholeFile(chunkPath, chunk, error)) << error;
  VL::GP::MemoryStream stream;
  stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
  EXPECT_TRUE(rig.instrument->setChunk(stream, false, chunk.size()));
  for (VL::ORA::COMP::Component* component : rig.rack().components())
    if (!component->isFix()) rack.types.push_back(component->typeId());
  if (VL::ORA::COMP::Component* amp = rig.rack().findNthOfType(VL::ORA::COMP::AC30::kTypeId, 1)) {
    if (VL::ORA::COMP::ParameterBase* volume = amp->audio()->findParameter("Vol")) {
      rack.volumeIndex = volume->automationIndex();
      rack.volume = volume->asFloat();
    }
    if (VL::ORA::COMP::ParameterBase* brilliant = amp->audio()->findParameter("Br"))
      rack.brilliantIndex = brilliant->automationIndex();
  }
  return rack;
}

// The DI take, 16 seconds at 88.2 kHz. A steady take repeats its first
// second (the opening strum) so that every second of it has the same level
// and two measurements of the output compare the rack, not the playing.
std::string writeTake(const std::string& root, bool steady = false) {
  const std::string take = root + "/take.wav";
  VL::TOOLS::DiGuitarSettings settings;
  settings.sampleRate = 88200.0;
  settings.seconds = steady ? 1.0 : 16.0;
  std::vector<float> samples = VL::TOOLS::renderTake(VL::TOOLS::defaultTake(), settings);
  if (steady) {
    const std::vector<float> second = samples;
    for (int i = 1; i < 16; ++i) samples.insert(samples.end(), second.begin(), second.end());
  }
  vsthost::WavAudio audio;
  audio.sampleRate = 88200;
  audio.channels.assign(2, samples);
  std::string error;
  EXPECT_TRUE(vsthost::writeWavFile(take, audio, error)) << error;
  return take;
}

uint32_t pixelOf(const vsthost::RgbImage& image, int x, int y) {
  const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3u];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
}

// The title bar is there: its background and its orange switches.
void expectTitleBar(const vsthost::RgbImage& image) {
  ASSERT_EQ(image.width, 1110);
  ASSERT_EQ(image.height, 780);
  EXPECT_EQ(pixelOf(image, 300, 5), 0x2A2A2Au);
  int orange = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < image.width; ++x) orange += pixelOf(image, x, y) == 0xE9A602u ? 1 : 0;
  EXPECT_GT(orange, 200);
}

// The panel names of the rack rows in each snapshot of a trace, without
// the global effects' row that closes every rack.
std::vector<std::vector<std::string>> rowsPerSnapshot(const std::string& trace) {
  std::vector<std::vector<std::string>> snapshots;
  std::istringstream in(trace);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(in, line)) {
    if (line.rfind("snapshot\t", 0) == 0) rows.clear();
    if (line.rfind("row\t", 0) == 0) {
      std::vector<std::string> fields;
      std::stringstream parts(line);
      std::string field;
      while (std::getline(parts, field, '\t')) fields.push_back(field);
      if (fields.size() >= 3 && fields[2] != "GlobalFx") rows.push_back(fields[2]);
    }
    if (line == "end") snapshots.push_back(rows);
  }
  return snapshots;
}

// The RMS of the first channel of each "measure" line, in dBFS.
std::vector<double> measuredLevels(const std::string& output) {
  std::vector<double> levels;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find(" rms ");
    if (line.rfind("measure (line ", 0) != 0 || at == std::string::npos) continue;
    levels.push_back(std::strtod(line.c_str() + at + 5, nullptr));
  }
  return levels;
}

// The plug-in's edit gestures so far at each "edits" line: (begins, ends).
std::vector<std::pair<int, int>> editCounts(const std::string& output) {
  std::vector<std::pair<int, int>> counts;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("): ");
    if (line.rfind("edits (line ", 0) != 0 || at == std::string::npos) continue;
    int begins = -1, ends = -1;
    if (std::sscanf(line.c_str() + at + 3, "%d begin, %d end", &begins, &ends) == 2) counts.emplace_back(begins, ends);
  }
  return counts;
}

const std::vector<uint32_t> kM1Rack = {VL::ORA::COMP::AC30::kTypeId, VL::ORA::COMP::RurudozAzaruzuRur::kTypeId};

// What runs without the rack view: the window at its size with the title
// bar, the M1 rack's rows in the trace, and an amplifier added from the
// rack menu (with its cabinet), which the saved state lists in order.
TEST(EditorMilestone, TheMainWindowOpensOnTheM1RackAndTheRackMenuAddsAnAmplifier) {
  if (!haveDisplay()) GTEST_SKIP() << "needs an X server (DISPLAY)";
  PluginTestEnvironment environment;
  ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
  const std::string root = environment.root().string();
  const std::string take = writeTake(root);
  const std::string trace = root + "/trace.txt";
  ScopedEnvironment traceVariable("AMPORA_EDITOR_TRACE", trace.c_str());
  const std::string script = root + "/script.txt";
  writeText(script, "1.5 screenshot " + root +
                        "/open.png\n"
                        "1.6 click 600 700 right\n"
                        "1.8 menu \"Add Component/Amplifiers/VE Dor\"\n"
                        "3.5 measure 1\n");
  const std::string saved = root + "/after.chunk";
  std::string output;
  const int status = runProgram(
      testHost({"--in", take, "--set-chunk", kChunkPath, "--editor-script", script, "--get-chunk", saved}), output);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("editor: reported 1110x780, window 1110x780"), std::string::npos) << output;

  vsthost::RgbImage image;
  std::string error;
  ASSERT_TRUE(vsthost::readPng(root + "/open.png", image, error)) << error;
  expectTitleBar(image);

  const auto snapshots = rowsPerSnapshot(readText(trace));
  ASSERT_FALSE(snapshots.empty());
  EXPECT_EQ(snapshots.front(), (std::vector<std::string>{"AC30", "RurudozAzaruzuRur"}));
  EXPECT_EQ(snapshots.back(), (std::vector<std::string>{"AC30", "RurudozAzaruzuRur", "AC30", "RurudozAzaruzuRur"}));
  const std::vector<double> levels = measuredLevels(output);
  ASSERT_EQ(levels.size(), 1u) << output;
  EXPECT_GT(levels[0], -120.0) << "the take sounds through the rack";
  EXPECT_EQ(rackOf(saved).types,
            (std::vector<uint32_t>{VL::ORA::COMP::AC30::kTypeId, VL::ORA::COMP::RurudozAzaruzuRur::kTypeId,
                                   VL::ORA::COMP::AC30::kTypeId, VL::ORA::COMP::RurudozAzaruzuRur::kTypeId}));
}

std::string replaced(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& entry : values)
    for (size_t at = text.find(entry.first); at != std::string::npos; at = text.find(entry.first, at))
      text.replace(at, entry.first.size(), entry.second);
  return text;
}

// True when every pixel of the rectangle is the same in both images; the
// rectangle is clipped to the images.
bool sameRegion(const vsthost::RgbImage& a, const vsthost::RgbImage& b, int x0, int y0, int x1, int y1, int skipX0 = 0,
                int skipY0 = 0, int skipX1 = 0, int skipY1 = 0) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min({x1, a.width, b.width});
  y1 = std::min({y1, a.height, b.height});
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (x >= skipX0 && x < skipX1 && y >= skipY0 && y < skipY1) continue;
      if (pixelOf(a, x, y) != pixelOf(b, x, y)) return false;
    }
  return true;
}

// The whole milestone script (data/milestone/m2.script), with the steady
// take. Before it starts the host turns the brilliant channel down and sets
// the normal channel's volume, so that the output follows "Vol" (in the M1
// rack the brilliant channel stands at half and "Vol" at 0, where a tenth
// of "Vol" adds well under 1 dB).
TEST(EditorMilestone, TheM2Milestone) {
  if (!haveDisplay()) GTEST_SKIP() << "needs an X server (DISPLAY)";
  const Rack m1 = rackOf(kChunkPath);
  ASSERT_GE(m1.volumeIndex, 0);
  ASSERT_GE(m1.brilliantIndex, 0);
  ASSERT_EQ(m1.types, kM1Rack);
  const double start = 0.2;

  PluginTestEnvironment environment;
  ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
  const std::string root = environment.root().string();
  const std::string take = writeTake(root, true);
  const std::string trace = root + "/trace.txt";
  ScopedEnvironment traceVariable("AMPORA_EDITOR_TRACE", trace.c_str());
  const std::string script = root + "/script.txt";
  char startText[32], raisedText[32];
  std::snprintf(startText, sizeof startText, "%.7f", start);
  std::snprintf(raisedText, sizeof raisedText, "%.7f", start + 0.1);
  writeText(script, replaced(readText(std::string(AMPORA_TEST_DATA_DIR) + "/milestone/m2.script"),
                             {{"@VOL@", std::to_string(m1.volumeIndex)},
                              {"@BRILLIANT@", std::to_string(m1.brilliantIndex)},
                              {"@START@", startText},
                              {"@RAISED@", raisedText},
                              {"@DIR@", root}}));
  const std::string saved = root + "/after.chunk";
  std::string output;
  const int status = runProgram(
      testHost({"--in", take, "--set-chunk", kChunkPath, "--editor-script", script, "--get-chunk", saved}), output);
  // (b) and (c): the host read the raised and the restored value (the
  // script's expectations stop the run otherwise).
  ASSERT_EQ(status, 0) << output;

  // (a) The window as it opened: title bar, and the rows with the VE Dor's
  // controls in the trace.
  vsthost::RgbImage open;
  std::string error;
  ASSERT_TRUE(vsthost::readPng(root + "/open.png", open, error)) << error;
  expectTitleBar(open);
  const std::string traceText = readText(trace);
  const auto snapshots = rowsPerSnapshot(traceText);
  ASSERT_FALSE(snapshots.empty());
  EXPECT_EQ(snapshots.front(), (std::vector<std::string>{"AC30", "RurudozAzaruzuRur"}));
  EXPECT_NE(traceText.find("control\tAC30\tVol\t"), std::string::npos);

  // (b) The drag is one edit gesture of the host. The output of the second
  // after the drag differs by 3 dB or more; (c) after the undo it is back
  // within 0.5 dB.
  const auto edits = editCounts(output);
  ASSERT_EQ(edits.size(), 2u) << output;
  EXPECT_EQ(edits[1].first - edits[0].first, 1) << output;
  EXPECT_EQ(edits[1].second - edits[0].second, 1) << output;
  const std::vector<double> levels = measuredLevels(output);
  ASSERT_EQ(levels.size(), 3u) << output;
  EXPECT_GE(std::fabs(levels[1] - levels[0]), 3.0) << output;
  EXPECT_LE(std::fabs(levels[2] - levels[0]), 0.5) << output;

  // (d) Four rows after the insertion, the new amplifier moved above the
  // cabinets, three rows once it is dragged out; (e) then the preset volume
  // at the rack's end; (g) the saved state lists the user's components in
  // order.
  const std::vector<std::string> reordered = {"AC30", "AC30", "RurudozAzaruzuRur", "RurudozAzaruzuRur"};
  const std::vector<std::string> removed = {"AC30", "RurudozAzaruzuRur", "RurudozAzaruzuRur"};
  EXPECT_NE(std::find(snapshots.begin(), snapshots.end(), reordered), snapshots.end());
  EXPECT_NE(std::find(snapshots.begin(), snapshots.end(), removed), snapshots.end());
  EXPECT_EQ(snapshots.back(),
            (std::vector<std::string>{"AC30", "RurudozAzaruzuRur", "RurudozAzaruzuRur", "PresetVolumeComponent"}));
  EXPECT_EQ(rackOf(saved).types,
            (std::vector<uint32_t>{VL::ORA::COMP::AC30::kTypeId, VL::ORA::COMP::RurudozAzaruzuRur::kTypeId,
                                   VL::ORA::COMP::RurudozAzaruzuRur::kTypeId}));

  vsthost::TraceSnapshot shot;
  ASSERT_TRUE(vsthost::lastTraceSnapshot(traceText, shot));
  const vsthost::TraceSnapshot::Row* row = nullptr;
  const vsthost::TraceSnapshot::Row* presetVolume = nullptr;
  for (const auto& r : shot.rows) {
    if (r.panel == "AC30") row = &r;
    if (r.panel == "PresetVolumeComponent") presetVolume = &r;
  }
  ASSERT_NE(row, nullptr);
  ASSERT_NE(presetVolume, nullptr);
  // (e) The toggle lights and the panel is drawn where its row is.
  vsthost::RgbImage before, after;
  ASSERT_TRUE(vsthost::readPng(root + "/removed.png", before, error)) << error;
  ASSERT_TRUE(vsthost::readPng(root + "/preset-volume.png", after, error)) << error;
  EXPECT_GT(presetVolume->height, 0);
  EXPECT_FALSE(sameRegion(before, after, 878, 62, 902, 86)) << "the preset volume's toggle in the rack header";
  EXPECT_FALSE(sameRegion(before, after, presetVolume->x, presetVolume->y, presetVolume->x + presetVolume->width,
                          presetVolume->y + presetVolume->height));

  // (f) Host automation changes the knob's square between 0.2 and 0.8;
  // both 0.2 grabs are the same, and the rest of the panel never changes.
  const vsthost::TraceSnapshot::Control* knob = nullptr;
  for (const auto& control : shot.controls)
    if (control.panel == "AC30" && control.id == "Vol") knob = &control;
  ASSERT_NE(knob, nullptr);
  vsthost::RgbImage low, high, lowAgain;
  ASSERT_TRUE(vsthost::readPng(root + "/automation-1.png", low, error)) << error;
  ASSERT_TRUE(vsthost::readPng(root + "/automation-2.png", high, error)) << error;
  ASSERT_TRUE(vsthost::readPng(root + "/automation-3.png", lowAgain, error)) << error;
  // The knob's square: the chicken head is drawn 1.4 times the knob's size
  // and its shadow, lowered and turned with the head, reaches further.
  constexpr int kKnobReach = 60;
  const int kx0 = knob->x - kKnobReach, ky0 = knob->y - kKnobReach;
  const int kx1 = knob->x + kKnobReach, ky1 = knob->y + kKnobReach;
  EXPECT_FALSE(sameRegion(low, high, kx0, ky0, kx1, ky1));
  EXPECT_TRUE(sameRegion(low, lowAgain, kx0, ky0, kx1, ky1));
  const int rx1 = row->x + row->width, ry1 = row->y + row->height;
  EXPECT_TRUE(sameRegion(low, high, row->x, row->y, rx1, ry1, kx0, ky0, kx1, ky1));
  EXPECT_TRUE(sameRegion(low, lowAgain, row->x, row->y, rx1, ry1, kx0, ky0, kx1, ky1));
}

}  // namespace
