// Converting a component bank file of the earlier XML format (200 presets of
// 1 KiB component chunks in two banks) to the sound container's format:
// reading the XML, writing the new file beside it, reading it back and
// comparing, and the two renames. The file is written again (untimed)
// before every conversion.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/database/xml_bank_file.h"

namespace {

namespace fs = std::filesystem;

std::string xmlBankText(uint32_t typeId, int presets) {
  std::mt19937 random(7);
  VL::GP::Document document;
  document.create("component-repository");
  VL::GP::XmlNode root = document.rootElement();
  root.setAttribute("version", VL::GP::XmlValue::fromInt(1));
  root.setAttribute("component-id", VL::GP::XmlValue::fromUInt(typeId));
  root.setAttribute("pack", "user");
  for (int b = 0; b < 2; ++b) {
    VL::GP::XmlNode bank = root.appendChildElement("bank");
    bank.setAttribute("name", VL::GP::XmlValue("Bank " + std::to_string(b)));
    for (int p = 0; p < presets / 2; ++p) {
      std::vector<uint8_t> data(1024);
      for (uint8_t& byte : data) byte = uint8_t(random() % 32);
      VL::GP::XmlNode preset =
          bank.appendChildElement("preset", VL::GP::XmlValue::fromBinary(data.data(), data.size()).str());
      preset.setAttribute("name", VL::GP::XmlValue("Preset " + std::to_string(p)));
      preset.setAttribute("format", VL::GP::XmlValue::fromInt(0));
    }
  }
  return document.toString();
}

void BM_ConvertXmlBankFileOf200Presets(benchmark::State& state) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  const fs::path folder = fs::temp_directory_path() / ("ampora-bench-xml-bank-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "Probe Mine.vaqc";
  const std::string text = xmlBankText(1234, 200);
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    std::ofstream(file, std::ios::binary) << text;
    state.ResumeTiming();
    VL::ORA::VLS::XmlBankContent content;
    if (!VL::ORA::VLS::readXmlBankFile(file, content) ||
        !VL::ORA::VLS::convertXmlBankFile(file, content, VL::ORA::COMP::kPackUser)) {
      state.SkipWithError("the conversion failed");
      break;
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_ConvertXmlBankFileOf200Presets)->Unit(benchmark::kMillisecond);

}  // namespace
