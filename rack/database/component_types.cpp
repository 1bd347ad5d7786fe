#include "rack/database/component_types.h"

#include <iterator>

#include "rack/component/component_descriptor.h"
#include "rack/component/containers/plain_container.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/metronome.h"
#include "rack/component/plain_component.h"
#include "rack/components/amp_analyser.h"
#include "rack/components/global_fx.h"
#include "rack/components/macros.h"
#include "rack/components/sidechain_input.h"
#include "rack/components/tuner_component.h"
#include "rack/components/audio_in_component.h"
#include "rack/components/preset_volume_component.h"
#include "rack/components/tape_deck_components.h"
#include "rack/components/jump.h"
#include "rack/components/rezu_800.h"
#include "rack/components/rex_51.h"
#include "rack/components/zez_iroz_plus.h"
#include "rack/components/cindral.h"
#include "rack/components/devavivaz.h"
#include "rack/components/rurudoz_azaruzu_rur.h"
#include "rack/components/ve_dor.h"
#include "rack/components/drive_pedals.h"
#include "rack/components/twin_delay.h"
#include "rack/components/quad_delay.h"
#include "rack/components/tremolo.h"
#include "rack/components/vodarazu_zeve.h"
#include "rack/components/flanger.h"
#include "rack/components/dadeza_dedi.h"
#include "rack/components/voduzi_vevove.h"
#include "rack/components/ensemble.h"
#include "rack/components/decklane.h"
#include "rack/components/fuzz.h"
#include "rack/components/liftra.h"
#include "rack/components/treble_booster.h"
#include "rack/components/vov_ozer.h"
#include "rack/components/digital_lofi.h"
#include "rack/components/rurodaderi_zidaz.h"
#include "rack/components/trans_amp.h"
#include "rack/components/matched_cabinet.h"
#include "rack/components/cabinet_head.h"
#include "rack/components/plex.h"
#include "rack/components/sparkle_reverb.h"
#include "rack/components/zedazi.h"
#include "rack/components/zidi_duz.h"
#include "rack/components/ravirire.h"
#include "rack/components/daradori.h"
#include "rack/components/rerur_izovavi.h"
#include "rack/components/frost_verb.h"
#include "rack/components/spring_reverb.h"
#include "rack/components/dynamics.h"
#include "rack/components/compressors.h"
#include "rack/components/equalisers.h"
#include "rack/components/wah_pedals.h"
#include "rack/components/talk_wah.h"
#include "rack/components/bass_vuz.h"

namespace VL::ORA::DB {

namespace {

constexpr bool kFixed = true;

const ComponentType kTypes[] = {
    {"Amplifiers", 81000, "Vorovoraro", "Ultraschall"},
    {"Amplifiers", 16000, "Devavivaz", "Rectifier"},
    {"Amplifiers", 91000, "Ruz Ozez", "HotPlexi"},
    {"Amplifiers", 92000, "Vazo Zivo", "ColdPlexi"},
    {"Amplifiers", 56000, "Rezu 800", "Lead800"},
    {"Amplifiers", 101000, "Jump", "Lead800MK2"},
    {"Amplifiers", 34000, "Plex", "Plexi"},
    {"Amplifiers", 80000, "Zedazi", "ZedaziDrive"},
    {"Amplifiers", 38000, "VE Dor", "AC30"},
    {"Amplifiers", 62000, "Ravirire", "Bassman"},
    {"Amplifiers", 79000, "Rerur Izovavi", "TweedLux"},
    {"Amplifiers", 30000, "Sparkle Reverb", "Fender"},
    {"Amplifiers", 49000, "Zidi Duz", "JazzAmp"},
    {"Amplifiers", 87000, "Rovo Doror", "KiloWatt"},
    {"Amplifiers", 54000, "Bass Vuz", "SVT"},
    {"Amplifiers", 122000, "Zez Iroz+", "SoldanoHotRod"},
    {"Amplifiers", 134000, "Rex 51", "Peavey5150"},
    {"Amplifiers", 96000, "Cindral", "RectifierZarozuzad"},
    {"Amplifiers", 152000, "Dovuded", "Dovuded"},
    {"Amplifiers", 150000, "Varo Roruded", "VaroRoruded"},
    {"Amplifiers", 151000, "Varo Zazizide", "Tortilla"},
    {"Amplifiers", 162000, "Radu Zerave", "RaduZerave"},
    {"Amplifiers", 163000, "Dovov Adud 100", "DovovAdud100"},
    {"Cabinets", 100000, "Vezezar Azov", "ControlRoom"},
    {"Cabinets", 88000, "Matched Cabinet", "OriginalCabinet"},
    {"Cabinets", 119000, "Zevadiz Udov Eva", "ControlRoomCustom8"},
    {"Cabinets", 156000, "Rurudoz Azaruzu Rur", "RurudozAzaruzuRur"},
    {"Cabinets", 168000, "IR Loader", "IRLoader"},
    {"Delay & Echo", 107000, "Decklane Delay", "DK3Delay"},
    {"Delay & Echo", 98000, "Twin Delay", "DualDelay"},
    {"Delay & Echo", 82000, "Ruviv Udo", "DelayMan"},
    {"Delay & Echo", 36000, "PsycheDelay", "PsycheDelayic"},
    {"Delay & Echo", 23000, "Quad Delay", "TonarxDelay"},
    {"Delay & Echo", 78000, "Tape Echo", "SpaceTape"},
    {"Delay & Echo", 158000, "Echolane AQ", "EcholaneAQ"},
    {"Distortion", 42000, "Cat", "Cat"},
    {"Distortion", 15000, "Scorcher", "Scorcher"},
    {"Distortion", 17000, "Distortion", "Distortion"},
    {"Distortion", 43000, "Vov Ozer", "BigFuzzPsi"},
    {"Distortion", 41000, "Fuzz", "FuzzAce"},
    {"Distortion", 84000, "Zuroruzeduza", "ZuroruZeduza"},
    {"Distortion", 46000, "ZeRavu", "ZeRavu"},
    {"Distortion", 44000, "Demon", "Demon"},
    {"Distortion", 45000, "TransAmp", "SansAmp"},
    {"Distortion", 40000, "Treble Booster", "TrebleBooster"},
    {"Distortion", 65000, "Liftra", "Liftra"},
    {"Distortion", 111000, "Rurodaderi Zidaz", "MulhollandDrive"},
    {"Distortion", 112000, "Digital LoFi", "LoFiHand"},
    {"Distortion", 145000, "Crumbix", "Crumbix"},
    {"Distortion", 146000, "Grittle", "Grittle"},
    {"Distortion", 166000, "Dir Arud", "DirArud"},
    {"Distortion", 165000, "Roroziri", "Roroziri"},
    {"Distortion", 169000, "Vuv Azad Uzaverezud", "DirArudDeprecated"},
    {"Distortion", 167000, "Deruruzi Vuduze", "DivaraviZorazo"},
    {"Distortion", 170000, "Dizirazi", "Dizirazi"},
    {"Dynamics", 14000, "Volume Pedal", "VolumePedal"},
    {"Dynamics", 18000, "Limiter", "Limiter"},
    {"Dynamics", 19000, "Noise Gate", "NoiseGate"},
    {"Dynamics", 67000, "Noise Reduction", "NoiseReduction"},
    {"Dynamics", 48000, "Stomp Compressor", "CompPedal"},
    {"Dynamics", 24000, "Tube Compressor", "TubeCompressor"},
    {"Dynamics", 131000, "Fast Comp", "FBCompLite"},
    {"Dynamics", 120000, "Punchwell", "TranDes"},
    {"Dynamics", 123000, "ZK 76", "Rodedor1176"},
    {"Dynamics", 124000, "ZK 2A", "RodedorLA2A"},
    {"Dynamics", 125000, "ZK 160", "RodedorDBX160VU"},
    {"Dynamics", 130000, "Firmline Buscomp", "SSLGBusComp"},
    {"Dynamics", 133000, "Firmline Dynamics", "SSLEDynamics"},
    {"Dynamics", 159000, "Pressurion", "Pressurion"},
    {"Dynamics", 160000, "Pressurion GT", "PressurionGT"},
    {"EQ", 25000, "EQ Shelving", "EQ_Shelf"},
    {"EQ", 26000, "EQ Parametric", "EQ_Param"},
    {"EQ", 32000, "EQ Graphic", "EQ_Graphic"},
    {"EQ", 86000, "Custom EQ", "ToneEQ"},
    {"EQ", 121000, "Firmline EQ", "SSLGEQ"},
    {"Filters", 110000, "Peak Filter", "PeakFilter"},
    {"Filters", 116000, "Formant Filter", "FormantFilter"},
    {"Filters", 64000, "Vov-Ezarud", "VuzFilter"},
    {"Filters", 47000, "AutoFilter", "AutoFilter"},
    {"Filters", 21000, "Wahwah", "Wah"},
    {"Filters", 71000, "Zid Iva", "CryBaby"},
    {"Filters", 72000, "Vere Zov", "VoxWahWah"},
    {"Filters", 22000, "Talk Wah", "TalkWah"},
    {"Filters", 129000, "Filterbank", "FilterBank"},
    {"Filters", 149000, "Grindel", "Grindel"},
    {"Filters", 161000, "Vedude-Dedazu", "VedudeDedazu"},
    {"Modifier", 59000, "LFO", "LFO"},
    {"Modifier", 57000, "Envelope", "MultiStepEnvelope"},
    {"Modifier", 61000, "Step Sequencer", "StepSequencer"},
    {"Modifier", 68000, "Analog Sequencer", "StepSequencer2"},
    {"Modifier", 58000, "Input Level", "AmpFollower"},
    {"Modulation", 28000, "Flanger", "FlangerTC"},
    {"Modulation", 29000, "Ensemble", "Ensemble"},
    {"Modulation", 74000, "Vodarazu Zeve", "ElectricLady"},
    {"Modulation", 75000, "Dadeza Dedi", "OrangePhaser"},
    {"Modulation", 20000, "Voduzi Vevove", "PhaserBT"},
    {"Modulation", 31000, "Rotator", "Rotator"},
    {"Modulation", 13000, "Tremolo", "Tremolo"},
    {"Modulation", 132000, "Stereo Tune", "StereoTouch"},
    {"Modulation", 142000, "Layeron", "Layeron"},
    {"Modulation", 143000, "Sweepola", "Sweepola"},
    {"Modulation", 144000, "Swirlon", "Swirlon"},
    {"Modulation", 147000, "Wobblix", "Wobblix"},
    {"Modulation", 164000, "Verudev Eruvire", "VerudevEruvire"},
    {"Pitch", 35000, "Oktaver", "Oktaver"},
    {"Pitch", 37000, "Pitch Pedal", "Whammy"},
    {"Pitch", 103000, "Transpose Stretch", "Transpose"},
    {"Pitch", 76000, "Harmonic Synthesizer", "PicoSynth"},
    {"Pitch", 128000, "Resochord", "Resochord"},
    {"Reverb", 106000, "Decklane Reverb", "DK3Reverb"},
    {"Reverb", 27000, "Spring Reverb", "SpringReverb"},
    {"Reverb", 33000, "Studio Reverb", "StudioReverb"},
    {"Reverb", 95000, "Daradori", "FDN28Reverb"},
    {"Reverb", 97000, "FrostVerb", "FrostVerb"},
    {"Reverb", 126000, "Little Mirrovan", "MirrovanStomp"},
    {"Reverb", 127000, "Vintage Verb", "MetalVerb"},
    {"Reverb", 148000, "Roomora", "Roomora"},
    {"Reverb", 118000, "Mirrovan", "ConvReverb"},
    {"Reverb", 154000, "QV 24", "RodedorLex224"},
    {"Reverb", 155000, "QV 48", "RodedorLex480"},
    {"Reverb", 157000, "Echolane Shimmer", "EcholaneShimmer"},
    {"Special FX", 108000, "Ringmod", "RingModHand"},
    {"Special FX", 109000, "Reverse Grain", "ReverseGrains"},
    {"Special FX", 114000, "Gater", "Gater"},
    {"Special FX", 115000, "Dirazodeza", "DiraZodeza2"},
    {"Special FX", 117000, "Beat Slicer", "BeatSlicerB"},
    {"Special FX", 94000, "Grain Delay", "GrainDelay"},
    {"Special FX", 85000, "Ring Modulator", "RingModulator"},
    {"Tools", 53000, "LPM1", "LoopStation"},
    {"Tools", 7000, "Split", "SplitA"},
    {"Tools", 138000, "SplitMS", "SplitMSA"},
    {"Tools", 50000, "CrossOver", "CrossOverA"},
    {"Tools", 90000, "Container", "Combinator"},
    {"Legacy", 11000, "Cabinets & Mics", "CabinetHead"},
    {"Hidden", 100, "Rack", "InOutProcessorComp", kFixed},
    {"Hidden", 10000, "CabPanel", "Cabinet"},
    {"Hidden", 2000, "Audio In", "AudioInComponent", kFixed},
    {"Hidden", 4000, "Tuner", "TunerComponent", kFixed},
    {"Hidden", 6000, "Stompdeck", "VLRemotePanel", kFixed},
    {"Hidden", 63000, "Stompdeck 2", "Stompdeck2", kFixed},
    {"Hidden", 83000, "Stompdeck 3", "Stompdeck3", kFixed},
    {"Hidden", 89000, "XK", "StompdeckManager", kFixed},
    {"Hidden", 8000, "Split B", "SplitB"},
    {"Hidden", 9000, "Split Mix", "SplitMix"},
    {"Hidden", 139000, "SplitMS B", "SplitMSB"},
    {"Hidden", 140000, "SplitMS Mix", "SplitMSMix"},
    {"Hidden", 12000, "Metronome", "Metronom", kFixed},
    {"Hidden", 51000, "CrossOver B", "CrossOverB"},
    {"Hidden", 52000, "CrossOver Mix", "CrossOverMix"},
    {"Hidden", 55000, "Preset Volume", "PresetVolumeComponent", kFixed},
    {"Hidden", 141000, "Sidechain Input", "SidechainInputComponent", kFixed},
    {"Hidden", 66000, "AmpAnalyser", "AmpAnalyser", kFixed},
    {"Hidden", 69000, "TapeDeck 1", "TapeDeck1", kFixed},
    {"Hidden", 70000, "TapeDeck 2", "TapeDeck2", kFixed},
    {"Hidden", 99000, "Global FX", "GlobalFx", kFixed},
    {"Hidden", 153000, "Macros", "Macros", kFixed},
};

}  // namespace

const ComponentType* componentTypes() { return kTypes; }

size_t componentTypeCount() { return std::size(kTypes); }

const ComponentType* findComponentType(uint32_t typeId) {
  for (const ComponentType& type : kTypes)
    if (type.typeId == typeId) return &type;
  return nullptr;
}

void registerComponentTypeReaders() {
  // The cabinet numbers a stored rack preset holds: the matched cabinet's
  // and the second-model cabinet's readers.
  VL::ORA::COMP::ComponentDataReaders readers;
  readers.matchedCabinet = &VL::ORA::COMP::readMatchedCabinetIdFromPreset;
  readers.secondCabinet = &VL::ORA::COMP::readRurudozAzaruzuRurIdFromPreset;
  VL::ORA::COMP::registerComponentDataReaders(readers);
}

std::unique_ptr<VL::ORA::COMP::ComponentDescriptor> describeComponentType(const ComponentType& type) {
  using namespace VL::ORA::COMP;
  switch (type.typeId) {
    case InOutProcessorComp::kTypeId:
      return std::make_unique<ComponentDescriptorBase<InOutProcessorComp>>(type.name, type.typeId, type.category);
    case Metronom::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Metronom>>(type.name, type.typeId, type.category);
    case VL::ORA::COMP::ComponentContainer::kContainerType:
      return std::make_unique<PlainContainerDescriptor>(type.name, type.typeId, type.category, type.fixed);
    case GlobalFx::kTypeId:
      return std::make_unique<ComponentDescriptorBase<GlobalFx>>(type.name, type.typeId, type.category);
    case AC30::kTypeId:
      return std::make_unique<ComponentDescriptorBase<AC30>>(type.name, type.typeId, type.category);
    case Lead800::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Lead800>>(type.name, type.typeId, type.category);
    case TunerComponent::kTypeId:
      return std::make_unique<ComponentDescriptorBase<TunerComponent>>(type.name, type.typeId, type.category);
    case AmpAnalyser::kTypeId:
      return std::make_unique<ComponentDescriptorBase<AmpAnalyser>>(type.name, type.typeId, type.category);
    case SidechainInputComponent::kTypeId:
      return std::make_unique<ComponentDescriptorBase<SidechainInputComponent>>(type.name, type.typeId, type.category);
    case Macros::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Macros>>(type.name, type.typeId, type.category);
    case AudioInComponent::kTypeId:
      return std::make_unique<ComponentDescriptorBase<AudioInComponent>>(type.name, type.typeId, type.category);
    case PresetVolumeComponent::kTypeId:
      return std::make_unique<ComponentDescriptorBase<PresetVolumeComponent>>(type.name, type.typeId, type.category);
    case TapeDeck1::kTypeId:
      return std::make_unique<ComponentDescriptorBase<TapeDeck1>>(type.name, type.typeId, type.category);
    case TapeDeck2::kTypeId:
      return std::make_unique<ComponentDescriptorBase<TapeDeck2>>(type.name, type.typeId, type.category);
    case RurudozAzaruzuRur::kTypeId:
      return std::make_unique<ComponentDescriptorBase<RurudozAzaruzuRur>>(type.name, type.typeId, type.category);
    case Scorcher::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Scorcher>>(type.name, type.typeId, type.category);
    case Cat::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Cat>>(type.name, type.typeId, type.category);
    case Demon::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Demon>>(type.name, type.typeId, type.category);
    case Distortion::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Distortion>>(type.name, type.typeId, type.category);
    case ZuroruZeduza::kTypeId:
      return std::make_unique<ComponentDescriptorBase<ZuroruZeduza>>(type.name, type.typeId, type.category);
    case ZeRavu::kTypeId:
      return std::make_unique<ComponentDescriptorBase<ZeRavu>>(type.name, type.typeId, type.category);
    case Rectifier::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Rectifier>>(type.name, type.typeId, type.category);
    case RectifierSignature::kTypeId:
      return std::make_unique<ComponentDescriptorBase<RectifierSignature>>(type.name, type.typeId, type.category);
    case Lead800MK2::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Lead800MK2>>(type.name, type.typeId, type.category);
    case Rex51::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Rex51>>(type.name, type.typeId, type.category);
    case ZezIrozPlus::kTypeId:
      return std::make_unique<ComponentDescriptorBase<ZezIrozPlus>>(type.name, type.typeId, type.category);
    case DualDelay::kTypeId:
      return std::make_unique<ComponentDescriptorBase<DualDelay>>(type.name, type.typeId, type.category);
    case TonarxDelay::kTypeId:
      return std::make_unique<ComponentDescriptorBase<TonarxDelay>>(type.name, type.typeId, type.category);
    case DK3Delay::kTypeId:
      return std::make_unique<ComponentDescriptorBase<DK3Delay>>(type.name, type.typeId, type.category);
    case DK3Reverb::kTypeId:
      return std::make_unique<ComponentDescriptorBase<DK3Reverb>>(type.name, type.typeId, type.category);
    case FuzzAce::kTypeId:
      return std::make_unique<ComponentDescriptorBase<FuzzAce>>(type.name, type.typeId, type.category);
    case TrebleBooster::kTypeId:
      return std::make_unique<ComponentDescriptorBase<TrebleBooster>>(type.name, type.typeId, type.category);
    case Liftra::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Liftra>>(type.name, type.typeId, type.category);
    case BigFuzzPsi::kTypeId:
      return std::make_unique<ComponentDescriptorBase<BigFuzzPsi>>(type.name, type.typeId, type.category);
    case LoFiHand::kTypeId:
      return std::make_unique<ComponentDescriptorBase<LoFiHand>>(type.name, type.typeId, type.category);
    case SansAmp::kTypeId:
      return std::make_unique<ComponentDescriptorBase<SansAmp>>(type.name, type.typeId, type.category);
    case MulhollandDrive::kTypeId:
      return std::make_unique<ComponentDescriptorBase<MulhollandDrive>>(type.name, type.typeId, type.category);
    case CabinetHead::kTypeId:
      return std::make_unique<ComponentDescriptorBase<CabinetHead>>(type.name, type.typeId, type.category);
    case Cabinet::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Cabinet>>(type.name, type.typeId, type.category);
    case OriginalCabinet::kTypeId:
      return std::make_unique<ComponentDescriptorBase<OriginalCabinet>>(type.name, type.typeId, type.category);
    case JazzAmp::kTypeId:
      return std::make_unique<ComponentDescriptorBase<JazzAmp>>(type.name, type.typeId, type.category);
    case Fender::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Fender>>(type.name, type.typeId, type.category);
    case Plexi::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Plexi>>(type.name, type.typeId, type.category);
    case ZedaziDrive::kTypeId:
      return std::make_unique<ComponentDescriptorBase<ZedaziDrive>>(type.name, type.typeId, type.category);
    case Bassman::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Bassman>>(type.name, type.typeId, type.category);
    case SVT::kTypeId:
      return std::make_unique<ComponentDescriptorBase<SVT>>(type.name, type.typeId, type.category);
    case TweedLux::kTypeId:
      return std::make_unique<ComponentDescriptorBase<TweedLux>>(type.name, type.typeId, type.category);
    case TalkWah::kTypeId:
      return std::make_unique<ComponentDescriptorBase<TalkWah>>(type.name, type.typeId, type.category);
    case EQ_Shelf::kTypeId:
      return std::make_unique<ComponentDescriptorBase<EQ_Shelf>>(type.name, type.typeId, type.category);
    case Wah::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Wah>>(type.name, type.typeId, type.category);
    case CryBaby::kTypeId:
      return std::make_unique<ComponentDescriptorBase<CryBaby>>(type.name, type.typeId, type.category);
    case VoxWahWah::kTypeId:
      return std::make_unique<ComponentDescriptorBase<VoxWahWah>>(type.name, type.typeId, type.category);
    case EQ_Param::kTypeId:
      return std::make_unique<ComponentDescriptorBase<EQ_Param>>(type.name, type.typeId, type.category);
    case EQ_Graphic::kTypeId:
      return std::make_unique<ComponentDescriptorBase<EQ_Graphic>>(type.name, type.typeId, type.category);
    case ToneEQ::kTypeId:
      return std::make_unique<ComponentDescriptorBase<ToneEQ>>(type.name, type.typeId, type.category);
    case Tremolo::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Tremolo>>(type.name, type.typeId, type.category);
    case ElectricLady::kTypeId:
      return std::make_unique<ComponentDescriptorBase<ElectricLady>>(type.name, type.typeId, type.category);
    case FlangerTC::kTypeId:
      return std::make_unique<ComponentDescriptorBase<FlangerTC>>(type.name, type.typeId, type.category);
    case Ensemble::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Ensemble>>(type.name, type.typeId, type.category);
    case FDN28Reverb::kTypeId:
      return std::make_unique<ComponentDescriptorBase<FDN28Reverb>>(type.name, type.typeId, type.category);
    case OrangePhaser::kTypeId:
      return std::make_unique<ComponentDescriptorBase<OrangePhaser>>(type.name, type.typeId, type.category);
    case PhaserBT::kTypeId:
      return std::make_unique<ComponentDescriptorBase<PhaserBT>>(type.name, type.typeId, type.category);
    case FrostVerb::kTypeId:
      return std::make_unique<ComponentDescriptorBase<FrostVerb>>(type.name, type.typeId, type.category);
    case SpringReverb::kTypeId:
      return std::make_unique<ComponentDescriptorBase<SpringReverb>>(type.name, type.typeId, type.category);
    case NoiseGate::kTypeId:
      return std::make_unique<ComponentDescriptorBase<NoiseGate>>(type.name, type.typeId, type.category);
    case NoiseReduction::kTypeId:
      return std::make_unique<ComponentDescriptorBase<NoiseReduction>>(type.name, type.typeId, type.category);
    case VolumePedal::kTypeId:
      return std::make_unique<ComponentDescriptorBase<VolumePedal>>(type.name, type.typeId, type.category);
    case CompPedal::kTypeId:
      return std::make_unique<ComponentDescriptorBase<CompPedal>>(type.name, type.typeId, type.category);
    case TubeCompressor::kTypeId:
      return std::make_unique<ComponentDescriptorBase<TubeCompressor>>(type.name, type.typeId, type.category);
    case FBCompLite::kTypeId:
      return std::make_unique<ComponentDescriptorBase<FBCompLite>>(type.name, type.typeId, type.category);
    case Limiter::kTypeId:
      return std::make_unique<ComponentDescriptorBase<Limiter>>(type.name, type.typeId, type.category);
    default:
      return std::make_unique<PlainComponentDescriptor>(type.name, type.typeId, type.category, type.fixed);
  }
}

}  // namespace VL::ORA::DB
