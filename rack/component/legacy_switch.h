#pragma once

// The rule of the amplifiers' legacy switches ("AQ5 Mode" of VE Dor, "AQ4
// Mode" of Rezu 800): a state saved before the switch existed plays with
// the switch on. Such a state has a "parameters" element inside its
// "component-audio" element and no element with the switch's id anywhere
// in it, below it or in the elements that follow it inside
// "component-audio". A state without "parameters" (or without
// "component-audio") says nothing, and the switch keeps its value.
//
// Reads the document only; the search is iterative, so a deeply nested
// document cannot exhaust the stack.

namespace VL::GP {
class XmlNode;
}

namespace VL::ORA::COMP {

// True when `componentElement` (the component's element, the one the
// audio half's readXml gets) was saved before the switch `id` existed.
bool savedBeforeSwitch(const VL::GP::XmlNode& componentElement, const char* id);

}  // namespace VL::ORA::COMP
