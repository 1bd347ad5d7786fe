#include "host/standalone/standalone_options.h"

#include <algorithm>
#include <cctype>

namespace VL::ORA::STANDALONE {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

}  // namespace

const char* standaloneUsage() {
  return "Usage: ampora-standalone [options]\n"
         "  --driver <name>          audio driver to use: JACK or ALSA\n"
         "  --device <name>          device of that driver: a JACK server's name, an ALSA card's name,\n"
         "                           or \"null\" (ALSA's silent device); remembered for the next start.\n"
         "                           Without it: the device used last, else the first there is.\n"
         "                           A device that is not there is waited for.\n"
         "  --headless               run without a window\n"
         "  --disable-audio-engine   run without audio\n"
         "  --list-devices           print the audio devices there are (of --driver's driver, with\n"
         "                           the JACK server --device names) and end; fails when there is none\n"
         "  --help                   print this text and end\n";
}

bool parseStandaloneOptions(const std::vector<std::string>& arguments, StandaloneOptions& options, std::string& error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::string key = lower(argument.substr(0, argument.find('=')));
    auto value = [&](std::string& out) {
      const size_t equals = argument.find('=');
      if (equals != std::string::npos) {
        out = argument.substr(equals + 1);
        return true;
      }
      if (i + 1 >= arguments.size()) return false;
      out = arguments[++i];
      return true;
    };
    if (key == "--disable-audio-engine") {
      options.disableAudioEngine = true;
    } else if (key == "--headless") {
      options.headless = true;
    } else if (key == "--list-devices") {
      options.listDevices = true;
    } else if (key == "--help" || key == "-h") {
      options.help = true;
    } else if (key == "--driver" || key == "--device") {
      std::string& target = key == "--driver" ? options.driver : options.device;
      if (!value(target) || target.empty()) {
        error = argument + " needs a name";
        return false;
      }
    } else {
      error = "unknown argument \"" + argument + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace VL::ORA::STANDALONE
