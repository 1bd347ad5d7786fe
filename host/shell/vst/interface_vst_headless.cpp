#include "host/shell/vst/interface_vst_headless.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include <QCoreApplication>
#include <QThread>

#include "app/app_module.h"
#include "app/event_target.h"
#include "host/shell/app/product_identity.h"
#include "platform/debug_log.h"

namespace VL::AB {

using namespace VL::VST2;

namespace {

// The high 16 bits of a vendor-specific index: two characters, the first in
// the higher byte.
constexpr uint32_t twoChars(char a, char b) { return (uint32_t(uint8_t(a)) << 8) | uint8_t(b); }
constexpr uint32_t kPropertyRead = twoChars('V', 'L');
constexpr uint32_t kPropertySize = twoChars('V', 'l');
constexpr uint32_t kPropertyWrite = twoChars('v', 'l');
// The index of the vendor record call to the host: "VL" and 50.
constexpr int32_t kVendorRecordIndex = int32_t((kPropertyRead << 16) | 50);

// Request flags of the transport query: PPQ position, tempo, bars, cycle and
// time signature.
constexpr int32_t kTimeInfoRequest = 0x3E02;

// Largest block size announced to the converters.
constexpr int32_t kMaxBlockSize = 1 << 20;
// Most groups read from an instrument when looking for a pin's bus.
constexpr int32_t kMaxBuses = 16;
// Longest text read from a host's text argument.
constexpr size_t kMaxHostTextBytes = 1024;

// Notification nodes kept free ahead of need: notifications made on the
// audio thread can only take nodes that are already there.
constexpr size_t kReservedNotificationNodes = 256;

// Grows a pool so that at least n nodes are free (never on the audio
// thread).
void reserveNodes(HostEventPool& pool, size_t n) {
  std::vector<HostEventNode*> taken;
  taken.reserve(n);
  for (size_t k = 0; k < n; ++k) taken.push_back(pool.take());
  for (HostEventNode* node : taken) pool.giveBack(node);
}

// Channel counts the descriptor and the host interface agree on.
int32_t channelCount(int32_t n) { return std::clamp<int32_t>(n, 0, int32_t(kMaxBlockChannels)); }

bool equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

int32_t readInt32(const void* data) {
  int32_t value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// The MIDI bytes a status needs.
int midiLength(uint8_t status) {
  switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
      return 3;
    case 0xC0:
    case 0xD0:
      return 2;
    default:
      break;
  }
  switch (status) {
    case 0xF2:
      return 3;
    case 0xF1:
    case 0xF3:
      return 2;
    default:
      return 1;
  }
}

}  // namespace

const char* const HostInfo::kCanDoTexts[HostInfo::kCanDoCount] = {
    "sendVstEvents",
    "sendVstMidiEvent",
    "sendVstTimeInfo",
    "receiveVstEvents",
    "receiveVstMidiEvent",
    "receiveVstTimeInfo",
    "reportConnectionChanges",
    "acceptIOChanges",
    "sizeWindow",
    "asyncProcessing",
    "offline",
    "supplyIdle",
    "supportShell",
    "openFileSelector",
    "editFile",
    "closeFileSelector",
};

// ---------------------------------------------------------------------------
// The instrument's idle timer

class InterfaceVSTHeadless::IdleTicker : public VL::UIA::EventTarget {
 public:
  // Only on the Qt application's thread, with the application's timers.
  explicit IdleTicker(InterfaceVSTHeadless& bridge) : bridge_(bridge) {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) return;
    manager_ = VL::UIA::EventTimerManager::current();
    if (manager_ != nullptr) timer_ = manager_->add(this, VL::UIA::EventTimerManager::kDefaultTickMs, 0);
  }
  ~IdleTicker() override {
    // The manager frees its timers when it goes; a timer of a manager that
    // is no longer current is not touched.
    if (timer_ != nullptr && VL::UIA::EventTimerManager::current() == manager_) manager_->remove(this, timer_);
  }
  IdleTicker(const IdleTicker&) = delete;
  IdleTicker& operator=(const IdleTicker&) = delete;

  bool running() const { return timer_ != nullptr; }

  bool handleEvent(int id, void* data, int extra) override {
    (void)data;
    (void)extra;
    if (id != VL::UIA::kEventTimer) return false;
    IInstrument* instrument = bridge_.instrument();
    if (instrument == nullptr) return true;
    // Delivered from a Qt event: nothing may escape into the event loop.
    try {
      instrument->idle();
    } catch (const std::exception& error) {
      VL::GP::debugLog("+ORA.Plugin", std::string("The instrument's idle work failed: ") + error.what());
    } catch (...) {
      VL::GP::debugLog("+ORA.Plugin", "The instrument's idle work failed.");
    }
    return true;
  }

 private:
  InterfaceVSTHeadless& bridge_;
  VL::UIA::EventTimerManager* manager_ = nullptr;
  VL::UIA::EventTimer* timer_ = nullptr;
};

// ---------------------------------------------------------------------------
// Construction

InterfaceVSTHeadless::InterfaceVSTHeadless(const PlugInRecord& record)
    : AudioEffectX(record.hostCallback, std::max(record.programCount, 0), std::max(record.parameterCount, 0)),
      PXSAwareInterface<InterfaceBase>(uint32_t(channelCount(record.inputCount)),
                                       uint32_t(channelCount(record.outputCount))),
      m_midi(std::make_unique<HostMidiMessage[]>(size_t(kMaxMidiPerBlock))) {
  setNumInputs(channelCount(record.inputCount));
  setNumOutputs(channelCount(record.outputCount));
  setUniqueID(record.uniqueId);
  setClock(std::make_shared<SyncedClock>(this, 120.0f));
  reserveNodes(notificationQueue().pool, kReservedNotificationNodes);
  detectHost();
  // Hosts that still send effIdle start doing so when asked; the others
  // answer 0 and the runtime is pumped from their other calls.
  m_hostInfo.sendsIdle = callHost(audioMasterNeedIdle) == 1;
  m_idleTicker = std::make_unique<IdleTicker>(*this);
}

InterfaceVSTHeadless::~InterfaceVSTHeadless() {
  m_idleTicker.reset();
  // The editor and the instrument go while the bridge is still whole: their
  // destructors may still call the host interface.
  delete editor;
  editor = nullptr;
  InterfaceBase::shutdown();
}

int32_t InterfaceVSTHeadless::hostKindFor(const char* vendor, const char* product, int32_t version) {
  if (vendor == nullptr) vendor = "";
  if (product == nullptr) product = "";
  if (equal(product, "VLHOST")) return HostInfo::kVlHost;
  if (equal(product, "VL-DXi")) return HostInfo::kVlDxi;
  if (equal(product, "Cubase VST")) {
    if (version <= 3700) return HostInfo::kCubaseUpTo3700;
    if (version <= 5999) return HostInfo::kCubaseUpTo5999;
    if (version <= 8199) return HostInfo::kCubaseUpTo8199;
    if (version == 8200) return HostInfo::kCubase8200;
    return HostInfo::kCubaseLater;
  }
  if (equal(product, "Logic")) return HostInfo::kLogic;
  if (equal(product, "Nuendo")) return HostInfo::kNuendo;
  if (equal(vendor, "Audio Ease")) return HostInfo::kAudioEase;
  if (equal(product, "Live") || equal(vendor, "Ableton")) return HostInfo::kLive;
  if (equal(product, "REAPER")) return HostInfo::kReaper;
  if (startsWith(product, "Groovella")) return HostInfo::kGroovella;
  if (startsWith(product, "Pemrose")) return HostInfo::kPemrose;
  if (startsWith(product, "com.motu.DigitalPerformer")) return HostInfo::kDigitalPerformer;
  if (equal(product, "Fruity Wrapper")) return HostInfo::kFruityWrapper;
  return HostInfo::kOther;
}

void InterfaceVSTHeadless::detectHost() {
  // The host writes at most the interface's text sizes; our fields are
  // larger and end in a zero whatever the host wrote.
  getHostVendorString(m_hostInfo.vendor);
  getHostProductString(m_hostInfo.product);
  m_hostInfo.vendor[sizeof m_hostInfo.vendor - 1] = 0;
  m_hostInfo.product[sizeof m_hostInfo.product - 1] = 0;
  m_hostInfo.vendorVersion = getHostVendorVersion();
  m_hostInfo.kind = hostKindFor(m_hostInfo.vendor, m_hostInfo.product, m_hostInfo.vendorVersion);
  m_hostInfo.canDo = 0;
  for (int i = 0; i < HostInfo::kCanDoCount; ++i)
    if (canHostDo(HostInfo::kCanDoTexts[i]) != 0) m_hostInfo.canDo |= 1u << i;
}

// ---------------------------------------------------------------------------
// Dispatcher

void InterfaceVSTHeadless::onDispatch(int32_t opcode) {
  if (opcode != effProcessEvents) deliverEditNotifications();
}

intptr_t InterfaceVSTHeadless::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  switch (opcode) {
    case effEditGetRect:
      if (ptr != nullptr) *static_cast<ERect**>(ptr) = nullptr;
      return 0;
    case effEditOpen:
    case effEditClose:
      return 0;
    case effEditIdle: {
      VL::UIA::AppModule* module = VL::UIA::AppModule::instance();
      VL::UIA::runApplicationIdle(module != nullptr ? module->application() : nullptr);
      return 1;
    }
    case effCanDo:
      if (ptr != nullptr && hostText(static_cast<const char*>(ptr), kMaxHostTextBytes) == kPxsCallbacks) return 1;
      break;
    default:
      break;
  }
  return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

// ---------------------------------------------------------------------------
// Programs, parameters, texts

void InterfaceVSTHeadless::setProgram(int32_t program) {
  if (IInstrument* i = instrument()) i->setProgram(program);
}

int32_t InterfaceVSTHeadless::getProgram() {
  IInstrument* i = instrument();
  return i != nullptr ? i->getProgram() : 0;
}

void InterfaceVSTHeadless::setProgramName(char* name) {
  if (IInstrument* i = instrument()) i->setProgramName(-1, std::string(hostText(name, kProgramNameBytes)));
}

void InterfaceVSTHeadless::getProgramName(char* name) {
  std::string text;
  if (IInstrument* i = instrument()) i->getProgramName(-1, text);
  copyHostText(name, text, kProgramNameBytes);
}

void InterfaceVSTHeadless::getParameterLabel(int32_t index, char* label) {
  ParameterInfo info;
  info.nameLength = 0;
  if (IInstrument* i = instrument()) i->getParameterProperties(index, info);
  copyHostText(label, info.label, kParameterLabelBytes);
}

void InterfaceVSTHeadless::getParameterDisplay(int32_t index, char* text) {
  std::string display;
  IInstrument* i = instrument();
  if (i == nullptr || !i->getParameterDisplay(index, i->getParameter(index), display)) display.clear();
  copyHostText(text, display, kParameterDisplayBytes);
}

void InterfaceVSTHeadless::getParameterName(int32_t index, char* text) {
  ParameterInfo info;
  info.nameLength = uint32_t(kParameterNameBytes - 1);
  if (IInstrument* i = instrument()) i->getParameterProperties(index, info);
  copyHostText(text, info.name, kParameterNameBytes);
}

bool InterfaceVSTHeadless::string2parameter(int32_t index, char* text) {
  IInstrument* i = instrument();
  if (text == nullptr || i == nullptr) return false;
  float value = 0.0f;
  if (!i->parseParameter(index, std::string(hostText(text, kMaxHostTextBytes)), value)) return false;
  // The same path as the host's setParameter: queued while audio runs.
  setParameter(index, value);
  return true;
}

bool InterfaceVSTHeadless::getProgramNameIndexed(int32_t category, int32_t index, char* text) {
  (void)category;
  IInstrument* i = instrument();
  if (i == nullptr || index < 0 || index >= numPrograms) {
    copyHostText(text, "", kProgramNameBytes);
    return false;
  }
  std::string name;
  i->getProgramName(index, name);
  copyHostText(text, name, kProgramNameBytes);
  return true;
}

bool InterfaceVSTHeadless::getParameterProperties(int32_t index, VstParameterProperties* p) {
  IInstrument* i = instrument();
  if (i == nullptr || p == nullptr) return false;
  ParameterInfo info;
  info.nameLength = kVstMaxLabelLen - 1;
  i->getParameterProperties(index, info);
  copyHostText(p->label, info.name, sizeof p->label);
  ParameterInfo brief;
  brief.nameLength = kVstMaxShortLabelLen - 1;
  i->getParameterProperties(index, brief);
  copyHostText(p->shortLabel, brief.name, sizeof p->shortLabel);

  const float steps = info.step;
  const int32_t n = (std::isfinite(steps) && steps > 0.0f) ? int32_t(std::min(steps, 1.0e9f)) : 0;
  if (n == 2) {
    p->flags = kVstParameterIsSwitch | kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep;
    p->minInteger = 0;
    p->maxInteger = 1;
    p->stepInteger = 1;
    p->largeStepInteger = 1;
  } else if (n < 2) {
    p->flags = kVstParameterUsesFloatStep;
    p->stepFloat = 0.001f;
    p->smallStepFloat = 0.0001f;
    p->largeStepFloat = 0.01f;
  } else {
    p->flags = kVstParameterUsesIntStep;
    p->minInteger = 0;
    p->maxInteger = n;
    p->stepInteger = 1;
    p->largeStepInteger = 1;
  }
  if (pxsHost() && (info.flags & 4096) != 0) p->reserved = 2720;
  return true;
}

void InterfaceVSTHeadless::setParameter(int32_t index, float value) {
  if (index < 0 || index >= numParams || !std::isfinite(value)) return;
  value = std::clamp(value, 0.0f, 1.0f);
  if ((eventNeeds() & kWantsParameters) == 0) return;
  // While audio runs the next block applies it at its start (on the audio
  // thread this never allocates: a change the pool cannot take is dropped
  // and counted); before processing starts, or after a suspend, the
  // instrument takes it at once under the processing mutex.
  applyHostParameter(index, value);
}

float InterfaceVSTHeadless::getParameter(int32_t index) {
  IInstrument* i = instrument();
  if (i == nullptr || index < 0 || index >= numParams) return 0.0f;
  // A change the host made while audio ran reads back once audio stopped.
  applyQueuedHostChanges();
  return i->getParameter(index);
}

// ---------------------------------------------------------------------------
// Identity

const char* InterfaceVSTHeadless::speakerName(int32_t type, int32_t channel) {
  if (type == 0) return "?";
  switch (channel) {
    case 0:
      return type == 1 ? "C" : "L";
    case 1:
      return "R";
    case 2:
      return type == 3 ? "Cs" : (type == 5 ? "Ls" : "C");
    case 3:
      return type == 5 ? "Rs" : (type == 6 ? "Ls" : "LFE");
    case 4:
      return type == 6 ? "Rs" : "Ls";
    case 5:
      return "Rs";
    case 6:
      return type == 8 ? "Cs" : "Lc";
    case 7:
      return "Rc";
    default:
      return "?";
  }
}

bool InterfaceVSTHeadless::pinProperties(int32_t index, VstPinProperties* p, bool input) {
  IInstrument* i = instrument();
  const int32_t pins = input ? cEffect.numInputs : cEffect.numOutputs;
  if (p == nullptr || i == nullptr || index < 0 || index >= pins) return false;
  int32_t first = 0;
  for (int32_t bus = 0; bus < kMaxBuses; ++bus) {
    ChannelInfo bus_info;
    bus_info.maxNameLength = 56;
    if (!(input ? i->getInputProperties(bus, bus_info) : i->getOutputProperties(bus, bus_info))) return false;
    const int32_t channels = int32_t(channelCountOfArrangement(bus_info.arrangement));
    if (index >= first + channels) {
      first += channels;
      continue;
    }
    const int32_t channel = index - first;
    const int32_t type = bus_info.arrangement;
    std::string label = bus_info.name;
    if (type != 1 && (input || channel != 0)) {
      label += ' ';
      label += speakerName(type, channel);
    }
    copyHostText(p->label, label, kPinLabelBytes);
    p->flags = 0;
    if ((input ? inputBusIndex(bus) : outputBusIndex(bus)) != -1) p->flags |= kVstPinIsActive;
    static const int32_t kSpeakerArrangements[] = {6, 7, 11, 14, 15, 18, 22};
    if (type == 1) {
      p->arrangementType = kSpeakerArrMono;
    } else if (type == 2) {
      p->flags |= kVstPinIsStereo;
      p->arrangementType = kSpeakerArrStereo;
    } else if (type >= 3 && type <= 9) {
      p->flags |= kVstPinUseSpeaker;
      p->arrangementType = kSpeakerArrangements[type - 3];
    } else {
      p->flags |= kVstPinUseSpeaker;
      p->arrangementType = kSpeakerArrUserDefined;
    }
    return true;
  }
  return false;
}

bool InterfaceVSTHeadless::getInputProperties(int32_t index, VstPinProperties* properties) {
  return pinProperties(index, properties, true);
}

bool InterfaceVSTHeadless::getOutputProperties(int32_t index, VstPinProperties* properties) {
  return pinProperties(index, properties, false);
}

VstPlugCategory InterfaceVSTHeadless::getPlugCategory() {
  if ((cEffect.flags & effFlagsIsSynth) != 0) return kPlugCategSynth;
  if (cEffect.numInputs == 6) return kPlugSurroundFx;
  if (cEffect.numOutputs == 8) return kPlugCategSpacializer;
  return kPlugCategEffect;
}

bool InterfaceVSTHeadless::getEffectName(char* name) {
  copyHostText(name, VL::ORA::APP::kProductName, kEffectNameBytes);
  return true;
}

bool InterfaceVSTHeadless::getProductString(char* text) {
  copyHostText(text, VL::ORA::APP::kProductName, kEffectNameBytes);
  return true;
}

bool InterfaceVSTHeadless::getVendorString(char* text) {
  copyHostText(text, kVendorName, kVendorBytes);
  return true;
}

int32_t InterfaceVSTHeadless::getVendorVersion() { return VL::UIA::moduleVendorVersion(); }

int32_t InterfaceVSTHeadless::canDo(char* text) {
  if (text == nullptr) return 0;
  const std::string_view t = hostText(text, kMaxHostTextBytes);
  static const char* const kYes[] = {"sendVstEvents",        "sendVstMidiEvent",    "sendVstTimeInfo",
                                     "receiveVstEvents",     "receiveVstMidiEvent", "receiveVstTimeInfo",
                                     "conformsToWindowRules"};
  for (const char* yes : kYes)
    if (t == yes) return 1;
  if (t == "offline" || t == "noRealTime") return -1;
  return 0;
}

intptr_t InterfaceVSTHeadless::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
  (void)opt;
  const uint32_t kind = uint32_t(index) >> 16;
  const int32_t id = index & 0xFFFF;
  if (kind == kPropertyRead) return getProperty(id, ptr) ? 1 : 0;
  if (kind == kPropertySize) {
    uint64_t size = 0;
    bool writable = false;
    if (!queryPropertySize(id, size, writable)) return 0;
    if (ptr != nullptr) {
      std::memcpy(ptr, &size, sizeof size);
      static_cast<uint8_t*>(ptr)[sizeof size] = writable ? 1 : 0;
    }
    return 1;
  }
  if (kind == kPropertyWrite) {
    // The value is the size of the data; one that does not fit is refused by
    // every property.
    const int32_t size = (value < 0 || value > std::numeric_limits<int32_t>::max()) ? -1 : int32_t(value);
    if (setProperty(id, ptr, size)) return 1;
    if (id == PXS::kHostAnnounce) {
      if (ptr != nullptr && readInt32(ptr) != 0) setPxsHost(true);
      return 1;
    }
    return 0;
  }
  return 0;
}

int32_t InterfaceVSTHeadless::startProcess() {
  if (IInstrument* i = instrument()) i->startProcess();
  return 0;
}

int32_t InterfaceVSTHeadless::stopProcess() {
  if (IInstrument* i = instrument()) i->stopProcess();
  return 0;
}

// ---------------------------------------------------------------------------
// Processing

int32_t InterfaceVSTHeadless::processEvents(VstEvents* events) {
  m_pendingHostEvents.store(events, std::memory_order_release);
  return 1;
}

void InterfaceVSTHeadless::processReplacing(float** inputs, float** outputs, int32_t frames) {
  m_processingStarted.store(true, std::memory_order_release);
  m_hostBlockFrames.store(frames, std::memory_order_relaxed);
  // The host's events belong to this block only.
  VstEvents* events = m_pendingHostEvents.exchange(nullptr, std::memory_order_acq_rel);
  int32_t count = 0;
  if (events != nullptr && (eventNeeds() & kWantsMidi) != 0) {
    for (int32_t k = 0; k < events->numEvents; ++k) {
      const VstEvent* e = events->events[k];
      if (e == nullptr || e->type != kVstMidiType) continue;
      const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
      const uint8_t status = uint8_t(midi->midiData[0]);
      // Channel messages only; system messages are dropped.
      if (status < 0x80 || status >= 0xF0) continue;
      if (count == kMaxMidiPerBlock) {
        m_droppedMidi.fetch_add(1, std::memory_order_relaxed);
        continue;
      }
      HostMidiMessage& m = m_midi[size_t(count++)];
      m.frame = midi->deltaFrames;
      m.status = status;
      m.data1 = uint8_t(midi->midiData[1]) & 0x7F;
      m.data2 = uint8_t(midi->midiData[2]) & 0x7F;
      m.detune = int8_t(midi->detune);
    }
  }
  // Try-lock, transport, MIDI, queued parameter changes, the host's buffers
  // wrapped in place, the instrument, output cleaning; silence when the
  // interface is inactive, suspended or busy.
  processHostBlock(inputs, outputs, frames, m_midi.get(), count);
}

void InterfaceVSTHeadless::getTransportInfo(TransportInfo& info) {
  const bool offlineNow = getCurrentProcessLevel() == kOfflineLevel;
  if (offlineNow != offline()) setOfflineMode(offlineNow);
  fillTimeInfo(info);
}

void InterfaceVSTHeadless::fillTimeInfo(TransportInfo& info) {
  const VstTimeInfo* t = getTimeInfo(kTimeInfoRequest);
  if (t == nullptr) return;
  const int32_t f = t->flags;
  info.flags = 0;
  info.position = (f & kVstPpqPosValid) != 0 ? MusicalPosition::fromValue(t->ppqPos) : MusicalPosition{};
  info.tempo = ((f & kVstTempoValid) != 0 && std::isfinite(t->tempo) && t->tempo > 0.0 && t->tempo < 1.0e6)
                   ? float(t->tempo)
                   : 120.0f;
  if ((f & kVstBarsValid) != 0) {
    info.barStart = MusicalPosition::fromValue(t->barStartPos);
    info.flags |= TransportInfo::kBarStartValid;
  }
  if ((f & kVstCyclePosValid) != 0) {
    info.cycleStart = MusicalPosition::fromValue(t->cycleStartPos);
    info.cycleEnd = MusicalPosition::fromValue(t->cycleEndPos);
    info.flags |= TransportInfo::kCycleValid;
  }
  // A signature with a part of 0 or less is no signature.
  if ((f & kVstTimeSigValid) != 0 && t->timeSigNumerator > 0 && t->timeSigDenominator > 0 &&
      t->timeSigNumerator < 256 && t->timeSigDenominator < 256) {
    info.numerator = t->timeSigNumerator;
    info.denominator = t->timeSigDenominator;
    info.flags |= TransportInfo::kTimeSignatureValid;
  }
  if ((f & kVstTransportPlaying) != 0) info.flags |= TransportInfo::kPlaying;
  if ((f & kVstTransportCycleActive) != 0) info.flags |= TransportInfo::kCycleActive;
}

// ---------------------------------------------------------------------------
// State

bool InterfaceVSTHeadless::initialise() {
  if (!InterfaceBase::initialise()) return false;
  reportLatency();
  return true;
}

bool InterfaceVSTHeadless::isProcessing() const {
  return m_processingStarted.load(std::memory_order_acquire) && isProcessingEnabled();
}

void InterfaceVSTHeadless::suspend() {
  m_processingStarted.store(false, std::memory_order_release);
  if (IInstrument* i = instrument()) i->processingStopped();
  // Changes queued for a block that will not come now reach the
  // instrument here, before the host saves its state.
  applyQueuedHostChanges();
  if (isResampling()) resetConverters();
}

void InterfaceVSTHeadless::resume() {
  reportLatency();
  m_processingStarted.store(true, std::memory_order_release);
  wantEvents(1);
}

void InterfaceVSTHeadless::setSampleRate(float rate) {
  AudioEffectX::setSampleRate(rate);
  setHostSampleRate(double(rate));
  reportLatency();
}

void InterfaceVSTHeadless::setBlockSize(int32_t frames) {
  if (frames <= 0) return;
  frames = std::min(frames, kMaxBlockSize);
  AudioEffectX::setBlockSize(frames);
  setMaxBlockSize(uint32_t(frames));
}

bool InterfaceVSTHeadless::idleTimerRunning() const { return m_idleTicker != nullptr && m_idleTicker->running(); }

void InterfaceVSTHeadless::close() {
  m_idleTicker.reset();
  {
    std::lock_guard<std::mutex> lock(m_notificationMutex);
    delete editor;
    editor = nullptr;
    deinitialise();
  }
}

// ---------------------------------------------------------------------------
// Chunks

int32_t InterfaceVSTHeadless::getChunk(void** data, bool isPreset) {
  if (data == nullptr) return 0;
  *data = nullptr;
  IInstrument* i = instrument();
  if (i == nullptr) return 0;
  applyQueuedHostChanges();
  std::lock_guard<std::mutex> lock(m_chunkMutex);
  // A new buffer for every call; the one handed out before is released.
  m_chunkStream.release();
  if (!m_chunkStream.allocate(VL::GP::StorageMode::ReadWrite, PXS::kStreamBlock, PXS::kStreamBlock)) return 0;
  bool ok = false;
  try {
    ok = i->getChunk(m_chunkStream, isPreset);
  } catch (const std::exception&) {
    ok = false;
  }
  VL::GP::IStorage* storage = m_chunkStream.storage();
  if (!ok || storage == nullptr || !storage->good()) {
    m_chunkStream.release();
    return 0;
  }
  const int64_t written = storage->tell();
  if (written <= 0 || written > std::numeric_limits<int32_t>::max()) {
    m_chunkStream.release();
    return 0;
  }
  *data = const_cast<uint8_t*>(m_chunkStream.data());
  return int32_t(written);
}

int32_t InterfaceVSTHeadless::setChunk(void* data, int32_t byteSize, bool isPreset) {
  IInstrument* i = instrument();
  if (i == nullptr || data == nullptr || byteSize <= 0) return 0;
  std::lock_guard<std::mutex> lock(m_chunkMutex);
  // The host's bytes are read in place, through a stream of their own: the
  // host may hand back the very buffer getChunk gave it, which must stay
  // alive while it is read.
  VL::GP::MemoryStream stream;
  if (!stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(data), uint64_t(byteSize))) return 0;
  bool ok = false;
  try {
    ok = i->setChunk(stream, isPreset, uint64_t(byteSize));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return 0;
  VL::GP::IStorage* storage = stream.storage();
  return storage != nullptr ? storage->tell32() : -1;
}

// ---------------------------------------------------------------------------
// The host side of the host interface

bool InterfaceVSTHeadless::sendMidiToHost(uint32_t word, int32_t position) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = 24;
  // A frame of the host block in progress (or of the last one); before the
  // first block only negative positions are corrected.
  const int32_t blockFrames = m_hostBlockFrames.load(std::memory_order_relaxed);
  event.deltaFrames = std::clamp(position, 0, blockFrames > 0 ? blockFrames - 1 : std::numeric_limits<int32_t>::max());
  const uint8_t status = uint8_t(word >> 16);
  const int length = midiLength(status);
  event.midiData[0] = char(status);
  if (length > 1) event.midiData[1] = char((word >> 8) & 0x7F);
  if (length > 2) event.midiData[2] = char(word & 0x7F);
  VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&event);
  return sendVstEventsToHost(&list);
}

void InterfaceVSTHeadless::hostBeginEdit(int32_t index) { AudioEffectX::beginEdit(index); }

void InterfaceVSTHeadless::hostAutomate(int32_t index, float value) {
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void InterfaceVSTHeadless::hostEndEdit(int32_t index) { AudioEffectX::endEdit(index); }

void InterfaceVSTHeadless::programChanged() {
  IInstrument* i = instrument();
  curProgram = i != nullptr ? i->getProgram() : 0;
  requestDisplayUpdate();
}

void InterfaceVSTHeadless::requestDisplayUpdate() { updateDisplay(); }

void InterfaceVSTHeadless::latencyChanged() {
  reportLatency();
  ioChanged();
}

void InterfaceVSTHeadless::reportLatency() {
  IInstrument* i = instrument();
  if (i == nullptr) return;
  int32_t latency = std::max(i->latency(), 0);
  if (hostRate() != internalRate() && internalRate() != 0) {
    const float scale = float(hostRate()) / float(internalRate());
    latency = int32_t(float(latency) * scale);
    // The two converters around the instrument delay the signal as well:
    // the host's delay compensation needs the whole delay.
    if (isResampling())
      latency +=
          inputConverter().latencySamples() + int32_t(std::lround(float(outputConverter().latencySamples()) * scale));
  }
  setInitialDelay(latency);
}

bool InterfaceVSTHeadless::sendVendorRecord(const uint8_t record[16]) {
  if (record == nullptr) return false;
  uint8_t swapped[16];
  std::memcpy(swapped, record + 8, 8);
  std::memcpy(swapped + 8, record, 8);
  return hostVendorSpecific(kVendorRecordIndex, 16, swapped, 0.0f) == 1;
}

void InterfaceVSTHeadless::deliverEditNotifications() {
  if (onAudioThread() || notificationQueue().pending.empty()) return;
  std::unique_lock<std::mutex> lock(m_notificationMutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  drainNotifications([this](const HostEvent& e) {
    switch (e.subKind()) {
      case HostEvent::kBeginEdit:
        hostBeginEdit(e.parameterIndex());
        break;
      case HostEvent::kAutomate:
        hostAutomate(e.parameterIndex(), e.parameterValue());
        break;
      case HostEvent::kEndEdit:
        hostEndEdit(e.parameterIndex());
        break;
      default:
        break;
    }
  });
}

}  // namespace VL::AB
