// vst-host: runs a VST 2 plug-in over a WAV file and tells what happened.
//
//   vst-host <plugin.so> [--in in.wav] [--out out.wav] [--block N] [--rate HZ] ...
//   vst-host --generate tone.wav [--seconds S] [--frequency HZ] ...
//
// Run without arguments for the full list of options.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/vst-host/editor_script.h"
#include "tools/vst-host/editor_window.h"
#include "tools/vst-host/file_io.h"
#include "tools/vst-host/vst_host.h"
#include "tools/vst-host/wav_file.h"

namespace {

using namespace vsthost;
using namespace VL::VST2;

const char* kUsage =
    "usage: vst-host <plugin.so> [options]\n"
    "       vst-host --generate <out.wav> [tone options]\n"
    "\n"
    "Runs a VST 2 plug-in: opens it, processes audio, closes it, and prints\n"
    "what the plug-in answered and which host calls it made.\n"
    "\n"
    "options:\n"
    "  --in FILE           WAV input (16/24-bit PCM or 32-bit float, 1 to 64 channels);\n"
    "                      channel i feeds plug-in input i, a mono file feeds inputs 0 and 1\n"
    "  --out FILE          WAV output with the plug-in's output channels\n"
    "  --format F          output samples: pcm16, pcm24 or float (default: the input's, else float)\n"
    "  --rate HZ           sample rate told to the plug-in (default: the input's, else 44100);\n"
    "                      the samples are not converted\n"
    "  --block N           block size (default 512)\n"
    "  --seconds S         seconds of silence to process when there is no input (default 0)\n"
    "  --tempo BPM         transport tempo (default 120)\n"
    "  --play              transport playing\n"
    "  --idle-every N      send effIdle after every N blocks (default 8; 0 = never)\n"
    "  --no-idle           a host that sends no idle calls at all (no effIdle, no effEditIdle;\n"
    "                      answers 0 to audioMasterNeedIdle; the editor is driven by\n"
    "                      program-name queries instead)\n"
    "  --set-chunk FILE    load a state chunk from FILE before processing\n"
    "  --get-chunk FILE    save the plug-in's state chunk to FILE after processing (and after the editor)\n"
    "  --program-chunk     chunks of the current program only (default: the whole state)\n"
    "  --version-answer N  answer to audioMasterVersion (default 2400)\n"
    "  --quiet             print errors only\n"
    "  --editor            open the plug-in's editor in a window of the host's own (needs DISPLAY),\n"
    "                      after processing, driven by editor-idle calls\n"
    "  --editor-seconds S  how long the editor stays open (default 1)\n"
    "  --screenshot FILE   with --editor: save the editor window as a PNG file\n"
    "  --editor-parameter INDEX=VALUE@SECONDS\n"
    "                      with --editor: set parameter INDEX to VALUE (0..1) once the editor has been\n"
    "                      open SECONDS (repeatable); while the editor is open the input (or silence)\n"
    "                      keeps playing in real time, from its start and looping\n"
    "  --editor-script FILE\n"
    "                      with --editor (implied): drive the open editor with the script's timed pointer,\n"
    "                      key, menu, parameter, screenshot and measure commands (XTest); the editor\n"
    "                      stays open until the script ends; see tools/vst-host/editor_script.h\n"
    "\n"
    "tone options (--generate):\n"
    "  --seconds S (1), --frequency HZ (440), --amplitude A (0.5), --rate HZ (44100),\n"
    "  --channels N (2), --format F (float)\n";

struct Options {
  std::string plugin;
  std::string generate;
  std::string input;
  std::string output;
  std::string setChunk;
  std::string getChunk;
  std::string format;
  double rate = 0.0;
  int32_t block = 512;
  double seconds = -1.0;
  double tempo = 120.0;
  bool play = false;
  int idleEvery = 8;
  bool noIdle = false;
  bool programChunk = false;
  int32_t versionAnswer = kVstVersion;
  bool quiet = false;
  double frequency = 440.0;
  double amplitude = 0.5;
  uint32_t channels = 2;
  bool editor = false;
  double editorSeconds = 1.0;
  std::string screenshot;
  // Parameter changes while the editor is open, in the order given.
  struct EditorParameter {
    int32_t index = 0;
    float value = 0.0f;
    double seconds = 0.0;
  };
  std::vector<EditorParameter> editorParameters;
  std::string editorScript;
  std::vector<ScriptCommand> scriptCommands;
};

bool parseNumber(const char* text, double& out);

// "INDEX=VALUE@SECONDS": an index of 0 or more, a value from 0 to 1 and a
// time of 0 to 3600 seconds; anything else is refused.
bool parseEditorParameter(const std::string& text, Options::EditorParameter& out) {
  const size_t eq = text.find('=');
  const size_t at = text.find('@', eq == std::string::npos ? 0 : eq);
  if (eq == std::string::npos || at == std::string::npos || eq == 0) return false;
  double index = 0.0, value = 0.0, seconds = 0.0;
  if (!parseNumber(text.substr(0, eq).c_str(), index) ||
      !parseNumber(text.substr(eq + 1, at - eq - 1).c_str(), value) ||
      !parseNumber(text.substr(at + 1).c_str(), seconds))
    return false;
  if (index < 0 || index > 1e6 || index != std::floor(index) || value < 0.0 || value > 1.0 || seconds < 0.0 ||
      seconds > 3600.0)
    return false;
  out.index = int32_t(index);
  out.value = float(value);
  out.seconds = seconds;
  return true;
}

bool parseNumber(const char* text, double& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (!end || *end != '\0' || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto number = [&](double& out, double lo, double hi) {
      std::string text;
      if (!value(text)) return false;
      if (!parseNumber(text.c_str(), out) || out < lo || out > hi) {
        error = a + ": bad value \"" + text + "\"";
        return false;
      }
      return true;
    };
    double n = 0.0;
    if (a == "--generate") {
      if (!value(o.generate)) return false;
    } else if (a == "--in") {
      if (!value(o.input)) return false;
    } else if (a == "--out") {
      if (!value(o.output)) return false;
    } else if (a == "--format") {
      if (!value(o.format)) return false;
      WavSampleFormat f;
      if (!parseWavSampleFormat(o.format, f)) {
        error = "--format: pcm16, pcm24 or float";
        return false;
      }
    } else if (a == "--rate") {
      if (!number(o.rate, kMinWavRate, kMaxWavRate)) return false;
    } else if (a == "--block") {
      if (!number(n, 1, 65536)) return false;
      o.block = int32_t(n);
    } else if (a == "--seconds") {
      if (!number(o.seconds, 0, 3600)) return false;
    } else if (a == "--tempo") {
      if (!number(o.tempo, 1, 999)) return false;
    } else if (a == "--play") {
      o.play = true;
    } else if (a == "--idle-every") {
      if (!number(n, 0, 1e6)) return false;
      o.idleEvery = int(n);
    } else if (a == "--no-idle") {
      o.noIdle = true;
    } else if (a == "--set-chunk") {
      if (!value(o.setChunk)) return false;
    } else if (a == "--get-chunk") {
      if (!value(o.getChunk)) return false;
    } else if (a == "--program-chunk") {
      o.programChunk = true;
    } else if (a == "--version-answer") {
      if (!number(n, -1e9, 1e9)) return false;
      o.versionAnswer = int32_t(n);
    } else if (a == "--editor") {
      o.editor = true;
    } else if (a == "--editor-seconds") {
      if (!number(o.editorSeconds, 0.0, 3600.0)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--editor-parameter") {
      std::string text;
      if (!value(text)) return false;
      Options::EditorParameter change;
      if (!parseEditorParameter(text, change)) {
        error = a + ": bad value \"" + text + "\" (INDEX=VALUE@SECONDS)";
        return false;
      }
      o.editorParameters.push_back(change);
    } else if (a == "--editor-script") {
      if (!value(o.editorScript)) return false;
      std::ifstream file(o.editorScript, std::ios::binary);
      if (!file) {
        error = a + ": cannot read \"" + o.editorScript + "\"";
        return false;
      }
      std::stringstream text;
      text << file.rdbuf();
      std::string why;
      if (!parseEditorScript(text.str(), o.scriptCommands, why)) {
        error = a + ": " + o.editorScript + ": " + why;
        return false;
      }
      o.editor = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--frequency") {
      if (!number(o.frequency, 0, 1e6)) return false;
    } else if (a == "--amplitude") {
      if (!number(o.amplitude, 0, 1)) return false;
    } else if (a == "--channels") {
      if (!number(n, 1, kMaxWavChannels)) return false;
      o.channels = uint32_t(n);
    } else if (a == "--help" || a == "-h") {
      return false;
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else if (o.plugin.empty()) {
      o.plugin = a;
    } else {
      error = "more than one plug-in given";
      return false;
    }
  }
  if (o.plugin.empty() && o.generate.empty()) {
    error = "no plug-in given";
    return false;
  }
  return true;
}

std::string decibels(float peak) {
  if (peak <= 0.0f) return "-inf dBFS";
  if (peak < 1e-10f) return "below -200 dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(double(peak)));
  return text;
}

float peakOf(const std::vector<float>& channel) {
  float peak = 0.0f;
  for (float v : channel) peak = std::max(peak, std::fabs(v));
  return peak;
}

std::string flagsText(int32_t flags) {
  static const std::pair<int32_t, const char*> names[] = {
      {effFlagsHasEditor, "editor"},          {effFlagsCanMono, "mono"},  {effFlagsCanReplacing, "replacing"},
      {effFlagsProgramChunks, "chunks"},      {effFlagsIsSynth, "synth"}, {effFlagsNoSoundInStop, "no-sound-in-stop"},
      {effFlagsCanDoubleReplacing, "double"},
  };
  std::string text;
  for (const auto& n : names) {
    if (flags & n.first) text += std::string(text.empty() ? "" : ", ") + n.second;
  }
  return text.empty() ? "none" : text;
}

int generate(const Options& o) {
  WavSampleFormat format = WavSampleFormat::Float32;
  if (!o.format.empty()) parseWavSampleFormat(o.format, format);
  const uint32_t rate = o.rate > 0.0 ? uint32_t(o.rate) : 44100u;
  const double seconds = o.seconds >= 0.0 ? o.seconds : 1.0;
  const WavAudio tone = makeTestTone(rate, o.channels, seconds, o.frequency, o.amplitude, format);
  std::string error;
  if (!writeWavFile(o.generate, tone, error)) {
    std::fprintf(stderr, "vst-host: %s\n", error.c_str());
    return 1;
  }
  if (!o.quiet)
    std::printf("generated %s: %.0f Hz tone, %zu frames, %u channel(s), %u Hz, %s\n", o.generate.c_str(), o.frequency,
                tone.frameCount(), tone.channelCount(), rate, wavSampleFormatName(format));
  return 0;
}

int run(const Options& o) {
  std::string error;
  const bool say = !o.quiet;

  // Input first: a bad file stops before the plug-in is touched.
  WavAudio input;
  bool haveInput = false;
  if (!o.input.empty()) {
    if (!readWavFile(o.input, input, error)) {
      std::fprintf(stderr, "vst-host: %s\n", error.c_str());
      return 1;
    }
    haveInput = true;
  }
  const double rate = o.rate > 0.0 ? o.rate : haveInput ? double(input.sampleRate) : 44100.0;

  auto module = Module::load(o.plugin, error);
  if (!module) {
    std::fprintf(stderr, "vst-host: %s\n", error.c_str());
    return 1;
  }
  if (say) std::printf("module: %s\n", o.plugin.c_str());

  HostConfig config;
  config.versionAnswer = o.versionAnswer;
  config.sampleRate = rate;
  config.blockSize = o.block;
  config.acceptsIdleRequest = !o.noIdle;
  auto instance = Instance::create(module, config, error);
  if (!instance) {
    std::fprintf(stderr, "vst-host: no instance: %s\n", error.c_str());
    if (say) std::printf("host answered version %d; the plug-in gave no instance\n", o.versionAnswer);
    return 2;
  }
  AEffect* effect = instance->effect();
  if (say) {
    std::printf("created: unique id '%s' (0x%08X), %d inputs, %d outputs, %d parameters, %d programs\n",
                fourCharText(effect->uniqueID).c_str(), uint32_t(effect->uniqueID), effect->numInputs,
                effect->numOutputs, effect->numParams, effect->numPrograms);
    std::printf("flags: 0x%X (%s), initial delay %d, version %d\n", uint32_t(effect->flags),
                flagsText(effect->flags).c_str(), effect->initialDelay, effect->version);
  }

  instance->transport().tempo = o.tempo;
  instance->transport().playing = o.play;
  instance->open();
  effect = instance->effect();
  if (say) {
    std::printf("opened at %.0f Hz, block size %d\n", rate, o.block);
    std::printf("effect name \"%s\", vendor \"%s\", product \"%s\", vendor version %d, VST version %d, category %ld\n",
                instance->effectName().c_str(), instance->vendorString().c_str(), instance->productString().c_str(),
                instance->vendorVersion(), instance->vstVersion(), long(instance->dispatch(effGetPlugCategory)));
    std::printf("can do: receiveVstEvents %ld, receiveVstTimeInfo %ld, offline %ld\n",
                long(instance->canDo("receiveVstEvents")), long(instance->canDo("receiveVstTimeInfo")),
                long(instance->canDo("offline")));
  }

  int status = 0;
  if (!o.setChunk.empty()) {
    std::vector<uint8_t> chunk;
    if (!readWholeFile(o.setChunk, chunk, error)) {
      std::fprintf(stderr, "vst-host: %s\n", error.c_str());
      status = 1;
    } else {
      const bool accepted = instance->setChunk(chunk, o.programChunk);
      if (say)
        std::printf("set chunk: %zu bytes from %s, %s\n", chunk.size(), o.setChunk.c_str(),
                    accepted ? "accepted" : "refused");
      if (!accepted) status = 1;
    }
  }

  // Processing, block by block, with idle calls between as a host's UI
  // thread would send them.
  const uint32_t inCount = uint32_t(std::max(effect->numInputs, 0));
  const uint32_t outCount = uint32_t(std::max(effect->numOutputs, 0));
  size_t frames = 0;
  if (haveInput)
    frames = input.frameCount();
  else if (o.seconds > 0.0)
    frames = size_t(std::llround(o.seconds * rate));
  const std::vector<int> map = Instance::mapInputs(haveInput ? input.channelCount() : 0, inCount);
  if (say && haveInput) {
    std::printf("input: %s, %zu frames, %u channel(s), %u Hz, %s\n", o.input.c_str(), frames, input.channelCount(),
                input.sampleRate, wavSampleFormatName(input.format));
    if (o.rate > 0.0 && uint32_t(o.rate) != input.sampleRate)
      std::printf("note: the file's %u Hz samples are played as %.0f Hz\n", input.sampleRate, rate);
    for (uint32_t i = 0; i < inCount; ++i) {
      if (map[i] >= 0)
        std::printf("  plug-in input %u <- channel %d\n", i, map[i]);
      else
        std::printf("  plug-in input %u <- silence\n", i);
    }
  }

  WavAudio output;
  output.sampleRate = uint32_t(rate);
  output.format = WavSampleFormat::Float32;
  if (haveInput) output.format = input.format;
  if (!o.format.empty()) parseWavSampleFormat(o.format, output.format);
  output.resize(outCount, frames);

  std::vector<const float*> in(inCount, nullptr);
  std::vector<float*> out(outCount, nullptr);
  size_t idleCalls = 0;
  size_t blocks = 0;
  const auto started = std::chrono::steady_clock::now();
  for (size_t done = 0; done < frames;) {
    const int32_t n = int32_t(std::min<size_t>(size_t(o.block), frames - done));
    for (uint32_t i = 0; i < inCount; ++i) in[i] = map[i] >= 0 ? input.channels[size_t(map[i])].data() + done : nullptr;
    for (uint32_t c = 0; c < outCount; ++c) out[c] = output.channels[c].data() + done;
    instance->process(in.data(), out.data(), n);
    done += size_t(n);
    ++blocks;
    if (!o.noIdle && o.idleEvery > 0 && blocks % size_t(o.idleEvery) == 0) {
      instance->dispatch(effIdle);
      ++idleCalls;
    }
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (say) {
    std::printf("processed: %zu frames in %zu blocks of at most %d frames, %.1f ms", frames, blocks, o.block,
                elapsed * 1000.0);
    if (frames > 0 && elapsed > 0.0) std::printf(" (%.1f x real time)", (double(frames) / rate) / elapsed);
    std::printf(", %zu idle calls\n", idleCalls);
    if (haveInput) {
      for (uint32_t c = 0; c < input.channelCount(); ++c)
        std::printf("  input channel %u peak %s\n", c, decibels(peakOf(input.channels[c])).c_str());
    }
    for (uint32_t c = 0; c < outCount; ++c)
      std::printf("  output channel %u peak %s\n", c, decibels(peakOf(output.channels[c])).c_str());
  }

  if (!o.output.empty()) {
    if (outCount == 0) {
      std::fprintf(stderr, "vst-host: the plug-in has no outputs; %s not written\n", o.output.c_str());
      status = 1;
    } else if (!writeWavFile(o.output, output, error)) {
      std::fprintf(stderr, "vst-host: %s\n", error.c_str());
      status = 1;
    } else if (say) {
      std::printf("output: %s, %zu frames, %u channel(s), %u Hz, %s\n", o.output.c_str(), frames, outCount,
                  output.sampleRate, wavSampleFormatName(output.format));
    }
  }

  if (o.editor) {
    EditorRunOptions editorOptions;
    editorOptions.seconds = o.editorSeconds;
    editorOptions.screenshot = o.screenshot;
    editorOptions.sendIdle = !o.noIdle;
    // The host goes on playing while the editor is open: the input from its
    // start (looping) or silence, in real time, and the parameter changes
    // at their times.
    size_t played = 0;
    size_t nextChange = 0;
    std::vector<std::vector<float>> scratch(outCount, std::vector<float>(size_t(o.block), 0.0f));
    std::vector<float> silence(size_t(o.block), 0.0f);
    // The script's measurement: the sums of squares of each output channel
    // since it started.
    bool measuring = false;
    std::vector<double> squares(outCount, 0.0);
    size_t measured = 0;
    // Exactly the span asked for, however late the loop catches up.
    size_t measureTarget = 0;
    editorOptions.whileOpen = [&](double secondsOpen) {
      for (; nextChange < o.editorParameters.size() && o.editorParameters[nextChange].seconds <= secondsOpen;
           ++nextChange)
        instance->setParameter(o.editorParameters[nextChange].index, o.editorParameters[nextChange].value);
      const size_t due = size_t(secondsOpen * rate);
      while (played + size_t(o.block) <= due) {
        const size_t length = haveInput ? input.frameCount() : 0;
        const size_t at = length > size_t(o.block) ? played % (length - size_t(o.block)) : 0;
        for (uint32_t i = 0; i < inCount; ++i)
          in[i] =
              (length > size_t(o.block) && map[i] >= 0) ? input.channels[size_t(map[i])].data() + at : silence.data();
        for (uint32_t c = 0; c < outCount; ++c) out[c] = scratch[c].data();
        instance->process(in.data(), out.data(), o.block);
        played += size_t(o.block);
        if (measuring && measured < measureTarget) {
          const size_t take = std::min(size_t(o.block), measureTarget - measured);
          for (uint32_t c = 0; c < outCount; ++c)
            for (size_t i = 0; i < take; ++i) squares[c] += double(scratch[c][i]) * double(scratch[c][i]);
          measured += take;
        }
      }
    };
    std::unique_ptr<EditorScriptRunner> script;
    std::string tracePath;
    bool ownTrace = false;
    if (!o.scriptCommands.empty()) {
      // The editor's trace tells the script where rows, controls and menu
      // entries are; a file of the host's own unless one is named.
      const char* named = std::getenv("AMPORA_EDITOR_TRACE");
      if (named != nullptr && *named != '\0') {
        tracePath = named;
      } else {
        tracePath = "/tmp/vst-host-trace-" + std::to_string(long(::getpid())) + ".txt";
        std::remove(tracePath.c_str());
        ::setenv("AMPORA_EDITOR_TRACE", tracePath.c_str(), 1);
        ownTrace = true;
      }
      const EditorWindowAccess* window = nullptr;
      ScriptHost hooks;
      hooks.setParameter = [&](int32_t index, float value) { instance->setParameter(index, value); };
      hooks.getParameter = [&](int32_t index) { return instance->getParameter(index); };
      hooks.startMeasure = [&](double seconds) {
        measuring = true;
        measureTarget = size_t(std::llround(std::max(0.0, seconds) * rate));
        std::fill(squares.begin(), squares.end(), 0.0);
        measured = 0;
      };
      hooks.readMeasure = [&](std::vector<double>& rms, size_t& frames) {
        rms.clear();
        for (double sum : squares) rms.push_back(measured > 0 ? std::sqrt(sum / double(measured)) : 0.0);
        frames = measured;
        measuring = false;
      };
      hooks.windowGeometry = [&window](int& x, int& y, int& w, int& h) {
        x = y = w = h = 0;
        if (window != nullptr) window->geometry(x, y, w, h);
      };
      hooks.screenshot = [&window](const std::string& path, std::string& why) {
        if (window == nullptr) {
          why = "no editor window";
          return false;
        }
        return window->screenshot(path, why);
      };
      hooks.editCounts = [&](int& begins, int& ends) {
        begins = ends = 0;
        for (const HostCall& call : instance->calls()) {
          begins += call.opcode == audioMasterBeginEdit ? 1 : 0;
          ends += call.opcode == audioMasterEndEdit ? 1 : 0;
        }
      };
      hooks.tracePath = tracePath;
      script = std::make_unique<EditorScriptRunner>(o.scriptCommands, hooks);
      std::string why;
      if (!script->start(why)) {
        std::fprintf(stderr, "vst-host: editor script: %s\n", why.c_str());
        return 1;
      }
      editorOptions.script = [&](double secondsOpen, const EditorWindowAccess& access, std::string& why) {
        window = &access;
        const EditorScriptRunner::State state = script->step(secondsOpen, why);
        return state == EditorScriptRunner::State::Running;
      };
    }
    EditorRunResult editorResult;
    const bool editorRan = runEditor(*instance, editorOptions, editorResult, error);
    if (ownTrace) std::remove(tracePath.c_str());
    if (!editorRan) {
      std::fprintf(stderr, "vst-host: editor: %s\n", error.c_str());
      status = 1;
    } else if (say) {
      std::printf(
          "editor: reported %dx%d, window %dx%d, %d child window(s), %d size request(s), %d idle calls, %d other "
          "calls%s%s\n",
          editorResult.reportedWidth, editorResult.reportedHeight, editorResult.windowWidth, editorResult.windowHeight,
          editorResult.childWindows, editorResult.sizeRequests, editorResult.idleCalls, editorResult.otherCalls,
          o.screenshot.empty() ? "" : ", screenshot ", o.screenshot.c_str());
    }
  }

  // After the editor: the state as the editor's changes left it.
  if (!o.getChunk.empty()) {
    std::vector<uint8_t> chunk;
    if (!instance->getChunk(chunk, o.programChunk)) {
      std::fprintf(stderr, "vst-host: the plug-in gave no chunk\n");
      status = 1;
    } else if (!writeWholeFile(o.getChunk, chunk, error)) {
      std::fprintf(stderr, "vst-host: %s\n", error.c_str());
      status = 1;
    } else if (say) {
      std::printf("get chunk: %zu bytes to %s\n", chunk.size(), o.getChunk.c_str());
    }
  }

  instance->close();
  if (say) {
    std::printf("closed\n");
    std::map<std::string, size_t> counts;
    for (const HostCall& call : instance->calls()) {
      std::string name = hostOpcodeName(call.opcode);
      if (call.opcode == audioMasterCanDo) name += " \"" + call.text + "\"";
      ++counts[name];
    }
    std::printf("host calls made by the plug-in:%s\n", counts.empty() ? " none" : "");
    for (const auto& entry : counts) std::printf("  %-48s %zu\n", entry.first.c_str(), entry.second);
  }
  instance.reset();
  module.reset();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) {
    if (!error.empty()) std::fprintf(stderr, "vst-host: %s\n\n", error.c_str());
    std::fputs(kUsage, error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 64;
  }
  if (!options.generate.empty()) return generate(options);
  return run(options);
}
