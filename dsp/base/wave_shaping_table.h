#pragma once

// The base of the wave-shaping tables of the amplifier and drive models. A
// subclass supplies one constant transfer curve of a circuit stage, sampled
// at n points at equal steps of the input (n = 256 for every stage); the base
// turns it, for one place in one model, into interleaved (value, slope)
// pairs with the stage's input scaling and its resting operating point.
//
// A model builds its tables in onInitialize (off the audio thread) and calls
// setInputRange once per stage; the kernels then only read them. A kernel
// evaluates position p (in points, formed from the input, inputGain, the
// offsets and, where used, feedbackGain times the previous output, and
// clamped to the table): i = integer part of p, f = p - i,
// output = values[2i] + f x values[2i + 1]. Because the operating point is
// subtracted, a stage at rest outputs 0.

#include <cstdint>
#include <memory>

namespace VL::DSP::WaveShapingTables {

class TableBase {
 public:
  // n points (at least 2; fewer is refused with std::invalid_argument). The
  // 2n values are allocated here (an allocation failure throws).
  explicit TableBase(uint32_t pointCount);
  virtual ~TableBase();
  TableBase(const TableBase&) = delete;
  TableBase& operator=(const TableBase&) = delete;

  // The subclass's n points of the transfer curve; constant data.
  virtual const double* curve() const = 0;

  // Prepares `values` and the scaling.
  //   solveOperatingPoint: search the output t at rest, t = T(u + b t);
  //                        otherwise t = 0 (the raw curve is stored)
  //   bias:     where a zero input lands, as a fraction of the table
  //   gain:     input scale in table lengths per unit of input
  //   feedback: fraction of the output fed back into the stage's input
  //   feedbackInOperatingPoint: whether the search takes the feedback into
  //             account (feedbackGain is stored either way)
  // The search visits at most n segments; a segment whose equation has no
  // finite solution (or none within the float range) ends it on that
  // segment's first point. Either way it
  // ends: operatingPointSettled() then tells the caller it did not find a
  // solution on a segment of its own.
  void setInputRange(bool solveOperatingPoint, float bias, float gain, float feedback, bool feedbackInOperatingPoint);

  uint32_t pointCount() const { return pointCount_; }
  int32_t indexOffset() const { return indexOffset_; }
  float fractionOffset() const { return fractionOffset_; }
  float inputGain() const { return inputGain_; }
  float feedbackGain() const { return feedbackGain_; }
  float operatingPoint() const { return operatingPoint_; }
  // 2n floats: for each point (curve(i) - operatingPoint, slope to the next).
  const float* values() const { return values_.get(); }
  // Segments the last operating-point search visited (0 without a search).
  uint32_t searchSteps() const { return searchSteps_; }
  // False when the last search stopped at its bound of n segments or on a
  // segment without a finite solution; true otherwise (and without a
  // search).
  bool operatingPointSettled() const { return searchSettled_; }

 private:
  uint32_t pointCount_;
  int32_t indexOffset_ = 0;
  float fractionOffset_ = 0.0f;
  float inputGain_ = 0.0f;
  float feedbackGain_ = 0.0f;
  float operatingPoint_ = 0.0f;
  std::unique_ptr<float[]> values_;
  uint32_t searchSteps_ = 0;
  bool searchSettled_ = true;
};

}  // namespace VL::DSP::WaveShapingTables
