#include "rack/component/metronome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "dsp/base/exp2_table.h"
#include "platform/stream.h"
#include "platform/text.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/database/database.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::DB::ChunkBlockRead;
using VL::ORA::DB::ChunkBlockWrite;

// ---------------------------------------------------------------------------
// DSP state

MetronomAudioData::MetronomAudioData() : current(&VL::ORA::defaultTimeSignature()) { recompute(); }

void MetronomAudioData::recompute() {
  if (upper < 1) upper = 1;
  const double divisor = double(bpm) * double(multiple);
  const double beat = divisor > 0.0 ? double(rate) * 60.0 / divisor : 0.0;
  samplesPerBeat = (std::isfinite(beat) && beat >= 1.0 && beat < 2147483647.0) ? int32_t(beat) : 1;
  if (beatIndex >= upper) beatIndex = upper - 1;
  if (beatPhase >= samplesPerBeat) beatPhase = 0;
}

void MetronomAudioData::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)blockSize;
  (void)rateDivisor;
  if (sampleRate > 0.0f && std::isfinite(sampleRate)) rate = sampleRate;
  recompute();
}

void MetronomAudioData::sendTimeInfo(TimeInfoHub& hub) const noexcept {
  VL::DSP::TimeInfo info;
  info.flags = running ? VL::DSP::TimeInfo::kPlaying : 0;
  info.position =
      VL::DSP::MusicalTime::fromValue(double(barCount) * double(upper) + double(beatIndex) +
                                      (samplesPerBeat > 0 ? double(beatPhase) / double(samplesPerBeat) : 0.0));
  info.tempo = bpm;
  info.numerator = upper;
  info.denominator = under;
  hub.distributeTimeInfo(&info);
}

void MetronomAudioData::advanceBlock() noexcept {
  if (sync.load() || !running || samplesPerBeat <= 0) return;
  beatPhase += blockSize() > 0 ? blockSize() : 1;
  while (beatPhase >= samplesPerBeat) {
    beatPhase -= samplesPerBeat;
    if (++beatIndex >= upper) {
      beatIndex = 0;
      if (barCount < 2147483647) ++barCount;
    }
  }
}

void MetronomAudioData::setBPM(float value) noexcept {
  if (sync.load() || !(value > 0.0f) || !std::isfinite(value)) return;
  bpm = value;
  recompute();
}

float MetronomAudioData::volumeGain(float value) noexcept {
  if (!(value > 0.0f)) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  return (VL::DSP::exp2Lookup(1200.0f + value * 467.0744f) - 1.0f) * 0.009112009f;
}

void MetronomAudioData::setVolume(float value) noexcept { gain = volumeGain(value); }

void MetronomAudioData::timeInfoChanged(const VL::DSP::TimeInfo* info) noexcept {
  if (info == nullptr || !sync.load()) return;
  if (info->tempo > 0.0 && std::isfinite(info->tempo)) bpm = float(info->tempo);
}

// ---------------------------------------------------------------------------
// Audio object

namespace {

// The tempo in BPM of the normalised value (20..400).
void tempoText(float x, std::string& out, Component*) {
  char text[32];
  std::snprintf(text, sizeof text, "%2.2f", 20.0 + double(x) * 380.0);
  out = text;
}

void volumeText(float x, std::string& out, Component*) {
  const float gain = MetronomAudioData::volumeGain(x);
  if (gain < 0.00001f) {
    out = "-Inf dB";
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%+5.1fdB", double(std::log(gain) * 8.685889f));
  out = text;
}

}  // namespace

MetronomAU::MetronomAU() = default;

void MetronomAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Sn") != nullptr) return;
  Parameter<bool>* syncParameter =
      createBoolParameter(*this, &syncAdaptor_, "Sync", "Sn", &onOffValueText, true, false);
  syncParameter->addFlags(ParameterBase::kBinary);
  syncParameter->clearFlags(ParameterBase::kModulatable);
  syncParameter->setDefaultValue(true);

  using P = ParameterBase;
  Parameter<bool>* tap = createBoolParameter(*this, &tapAdaptor_, "Tap", "Tp", &onOffValueText, false, false);
  tap->addFlags(P::kBinary | P::kMomentary);
  tap->clearFlags(P::kModulatable | P::kUndoable);
  tempoAdaptor_.lo = 20.0f;
  tempoAdaptor_.hi = 400.0f;
  Parameter<float>* tempo = createFloatParameter(*this, &tempoAdaptor_, "Tempo", "Tmp", &tempoText, true, false);
  tempo->clearFlags(P::kAutomatable);
  tempo->setDefaultValue(120.0f);
  tempo->setValue(120.0f);
  Parameter<bool>* mute = createBoolParameter(*this, &muteAdaptor_, "Mute", "Mu", &onOffValueText, true, false);
  mute->addFlags(P::kBinary);
  mute->clearFlags(P::kModulatable);
  mute->setDefaultValue(true);
  mute->setValue(true);
  Parameter<float>* volume = createFloatParameter(*this, &volumeAdaptor_, "Volume", "Vl", &volumeText, true, false);
  volume->setDefaultValue(unityVolume());
  volume->setValue(unityVolume());
  if (ParameterBase* power = powerParameter()) power->setVersionCode(411021300);
}

void MetronomAU::configureParameters() {
  if (ParameterBase* tempo = findParameter("Tmp")) tempo->setValue(120.0f);
  if (ParameterBase* syncParameter = findParameter("Sn")) syncParameter->setValue(true);
}

float MetronomAU::unityVolume() {
  // gain(x) = (2^((1200 + 467.0744 x) / 60 - 20) - 1) x 0.009112009 = 1.
  const double index = 60.0 * (std::log2(1.0 / 0.009112009 + 1.0) + 20.0);
  return float((index - 1200.0) / 467.0744);
}

void MetronomAU::SyncAdaptor::valueChanged(void* dsp, const bool& value, bool apply) {
  remembered_.store(value, std::memory_order_relaxed);
  if (!apply || dsp == nullptr) return;
  auto* data = static_cast<MetronomAudioData*>(dsp);
  data->sync.store(value);
  data->recompute();
}

void MetronomAU::parameterValueChanged(ParameterBase& parameter) {
  if (parameter.id() != "Sn") return;
  // The owner passes the host's transport on only while the metronome
  // follows it; otherwise the metronome's own clock takes its place.
  if (VL::ORA::DB::Database* db = database())
    if (VL::ORA::DB::RackOwner* owner = db->instrument()) owner->setHostTimeInfoEnabled(parameter.asBool());
}

bool MetronomAU::SyncAdaptor::cachedValue(void* dsp, bool modulated) const {
  (void)dsp;
  (void)modulated;
  return remembered_.load(std::memory_order_relaxed);
}

const MetronomAudioData& MetronomAU::readData() const { return *const_cast<MetronomAU*>(this)->dspForRead(); }

bool MetronomAU::acceptableClickFile(const std::u16string& path) {
  if (path.empty()) return false;
  std::string utf8;
  try {
    utf8 = VL::GP::toUtf8(path);
  } catch (...) {
    return false;
  }
  struct stat st {};
  if (::stat(utf8.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(utf8.c_str(), R_OK) == 0;
}

bool MetronomAU::setFirstClickFile(const std::u16string& path) {
  if (!acceptableClickFile(path)) return false;
  std::lock_guard<std::mutex> lock(filesMutex_);
  firstClickFile_ = path;
  return true;
}

bool MetronomAU::setSecondClickFile(const std::u16string& path) {
  if (!acceptableClickFile(path)) return false;
  std::lock_guard<std::mutex> lock(filesMutex_);
  secondClickFile_ = path;
  return true;
}

std::u16string MetronomAU::firstClickFile() const {
  std::lock_guard<std::mutex> lock(filesMutex_);
  return firstClickFile_;
}

std::u16string MetronomAU::secondClickFile() const {
  std::lock_guard<std::mutex> lock(filesMutex_);
  return secondClickFile_;
}

void MetronomAU::distributeOwnClock(TimeInfoHub& hub) noexcept {
  const bool inside = guard.inCallback.load();
  if (!inside && !guard.enterForEdit()) return;
  const MetronomAudioData& d = *dspForRead();
  if (!d.sync.load()) d.sendTimeInfo(hub);
  if (!inside) guard.leave();
}

namespace {

std::u16string widePath(const std::string& utf8) {
  try {
    return VL::GP::utf8ToWide(utf8);
  } catch (...) {
    return std::u16string();
  }
}

void setSyncParameter(ComponentAudioBase& audio) {
  if (ParameterBase* p = audio.findParameter("Sn")) p->setValue(true);
}

// The fields the readers change: the time signature, the masks, the
// multiple and the table record.
void copySignature(const MetronomAudioData& from, MetronomAudioData& to) {
  to.upper = from.upper;
  to.under = from.under;
  to.clickMask = from.clickMask;
  to.multiple = from.multiple;
  to.silenceMask = from.silenceMask;
  to.current = from.current;
}

// The two click files as UTF-8 for the writers. When the first cannot be
// converted both stay empty; when only the second cannot, it stays empty.
void clickFilesUtf8(const MetronomAU& metronome, std::string& first, std::string& second) {
  try {
    first = VL::GP::toUtf8(metronome.firstClickFile());
    second = VL::GP::toUtf8(metronome.secondClickFile());
  } catch (...) {
  }
}

}  // namespace

void MetronomAU::readXml(const XmlNode& element) {
  XmlNode metronome = element;
  if (!metronome.hasName("metronomau")) {
    if (!metronome.firstChildElement()) return;
    while (!metronome.hasName("metronomau"))
      if (!metronome.nextSiblingElement()) return;
  }
  // The attributes into the fields (each optional).
  MetronomAudioData values;
  copySignature(readData(), values);
  std::string text;
  if (metronome.getAttribute("under", text)) values.under = XmlValue::toInt(text);
  if (metronome.getAttribute("upper", text)) values.upper = XmlValue::toInt(text);
  if (metronome.getAttribute("click-bitmask", text)) values.clickMask = XmlValue::toUInt(text);
  if (metronome.getAttribute("multiple", text)) {
    const float m = XmlValue::toFloat(text);
    if (std::isfinite(m) && m > 0.0f) values.multiple = m;
  }
  if (metronome.getAttribute("silence-bitmask", text)) {
    // Written unsigned; older documents wrote the mask of all ticks as -1.
    const size_t first = text.find_first_not_of(" \t");
    values.silenceMask =
        (first != std::string::npos && text[first] == '-') ? uint32_t(XmlValue::toInt(text)) : XmlValue::toUInt(text);
  }
  if (metronome.getAttribute("click-file", text)) setFirstClickFile(widePath(text));
  if (metronome.getAttribute("clack-file", text)) setSecondClickFile(widePath(text));
  // The record follows the signature now in the fields when the table has
  // it, so name and values agree.
  VL::ORA::TimeSignature read = *values.current;
  read.upper = values.upper;
  read.under = values.under;
  read.multiple = values.multiple;
  read.clickMask = values.clickMask;
  read.silenceMask = values.silenceMask;
  const int32_t row = VL::ORA::findTimeSignature(read);
  if (row >= 0) values.current = &VL::ORA::timeSignatureTable()[size_t(row)];
  editData([&values](MetronomAudioData& d) { copySignature(values, d); });
  // The parameters.
  ComponentAudioBase::readXml(metronome);
  setSyncParameter(*this);
  editData([](MetronomAudioData& d) { d.recompute(); });
}

void MetronomAU::writeXml(XmlNode& componentElement) const {
  XmlNode metronome = componentElement.appendChildElement("metronomau");
  if (metronome.isNull()) return;
  const MetronomAudioData& data = readData();
  metronome.setAttribute("under", XmlValue::fromInt(data.under));
  metronome.setAttribute("upper", XmlValue::fromInt(data.upper));
  metronome.setAttribute("click-bitmask", XmlValue::fromUInt(data.clickMask));
  metronome.setAttribute("name", data.current->name);
  std::string first, second;
  clickFilesUtf8(*this, first, second);
  metronome.setAttribute("click-file", first);
  metronome.setAttribute("clack-file", second);
  metronome.setAttribute("multiple", XmlValue::fromFloat(data.multiple));
  metronome.setAttribute("silence-bitmask", XmlValue::fromUInt(data.silenceMask));
  ComponentAudioBase::writeXml(metronome);
}

bool MetronomAU::readChunk(VL::GP::Stream& stream) {
  if (!ComponentAudioBase::readChunk(stream)) return false;
  ChunkBlockRead block(stream);
  // Start from the present values: a block that ends early leaves the
  // fields of its missing items (the two masks included) as they were.
  MetronomAudioData values;
  copySignature(readData(), values);
  const bool wide = block.version() == 2;
  auto readText = [&](std::string& text) { return wide ? block.readWideString(text) : block.readString(text); };
  block.read(values.under);
  block.read(values.upper);
  block.read(values.clickMask);
  std::string unused, first, second;
  readText(unused);
  readText(first);
  readText(second);
  float multiple = values.multiple;
  if (block.read(multiple) && std::isfinite(multiple) && multiple > 0.0f) values.multiple = multiple;
  block.read(values.silenceMask);
  setFirstClickFile(widePath(first));
  setSecondClickFile(widePath(second));
  const int32_t row = VL::ORA::findTimeSignature(values.upper, values.under);
  if (row >= 0) values.current = &VL::ORA::timeSignatureTable()[size_t(row)];
  uint8_t last = 0;
  const bool haveLast = block.read(last);
  editData([&values](MetronomAudioData& d) { copySignature(values, d); });
  if (!haveLast) setSyncParameter(*this);
  editData([](MetronomAudioData& d) { d.recompute(); });
  block.skipToEnd();
  return true;
}

void MetronomAU::writeChunk(VL::GP::Stream& stream) const {
  ComponentAudioBase::writeChunk(stream);
  const MetronomAudioData& data = readData();
  ChunkBlockWrite block(stream, 3);
  block.writeInt32(data.under);
  block.writeInt32(data.upper);
  block.writeUInt32(data.clickMask);
  block.writeString(data.current->name);
  std::string first, second;
  clickFilesUtf8(*this, first, second);
  block.writeString(first);
  block.writeString(second);
  block.writeFloat(data.multiple);
  block.writeUInt32(data.silenceMask);
  block.writeUInt8(1);
  block.finish();
}

std::unique_ptr<ComponentAudioBase> Metronom::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<MetronomAU>();
}

}  // namespace VL::ORA::COMP
