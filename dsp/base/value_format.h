#pragma once

// The one formatter of the texts users read (parameter values, note values,
// times and rates): printf directives ("%4.0f ms", "%+1.2f", "%3.0f %%"),
// always in the C locale, whatever LC_NUMERIC says, so a host running under
// a German locale still shows "2.50 Hz" and a stored text never depends on
// the machine. Allocates only the returned string (user-interface thread).

#include <fmt/printf.h>

#include <string>
#include <utility>

namespace VL::DSP {

template <class... Args>
std::string formatValueText(const char* printfFormat, Args&&... args) {
  return fmt::sprintf(printfFormat, std::forward<Args>(args)...);
}

}  // namespace VL::DSP
