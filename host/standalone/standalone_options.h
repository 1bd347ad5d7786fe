#pragma once

// The command line of the standalone program.

#include <string>
#include <vector>

namespace VL::ORA::STANDALONE {

struct StandaloneOptions {
  // "--disable-audio-engine" (any case): no drivers, no device, no audio
  // settings; the editor and the rack still run.
  bool disableAudioEngine = false;
  // "--headless": no window (tests, servers).
  bool headless = false;
  // "--driver <name>" and "--device <name>" ("--driver=<name>" and
  // "--device=<name>" too): the device to use instead of the stored one
  // (with "--driver JACK", "--device" names the server).
  std::string driver;
  std::string device;
  // "--list-devices": print the devices there are and end.
  bool listDevices = false;
  bool help = false;
};

// The usage text printed by "--help" and after a wrong argument.
const char* standaloneUsage();

// Reads the arguments after the program's name. False, with a message, for
// an unknown option or an option that lacks its value.
bool parseStandaloneOptions(const std::vector<std::string>& arguments, StandaloneOptions& options, std::string& error);

}  // namespace VL::ORA::STANDALONE
