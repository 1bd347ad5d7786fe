#include "rack/components/component_amp.h"

#include <iterator>

#include "rack/component/component_registries.h"
#include "rack/component/parameter.h"
#include "rack/database/rack.h"

namespace VL::ORA::COMP {

const MatchedCabinet kMatchedCabinets[23] = {
    {16000, 4, "Devavivaz"},      {30000, 13, "Sparkle Reverb"},  {34000, 11, "Plex"},
    {38000, 0, "VE Dor"},         {49000, 8, "Zidi Duz"},         {54000, 1, "Bass Vuz"},
    {56000, 10, "Rezu 800"},      {62000, 15, "Ravirire"},        {79000, 14, "Rerur Izovavi"},
    {80000, 2, "Zedazi"},         {81000, 16, "Vorovoraro"},      {87000, 5, "Rovo Doror"},
    {91000, 6, "Ruz Ozez"},       {92000, 3, "Vazo Zivo"},        {96000, 12, "Torchvex"},
    {101000, 9, "Jump"},          {122000, 7, "Zez Iroz+"},       {134000, 17, "Rex 51"},
    {150000, 19, "Varo Roruded"}, {151000, 20, "Varo Zazizide"},  {152000, 18, "Dovuded"},
    {162000, 21, "Radu Zerave"},  {163000, 22, "Dovov Adud 100"},
};

bool isCabinetLikeType(uint32_t typeId) {
  for (const CabinetLikeType& type : kCabinetLikeTypes)
    if (type.typeId == typeId) return true;
  return false;
}

const MatchedCabinet* matchedCabinetFor(uint32_t amplifierType) {
  for (const MatchedCabinet& row : kMatchedCabinets)
    if (row.amplifierType == amplifierType) return &row;
  return nullptr;
}

bool ComponentAmp::wantsAutoInserts() const {
  for (const Component* c = this; c != nullptr; c = c->next)
    if (isCabinetLikeType(c->typeId())) return false;
  return true;
}

void ComponentAmp::setUpAutoInsert(int32_t index, Component* cabinet) {
  (void)index;
  const MatchedCabinet* row = matchedCabinetFor(typeId());
  if (row == nullptr || cabinet == nullptr) return;
  setUpMatchedCabinet(cabinet, row->cabinetNumber, row->presetName);
}

namespace {

ParameterBase* parameterOf(Component* component, const char* id) {
  ComponentAudioBase* audio = component != nullptr ? component->audio() : nullptr;
  return audio != nullptr ? audio->findParameter(id) : nullptr;
}

void loadFactoryPreset(Component* cabinet, const std::string& presetName) {
  // The rack loads it (a cabinet outside a rack gets none).
  if (VL::ORA::DB::Rack* rack = cabinet->rack())
    static_cast<ComponentPresetLoader*>(rack)->loadComponentPreset(*cabinet, presetName, ComponentAmp::kFactoryBank);
}

}  // namespace

void ComponentAmp::setUpMatchedCabinetFully(Component* cabinet, int32_t cabinetNumber, float c, float mv, float a,
                                            const std::string& presetName) {
  if (cabinet == nullptr) return;
  if (ParameterBase* p = parameterOf(cabinet, "Cab")) p->setValue(cabinetNumber);
  if (ParameterBase* p = parameterOf(cabinet, "c")) p->setValue(c);
  if (ParameterBase* p = parameterOf(cabinet, "MV")) p->setValue(mv);
  if (ParameterBase* p = parameterOf(cabinet, "a")) p->setValue(a);
  loadFactoryPreset(cabinet, presetName);
}

void ComponentAmp::setUpMatchedCabinet(Component* cabinet, int32_t cabinetNumber, const std::string& presetName) {
  if (cabinet == nullptr) return;
  if (ParameterBase* p = parameterOf(cabinet, "Cab")) p->setValue(cabinetNumber);
  loadFactoryPreset(cabinet, presetName);
}

}  // namespace VL::ORA::COMP
