#pragma once

// The rack input stage's meter as the editor's title bar reads it: the
// left and right peaks since the last take, each reset to 0 by the take.
// Any thread: the peaks are atomics of the stage's DSP object, and no lock
// is taken.

namespace VL::ORA::COMP {

class Component;

// `audioIn`: the rack's input stage ("Audio In"); anything else, or a stage
// without its audio half, gives false and two zeros.
bool takeInputStagePeaks(Component* audioIn, float& left, float& right);

}  // namespace VL::ORA::COMP
