#include "presets/container/sound_info_categories.h"

#include <iterator>
#include <vector>

namespace VL::PM::PRS {

namespace {

// ---------------------------------------------------------------------------
// Legacy attribute vocabularies

struct LegacySets {
  VocabularyList sets[9];

  LegacySets() {
    // clang-format off
    static const char* const kInstrumentWords[] = {
        "Piano/Keys", "Organ", "Synth", "Guitar", "Plucked Strings", "Bass", "Drums", "Percussion",
        "Mallet Instruments", "Flute", "Reed Instruments", "Brass", "Bowed Strings", "Vocal", "Soundscapes",
        "Sound Effects", "Multitrack", "Other"
    };
    static const char* const kInstrumentTypeWords[] = {
        "Acoustic", "Electric", "Analog", "Digital", "Synthetic", "Sample-based", "FM", "Additive", "Physical Model",
        "Solo/Single", "Ensemble/Kit", "Small", "Big", "Dry", "Processed", "Layered", "Sequence/Loop", "Surround",
        "Granular"
    };
    static const char* const kInstrumentTimbreWords[] = {
        "High", "Low", "Distorted", "Clean", "Fat", "Thin", "Hard", "Soft", "Muted", "Detuned", "Dissonant", "Noisy",
        "Wooden", "Exotic", "Bright", "Dark", "Warm", "Cold", "Metallic"
    };
    static const char* const kInstrumentArticulationWords[] = {
        "Slow Attack", "Decaying", "Sustained", "Long Release", "Percussive", "Long/Evolving", "Pulsating",
        "Echoing", "Pad", "Monophonic", "Chord", "Glide/Pitch Mod", "Sweep/Filter Mod", "Arpeggiated",
        "Tempo-synced", "Expressive", "Multiple", "Randomized", "Lead"
    };
    static const char* const kEffectWords[] = {
        "Delay", "Chorus", "Phaser/Flanger", "Reverb", "Filter/EQ", "Dynamics", "Enhancer", "Vocoder", "Distortion",
        "Resonator", "Lo-Fi", "Pitch Shift", "Gate/NR", "Panning", "Re-Sampler", "Amp Simulator",
        "Speaker Simulator", "Restoration", "Combination", "Other"
    };
    static const char* const kEffectTypeWords[] = {
        "Tempo-synced", "Side-chain", "Gated", "Tuned/MIDI", "Envelope Follower", "Random", "LFO", "Step",
        "Impulse Response", "Overdriven", "Vintage", "Multi-band", "Selective", "Adaptive", "Channel strip",
        "Parallel", "Chain", "Stereo", "Mono", "Granular"
    };
    static const char* const kEffectTimbreWords[] = {
        "Long", "Short", "Fast", "Slow", "Intense", "Discreet", "Nasty/Evil", "Enhancing", "Coloring", "Neutral",
        "Alienating", "Clean-up", "Ambience", "Spacious", "Bright", "Dark", "Warm", "Cold", "Metallic"
    };
    static const char* const kEffectArticulationWords[] = {
        "Acoustic Piano", "Electric Piano", "Organ", "Pads/Strings", "Guitar", "Bass", "Drums/Percussion",
        "Brass/Woodwinds", "Vocal", "Sequences", "Loops", "Experimental", "Surround", "Mastering", "Lead"
    };
    static const char* const kGenreWords[] = {
        "Avantgarde", "Orchestral/Classical", "Film Music", "Ambient/Electronica", "Drum&Bass/Breaks", "House",
        "Techno/Electro", "Industrial", "Dance/Trance", "HipHop/Downbeat", "Funk/Soul", "Reggae/Dub",
        "Latin/Afro-Cuban", "Rock", "Pop", "Jazz", "Folk/Country", "Ethnic/World"
    };
    // clang-format on
    auto fill = [this](LegacyVocabulary which, const char* const* begin, const char* const* end) {
      sets[int(which)].insert(begin, end);
    };
    fill(LegacyVocabulary::Instrument, std::begin(kInstrumentWords), std::end(kInstrumentWords));
    fill(LegacyVocabulary::InstrumentType, std::begin(kInstrumentTypeWords), std::end(kInstrumentTypeWords));
    fill(LegacyVocabulary::InstrumentTimbre, std::begin(kInstrumentTimbreWords), std::end(kInstrumentTimbreWords));
    fill(LegacyVocabulary::InstrumentArticulation, std::begin(kInstrumentArticulationWords),
         std::end(kInstrumentArticulationWords));
    fill(LegacyVocabulary::Effect, std::begin(kEffectWords), std::end(kEffectWords));
    fill(LegacyVocabulary::EffectType, std::begin(kEffectTypeWords), std::end(kEffectTypeWords));
    fill(LegacyVocabulary::EffectTimbre, std::begin(kEffectTimbreWords), std::end(kEffectTimbreWords));
    fill(LegacyVocabulary::EffectArticulation, std::begin(kEffectArticulationWords),
         std::end(kEffectArticulationWords));
    fill(LegacyVocabulary::Genre, std::begin(kGenreWords), std::end(kGenreWords));
  }
};

// Made once, on first use, by whichever thread comes first (the others
// wait): a lookup can never see a half-filled set.
const LegacySets& legacySets() {
  static const LegacySets sets;
  return sets;
}

// ---------------------------------------------------------------------------
// Category vocabularies

struct SubtypeRow {
  const char* type;
  std::vector<const char*> subtypes;
};

struct CategorySets {
  VocabularySet sets[3];
  const VocabularyList* types[3] = {};
  const VocabularyList* subTypes[3] = {};
  const VocabularyList* modes[3] = {};

  CategorySets() {
    // clang-format off
    static const char* const kSet1Types[] = {
        "Bass", "Bowed Strings", "Brass", "Drums", "Flute", "Guitar", "Mallet Instruments", "Multitrack", "Organ",
        "Percussion", "Piano/Keys", "Plucked Strings", "Reed Instruments", "Sound Effects", "Soundscapes",
        "Synth Lead", "Synth Misc", "Synth Pad", "Vocal"
    };
    static const char* const kSet1Modes[] = {
        "Additive", "Arpeggiated", "Chord", "Dry", "FM", "Glide/Pitch Mod", "Granular", "Long Release",
        "Long/Evolving", "Monophonic", "Percussive", "Physical Model", "Processed", "Sample-based", "Sequence/Loop",
        "Slow Attack", "Surround", "Synthetic", "Tempo-synced"
    };
    const SubtypeRow kSet1Subtypes[] = {
        {"Piano/Keys",
         {"Clavinet", "Digital Piano", "Electric Piano", "Grand Piano", "Harpsichord", "Other Piano/Keys",
          "Upright Piano"}},
        {"Organ", {"Accordion", "Digital Organ", "Electric Organ", "Other Organ", "Pipe Organ", "Reed Organ"}},
        {"Synth Lead",
         {"Classic Mono Lead", "Classic Poly Lead", "Dirty Lead", "Huge Lead", "Other Lead", "Soft Lead",
          "Sync Lead", "Vox Lead"}},
        {"Synth Pad",
         {"Airy Pad", "Basic Pad", "Bright Pad", "Chime Pad", "Chord Pad", "Deep Pad", "Dirty Pad", "Evolving Pad",
          "Layered Pad", "Other Pad"}},
        {"Synth Misc",
         {"Classic Synth", "FX Synth", "Melodic Sequences", "Other Sequences", "Percussive Synth", "Stabs & Hits",
          "Sweeps & Swells"}},
        {"Guitar",
         {"Acoustic Guitar", "Classical Guitar", "Clean E-Guitar", "Digital Guitar", "Distorted E-Guitar",
          "Jazz Guitar"}},
        {"Plucked Strings", {"Banjo", "Harp", "Koto", "Mandolin", "Other Plucked Strings", "Sitar"}},
        {"Bass",
         {"Analog Bass", "Bass Line", "Digital Bass", "Distorted Bass", "Fingered Bass", "Fretless Bass",
          "Picked Bass", "Slapped Bass", "Sub Bass", "Upright Bass"}},
        {"Drums",
         {"Acoustic Drum Kit", "Analog Drum Kit", "Closed Hihat", "Cymbal", "Digital Drum Kit", "Drum Pattern",
          "Kick Drum", "Open Hihat", "Ride", "Sliced Drum Loop", "Snare Drum", "Tom"}},
        {"Percussion",
         {"Acoustic Perc Kit", "Bongo", "Clap", "Conga", "Cowbell", "Other Percussion", "Percussion Loop",
          "Shaker", "Small Metal", "Synthetic Perc Kit", "Timpani", "Wooden"}},
        {"Mallet Instruments",
         {"Bell", "Celesta", "Chime", "Glockenspiel", "Gong", "Marimba", "Other Mallet", "Vibraphone", "Xylophone"}},
        {"Flute", {"Airy Flute", "Concert Flute", "Didgeridoo", "Pan Pipe", "Synthetic Flute", "Whistle"}},
        {"Reed Instruments",
         {"Bag Pipe", "Bassoon", "Clarinet", "Harmonica", "Melodica", "Oboe", "Saxophone", "Wind Ensemble"}},
        {"Brass", {"Brass Ensemble", "French Horn", "Synthetic Brass", "Trombone", "Trumpet", "Tuba"}},
        {"Bowed Strings", {"Cello", "Double Bass", "String Ensemble", "Synth Strings", "Viola", "Violin"}},
        {"Vocal", {"Female Choir", "Male Choir", "Mixed Choir", "Solo Voice", "Synth Choir", "Vocoded"}},
        {"Soundscapes",
         {"Ambivalent", "Destructive", "Gloomy", "Heavenly", "Hypnotizing", "Insanity", "Peaceful", "Wind & Noise"}},
        {"Sound Effects",
         {"Big & Bad", "Machines", "Metal", "Nature", "Noise", "Other FX", "Shots", "Vinyl", "Water"}},
        {"Multitrack",
         {"Ambient/Electronica", "Avantgarde", "Dance/Trance", "Drum&Bass/Breaks", "Ethnic/World", "Film Music",
          "Folk/Country", "Funk/Soul", "HipHop/Downbeat", "House", "Industrial", "Jazz", "Latin/Afro-Cuban",
          "Orchestral/Classical", "Pop", "Reggae/Dub", "Rock", "Techno/Electro"}}
    };
    static const char* const kSet2Types[] = {
        "Amp Simulator", "Chorus", "Combination", "Delay", "Distortion", "Dynamics", "Enhancer", "Filter/EQ",
        "Gate/NR", "Lo-Fi", "Panning", "Phaser/Flanger", "Pitch Shift", "Re-Sampler", "Resonator", "Restoration",
        "Reverb", "Speaker Simulator", "Vocoder"
    };
    static const char* const kSet2Modes[] = {
        "Adaptive", "Chain", "Channel strip", "Envelope Follower", "Gated", "Granular", "Impulse Response", "LFO",
        "Mono", "Multi-band", "Overdriven", "Parallel", "Random", "Selective", "Side-chain", "Step", "Stereo",
        "Tempo-synced", "Tuned/MIDI", "Vintage"
    };
    const SubtypeRow kSet2Subtypes[] = {
        {"Delay",
         {"Modulated/FX Delay", "Mono Delay", "Multi Tap Delay", "Single Tap Delay", "Space Echo",
          "Spectral Delay"}},
        {"Chorus", {"Ensemble", "Multi Stage Chorus", "Rotary", "Single Stage Chorus"}},
        {"Phaser/Flanger", {"Discreet Flanger", "Jet Flanger", "Multi Stage Phaser", "Single Stage Phaser"}},
        {"Reverb",
         {"Convolution Reverb", "Halls", "Modulated/FX Reverb", "Plates", "Post Production Reverb", "Rooms",
          "Spring Reverb"}},
        {"Filter/EQ",
         {"Auto Filter", "Bandpass Filter", "Comb Filter", "Filterbank", "Graphic EQ", "Highpass Filter",
          "Lowpass Filter", "Notch Filter", "Parametric EQ", "Spectral Filter", "Wah Wah"}},
        {"Dynamics",
         {"Amplitude Modulation", "Expander", "Limiter", "Multi Band Compressor", "Single Band Compressor",
          "Transient Shaper", "Tremolo"}},
        {"Distortion",
         {"Clipper", "Distorted", "Feedback", "Frequency Modulation", "Overdrive", "Tape Saturation",
          "Tube Saturation", "Waveshaper"}},
        {"Lo-Fi", {"Bit Reduction", "Downsampling"}},
        {"Pitch Shift",
         {"Autotuner", "Doubler", "Formant Shifter", "Frequency Shifter", "Granular Shifter", "Octaver",
          "Pitch Shifter", "Ring Modulator", "Vibrato"}},
        {"Gate/NR", {"Denoiser", "Gate", "Noise Gate"}},
        {"Panning", {"Panning Rotator", "Stereo Enhancer", "Stereo Maker"}},
        {"Restoration", {"Click Remover", "Crackle Remover", "De-Esser"}},
        {"Combination", {"Channelstrip Parallel", "Channelstrip Serial"}}
    };
    // clang-format on
    build(1, std::begin(kSet1Types), std::end(kSet1Types), kSet1Subtypes, std::size(kSet1Subtypes),
          std::begin(kSet1Modes), std::end(kSet1Modes));
    build(2, std::begin(kSet2Types), std::end(kSet2Types), kSet2Subtypes, std::size(kSet2Subtypes),
          std::begin(kSet2Modes), std::end(kSet2Modes));
    for (int set = 1; set <= 2; ++set) {
      modes[set] = &sets[set]["Mode"];
      types[set] = &sets[set]["Type"];
      subTypes[set] = &sets[set]["SubType"];
    }
  }

  void build(int set, const char* const* typesBegin, const char* const* typesEnd, const SubtypeRow* rows,
             size_t rowCount, const char* const* modesBegin, const char* const* modesEnd) {
    VocabularySet& vocabulary = sets[set];
    vocabulary["Type"].insert(typesBegin, typesEnd);
    for (size_t i = 0; i < rowCount; ++i)
      vocabulary[rows[i].type].insert(rows[i].subtypes.begin(), rows[i].subtypes.end());
    // "SubType" walks the types in ascending order; a type without
    // subtypes still gets its (empty) entry.
    const VocabularyList typeList = vocabulary["Type"];
    VocabularyList all;
    for (const std::string& type : typeList) {
      const VocabularyList& subtypes = vocabulary[type];
      all.insert(subtypes.begin(), subtypes.end());
    }
    vocabulary["SubType"] = std::move(all);
    vocabulary["Mode"].insert(modesBegin, modesEnd);
  }
};

const CategorySets& categorySets() {
  static const CategorySets sets;
  return sets;
}

}  // namespace

void fillLegacyVocabularies() { (void)legacySets(); }

const VocabularyList& legacyVocabulary(LegacyVocabulary which) { return legacySets().sets[int(which)]; }

bool inLegacyVocabulary(LegacyVocabulary which, const std::string& text) {
  return legacyVocabulary(which).count(text) != 0;
}

bool legacyGroupVocabulary(const std::string& group, bool instrument, LegacyVocabulary& which) {
  if (group == "Instrument")
    which = instrument ? LegacyVocabulary::Instrument : LegacyVocabulary::Effect;
  else if (group == "Type")
    which = instrument ? LegacyVocabulary::InstrumentType : LegacyVocabulary::EffectType;
  else if (group == "Timbre")
    which = instrument ? LegacyVocabulary::InstrumentTimbre : LegacyVocabulary::EffectTimbre;
  else if (group == "Articulation")
    which = instrument ? LegacyVocabulary::InstrumentArticulation : LegacyVocabulary::EffectArticulation;
  else if (group == "Genre")
    which = LegacyVocabulary::Genre;
  else
    return false;
  return true;
}

void buildCategoryVocabularies() { (void)categorySets(); }

const VocabularySet& categoryVocabulary(int set) {
  static const VocabularySet empty;
  if (set < 1 || set > 2) return set == 0 ? categorySets().sets[0] : empty;
  return categorySets().sets[set];
}

const VocabularyList* categoryTypes(int set) { return set >= 1 && set <= 2 ? categorySets().types[set] : nullptr; }

const VocabularyList* categorySubTypes(int set) {
  return set >= 1 && set <= 2 ? categorySets().subTypes[set] : nullptr;
}

const VocabularyList* categoryModes(int set) { return set >= 1 && set <= 2 ? categorySets().modes[set] : nullptr; }

std::string categoryAttributeOf(const std::string& value, uint32_t kindFlags) {
  for (int set = 1; set <= 2; ++set) {
    if ((kindFlags & (1u << (set - 1))) == 0) continue;
    for (const auto& [attribute, values] : categorySets().sets[set]) {
      if (attribute == "Type" || attribute == "SubType" || attribute == "Mode") continue;
      if (values.count(value) != 0) return attribute;
    }
  }
  return {};
}

}  // namespace VL::PM::PRS
