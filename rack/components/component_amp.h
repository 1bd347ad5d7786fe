#pragma once

// The model half shared by the rack's amplifiers. When the user inserts an
// amplifier and no cabinet stands after it in its list, the rack inserts a
// matched cabinet (type 156000) right behind it and asks the amplifier to
// set it up (Rack::insertAutoInserts): the cabinet's "Cab" parameter gets
// the amplifier's cabinet number and the factory component preset named
// after the amplifier is loaded into it.
//
// The cabinet numbers index the 156000 cabinet's own table only; they mean
// nothing to the other cabinet types.
//
// Threads: user-interface thread (the rack's insert operation).

#include <cstdint>
#include <string>

#include "rack/component/component.h"

namespace VL::ORA::COMP {

// The component types that count as a cabinet behind an amplifier.
struct CabinetLikeType {
  uint32_t typeId;
  const char* name;
};
inline constexpr CabinetLikeType kCabinetLikeTypes[] = {
    {11000, "Cabinets & Mics"},   {88000, "Matched Cabinet"},      {100000, "Vezezar Azov"},
    {119000, "Zevadiz Udov Eva"}, {156000, "Rurudoz Azaruzu Rur"}, {168000, "IR Loader"},
};
bool isCabinetLikeType(uint32_t typeId);

// What the matched cabinet of one amplifier type gets: its "Cab" value and
// the name of the cabinet's factory component preset (bank "Factory").
struct MatchedCabinet {
  uint32_t amplifierType;
  int32_t cabinetNumber;
  const char* presetName;
};
// One row per amplifier type.
extern const MatchedCabinet kMatchedCabinets[23];
// The row of the amplifier type; null for other types.
const MatchedCabinet* matchedCabinetFor(uint32_t amplifierType);

class ComponentAmp : public Component {
 public:
  // The type of the cabinet an amplifier asks for.
  static constexpr uint32_t kMatchedCabinetType = 156000;
  static constexpr const char* kFactoryBank = "Factory";

  // True when neither this component nor any component after it in its
  // list is a cabinet.
  bool wantsAutoInserts() const override;
  int32_t autoInsertCount() const override { return 1; }
  uint32_t autoInsertType(int32_t index) const override {
    (void)index;
    return kMatchedCabinetType;
  }
  // setUpMatchedCabinet with the amplifier type's row (nothing for a type
  // without one or a null cabinet).
  void setUpAutoInsert(int32_t index, Component* cabinet) override;

  // The cabinet's "Cab" gets the number (its int setter), its "c", "MV"
  // and "a" the three values (each only when the cabinet has it), then the
  // preset is loaded as in setUpMatchedCabinet.
  virtual void setUpMatchedCabinetFully(Component* cabinet, int32_t cabinetNumber, float c, float mv, float a,
                                        const std::string& presetName);
  // The cabinet's first parameter "Cab" gets the number through its int
  // setter (a cabinet without one only gets the preset); then the rack
  // loads the cabinet's component preset of the name from the bank
  // "Factory" as one undoable step (a cabinet outside a rack gets none).
  virtual void setUpMatchedCabinet(Component* cabinet, int32_t cabinetNumber, const std::string& presetName);
};

}  // namespace VL::ORA::COMP
