#pragma once

// Minimum-phase impulse responses from a magnitude response, by the real
// cepstrum: the log magnitude's cepstrum is folded onto positive times and
// exponentiated back. The result has the given magnitude and, of all
// causal responses with it, the most energy at the start.

#include <cstddef>
#include <vector>

namespace IrGen {

// Magnitudes at the bins 0 .. n/2 of an n-point transform (n a power of
// two, magnitudes.size() == n/2 + 1). Magnitudes below `floor` count as
// floor (the logarithm needs a positive value). Answers the n-sample
// minimum-phase response.
std::vector<double> minimumPhaseResponse(const std::vector<double>& magnitudes, size_t n, double floor = 1e-6);

}  // namespace IrGen
