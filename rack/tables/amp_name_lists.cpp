#include "rack/tables/amp_name_lists.h"

namespace VL::ORA {

const AmpNameList& ampDisplayNames() {
  static const AmpNameList list = {
      {0, "VE Dor"},         {1, "Bass Vuz"},     {2, "Zedazi"},          {3, "Vazo Zivo"},       {4, "Devavivaz"},
      {5, "Rovo Doror"},     {6, "Ruz Ozez"},     {7, "Zez Iroz+"},       {8, "Zidi Duz"},        {9, "Jump"},
      {10, "Rezu 800"},      {11, "Plex"},        {12, "Torchvex"},       {13, "Sparkle Reverb"}, {14, "Rerur Izovavi"},
      {15, "Ravirire"},      {16, "Vorovoraro"},  {17, "Rex 51"},         {18, "Dovuded"},        {19, "Varo Roruded"},
      {20, "Varo Zazizide"}, {21, "Radu Zerave"}, {22, "Dovov Adud 100"},
  };
  return list;
}

const AmpNameList& ampFileNames() {
  static const AmpNameList list = {
      {0, "ACBox"},         {1, "BassVuz"},     {2, "Zedazi"},        {3, "CoolPlex"},       {4, "Devavivaz"},
      {5, "HighWhite"},     {6, "HotPlex"},     {7, "HotSolo"},       {8, "JazzAmp"},        {9, "Jump"},
      {10, "Lead800"},      {11, "Plex"},       {12, "Torchvex"},     {13, "SparkleReverb"}, {14, "TweedDelight"},
      {15, "Ravirire"},     {16, "Vorovoraro"}, {17, "Rex51"},        {18, "Dovuded"},       {19, "VaroRoruded"},
      {20, "VaroZazizide"}, {21, "RaduZerave"}, {22, "DovovAdud100"},
  };
  return list;
}

std::string cabinetImpulseFileName(int32_t index, bool variationB) {
  return ampFileNames().at(index) + (variationB ? "_B" : "_A") + ".aqir";
}

std::string roomImpulseFileName(int32_t index, bool variationB) {
  return ampFileNames().at(index) + (variationB ? "_room_B" : "_room_A") + ".aqir";
}

}  // namespace VL::ORA
