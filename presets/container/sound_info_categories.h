#pragma once

// The category word lists of sound infos, built into the program.
//
// - The legacy attribute vocabularies: nine word sets deciding which words
//   of an old sound-info document ("VL_DOC_HEADER", its "MusicalAttr"
//   groups) are kept.
// - The category vocabularies: set 1 for instrument sounds and set 2 for
//   effect sounds, each giving the types, the subtypes of every type and
//   the modes that the sound-info record conversion recognises.
//
// All words are compared exactly: byte for byte, case-sensitive. Every list
// is sorted without duplicates. Both families are filled once, on first use
// or by the fill calls below, safely from any thread; afterwards they are
// only read.

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace VL::PM::PRS {

using VocabularyList = std::set<std::string>;

// The nine legacy sets. Which "MusicalAttr" group uses which one depends on
// whether the sound is an instrument (see legacyGroupVocabulary).
enum class LegacyVocabulary {
  Instrument,
  InstrumentType,
  InstrumentTimbre,
  InstrumentArticulation,
  Effect,
  EffectType,
  EffectTimbre,
  EffectArticulation,
  Genre,
};

// Fills the nine legacy sets; calling it again changes nothing.
void fillLegacyVocabularies();
const VocabularyList& legacyVocabulary(LegacyVocabulary which);
// Whether the set holds a text equal to `text`.
bool inLegacyVocabulary(LegacyVocabulary which, const std::string& text);
// The set of the old document's "MusicalAttr" group ("Instrument", "Type",
// "Timbre", "Articulation" or "Genre") for an instrument or an effect;
// false for any other group name.
bool legacyGroupVocabulary(const std::string& group, bool instrument, LegacyVocabulary& which);

// A vocabulary set: "Type" (the types), one entry per type named by the
// type (its subtypes, possibly none), "SubType" (the union of all
// subtypes) and "Mode" (the modes).
using VocabularySet = std::map<std::string, VocabularyList>;

// Builds sets 1 and 2 and the access tables; calling it again changes
// nothing.
void buildCategoryVocabularies();
// Set 0, 1 or 2 (0 stays empty); any other number gives the empty set.
const VocabularySet& categoryVocabulary(int set);
// The access tables: the "Type", "SubType" and "Mode" lists of set 1 or 2;
// null for any other set number.
const VocabularyList* categoryTypes(int set);
const VocabularyList* categorySubTypes(int set);
const VocabularyList* categoryModes(int set);

// The attribute of set 1 (bit 0 of kindFlags), set 2 (bit 1) or both whose
// list holds the value: set 1 is searched first, then each set in
// ascending order of attribute names; "Type", "SubType" and "Mode" are
// skipped. Empty when none holds it.
std::string categoryAttributeOf(const std::string& value, uint32_t kindFlags);

}  // namespace VL::PM::PRS
