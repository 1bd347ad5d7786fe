// The built plug-in in our VST 2 test host, driven by an editor script: the
// pointer right-clicks the rack, picks a component from the rack menu and
// undoes it again through the same menu, as a user does, while the DI take
// plays; the editor's trace shows the rows, and the state the host saves
// afterwards is the M1 rack's. Bad scripts are refused with the line named.
// Needs an X server with XTest (Xvfb in CI); skips without one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ampora_instrument_fixture.h"
#include "platform/stream.h"
#include "plugin_test_environment.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/components/ve_dor.h"
#include "test_host_process.h"
#include "tools/diguitar/plucked_string.h"
#include "tools/vst-host/editor_script.h"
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

// The rack a chunk holds: the user components' type ids in order and the
// first VE Dor's parameter values by identifier.
struct RackContent {
  std::vector<uint32_t> types;
  std::map<std::string, float> veDor;
};

RackContent contentOf(const std::string& chunkPath) {
  RackContent content;
  ampora_test::InstrumentRig rig;
  rig.start(88200);
  std::vector<uint8_t> chunk;
  std::string error;
  EXPECT_TRUE(vsthost::readWholeFile(chunkPath, chunk, error)) << error;
  VL::GP::MemoryStream stream;
  stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
  EXPECT_TRUE(rig.instrument->setChunk(stream, false, chunk.size()));
  for (VL::ORA::COMP::Component* component : rig.rack().components())
    if (!component->isFix()) content.types.push_back(component->typeId());
  if (VL::ORA::COMP::Component* amp = rig.rack().findNthOfType(VL::ORA::COMP::AC30::kTypeId, 1))
    for (const auto& parameter : amp->audio()->parameters()) content.veDor[parameter->id()] = parameter->asFloat();
  return content;
}

// The rack rows of the amplifier and the cabinet in each snapshot of the
// trace, in order.
std::vector<int> componentRowsPerSnapshot(const std::string& trace) {
  std::vector<int> counts;
  std::istringstream in(trace);
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.rfind("snapshot\t", 0) == 0) rows = 0;
    if (line.rfind("row\t", 0) == 0 &&
        (line.find("\tAC30\t") != std::string::npos || line.find("\tRurudozAzaruzuRur\t") != std::string::npos))
      ++rows;
    if (line == "end") counts.push_back(rows);
  }
  return counts;
}

bool haveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != 0;
}

TEST(EditorScript, AddingAComponentFromTheRackMenuAndUndoingItLeavesTheM1Rack) {
  if (!haveDisplay()) GTEST_SKIP() << "needs an X server (DISPLAY)";
  PluginTestEnvironment environment;
  ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
  const std::string root = environment.root().string();
  const std::string take = root + "/take.wav";
  {
    VL::TOOLS::DiGuitarSettings settings;
    settings.sampleRate = 88200.0;
    settings.seconds = 8.0;
    vsthost::WavAudio audio;
    audio.sampleRate = 88200;
    audio.channels.assign(2, VL::TOOLS::renderTake(VL::TOOLS::defaultTake(), settings));
    std::string error;
    ASSERT_TRUE(vsthost::writeWavFile(take, audio, error)) << error;
  }
  const std::string trace = root + "/trace.txt";
  ScopedEnvironment traceVariable("AMPORA_EDITOR_TRACE", trace.c_str());
  const std::string script = root + "/script.txt";
  // (600, 650) lies on the rack's empty area, below the rows.
  writeText(script,
            "# add an amplifier, then undo it, with the take playing\n"
            "1.0 click 600 650 right\n"
            "1.2 menu \"Add Component/Amplifiers/VE Dor\"\n"
            "3.0 click 600 650 right\n"
            "3.2 menu 'Undo \"Insert Component\"'\n"
            "4.5 measure 1\n");
  const std::string saved = root + "/after.chunk";

  std::string output;
  const int status = runProgram(
      testHost({"--in", take, "--set-chunk", kChunkPath, "--editor-script", script, "--get-chunk", saved}), output);
  ASSERT_EQ(status, 0) << output;

  // The rows: two, four after the insertion (the amplifier brings its
  // cabinet), two again after the undo.
  const std::vector<int> rows = componentRowsPerSnapshot(readText(trace));
  ASSERT_FALSE(rows.empty()) << readText(trace);
  EXPECT_EQ(rows.front(), 2);
  EXPECT_NE(std::find(rows.begin(), rows.end(), 4), rows.end()) << readText(trace);
  EXPECT_EQ(rows.back(), 2);

  // The take sounded through the rack while the script ran.
  const size_t at = output.find("measure (line 6): 1 s, ");
  ASSERT_NE(at, std::string::npos) << output;
  const std::string line = output.substr(at, output.find('\n', at) - at);
  EXPECT_EQ(line.find("-inf"), std::string::npos) << line;

  const RackContent before = contentOf(kChunkPath);
  const RackContent after = contentOf(saved);
  EXPECT_EQ(after.types, before.types);
  ASSERT_FALSE(before.veDor.empty());
  for (const auto& entry : before.veDor) {
    ASSERT_EQ(after.veDor.count(entry.first), 1u) << entry.first;
    EXPECT_FLOAT_EQ(after.veDor.at(entry.first), entry.second) << entry.first;
  }
}

// Bad scripts: a malformed line stops before anything loads, naming the
// line; a point off the window and a menu entry that is not there stop the
// run with a message. No crash either way.
TEST(EditorScript, BadScriptsAreRefusedWithTheLineNamed) {
  PluginTestEnvironment environment;
  const std::string root = environment.root().string();
  struct Case {
    const char* text;
    const char* message;
  };
  const Case malformed[] = {
      {"1.0 jump 3 4\n", "line 1: unknown command \"jump\""},
      {"# fine\n1.0 move 10\n", "line 2: move X Y"},
      {"2.0 move 1 1\n1.0 move 2 2\n", "line 2: earlier than the line before"},
      {"move 1 1\n", "line 1: no time in seconds"},
      {"1.0 menu \"A/B\n", "line 1: unclosed quote"},
      {"1.0 set-parameter 3 1.5\n", "line 1: set-parameter INDEX VALUE"},
      {"1.0 click 1 2 sideways\n", "line 1: click [X Y]"},
      {"1.0 move-by 3\n", "line 1: move-by DX DY"},
      {"1.0 row 1 2\n", "line 1: row INDEX [DX DY]"},
      {"1.0 row -1\n", "line 1: row INDEX [DX DY]"},
      {"1.0 wait 0\n", "line 1: wait SECONDS"},
      {"1.0 edits 2\n", "line 1: edits"},
  };
  for (const Case& c : malformed) {
    SCOPED_TRACE(c.text);
    const std::string script = root + "/bad.txt";
    writeText(script, c.text);
    std::string output;
    EXPECT_EQ(runProgram({ampora_test::kHostPath, ampora_test::kModulePath, "--editor-script", script}, output), 64);
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
  std::string output;
  EXPECT_NE(
      runProgram({ampora_test::kHostPath, ampora_test::kModulePath, "--editor-script", root + "/none.txt"}, output), 0);
  EXPECT_NE(output.find("cannot read"), std::string::npos) << output;

  if (!haveDisplay()) return;
  ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
  const Case failing[] = {
      {"0.5 click 5000 10\n", "line 1: point (5000, 10) is off the window (1110 x 780)"},
      {"0.5 click 600 650 right\n0.7 menu \"Add Component/Reverbs/Hall\"\n",
       "line 2: no enabled menu entry \"Add Component/Reverbs\""},
      {"0.5 control VE_Dor Nothing\n", "line 1: no control Nothing of the panel \"VE_Dor\""},
      {"0.5 expect-parameter 0 0.123 0.0001\n", "line 1: parameter 0 is "},
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.text);
    const std::string script = root + "/failing.txt";
    writeText(script, c.text);
    std::string run;
    // The test host ends with 1; xvfb-run, which gives it an X server of
    // its own, can answer with its own code when its server's clean-up
    // fails on a loaded machine, so only the failure itself is asked for.
    EXPECT_NE(runProgram(testHost({"--set-chunk", kChunkPath, "--editor-script", script}), run), 0) << run;
    EXPECT_NE(run.find(c.message), std::string::npos) << run;
  }
}

// The trace reader keeps the last complete snapshot.
TEST(EditorScript, TheTraceReaderTakesTheLastCompleteSnapshot) {
  const std::string text =
      "snapshot\t3\nrow\t0\tAC30\t1\t2\t3\t4\nend\n"
      "snapshot\t9\nrow\t0\tAC30\t5\t6\t7\t8\ncontrol\tAC30\tVol\t17\t40\t50\n"
      "entry\tAdd Component/Amplifiers\t1\t0\t600\t650\t283\t23\nend\n"
      "snapshot\t10\nrow\t0\tcut off";
  vsthost::TraceSnapshot shot;
  ASSERT_TRUE(vsthost::lastTraceSnapshot(text, shot));
  EXPECT_EQ(shot.tick, 9);
  ASSERT_EQ(shot.rows.size(), 1u);
  EXPECT_EQ(shot.rows[0].x, 5);
  ASSERT_EQ(shot.controls.size(), 1u);
  EXPECT_EQ(shot.controls[0].automation, 17);
  ASSERT_EQ(shot.entries.size(), 1u);
  EXPECT_EQ(shot.entries[0].path, "Add Component/Amplifiers");
  EXPECT_FALSE(vsthost::lastTraceSnapshot("snapshot\t1\nrow\t0\tx\n", shot));
}

}  // namespace
