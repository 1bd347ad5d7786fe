#pragma once

// Undo records of parameter values. A record keeps its parameter and one
// value; each undo or redo swaps that value with the parameter's current
// one through the typed getValue and setValue, so the change is reported
// to the owner and the host like any other. The command's name is the
// display name of the component's type, a blank and the parameter's name.
//
// ParameterUndoRecord applies its value on the first execution too (code
// that changes a parameter through the undo buffer creates it with the
// wanted value); ParameterUndoRecordNoDo does nothing then, because a
// gesture has already put the new value in place.
//
// Merging: every parameter record is of one merge kind, and a record
// continues the merge group of an earlier one when both carry the same name
// and belong to the same parameter object, so repeated changes of one
// parameter inside one transaction keep the first and the latest record
// (undo restores the value before the first). The buffer ends a merge group
// whenever a transaction opens or closes, so two gestures (each recorded in
// a transaction of its own) stay two steps, and equally named parameters of
// two components of one type never merge.
//
// The parameter must outlive the record: the undo history is emptied
// before components are destroyed.

#include <string>

#include "rack/component/parameter.h"
#include "rack/component/undo.h"

namespace VL::ORA::GUI {

class ParameterUndoRecordBase : public VL::PM::UndoCommand {
 public:
  // The merge kind of every parameter record, whatever its value type.
  static constexpr int kMergeKind = 17268;

  explicit ParameterUndoRecordBase(VL::ORA::COMP::ParameterBase& parameter);
  VL::ORA::COMP::ParameterBase& parameter() const { return parameter_; }

  bool isMergeable() const override { return true; }
  int mergeKind() const override { return kMergeKind; }
  // The next command is a parameter record of the same name (same bytes)
  // and the same parameter object.
  bool canMergeWith(const VL::PM::UndoCommand& next) const override;

 protected:
  VL::ORA::COMP::ParameterBase& parameter_;
  int32_t index_ = 0;
};

template <class T>
class ParameterUndoRecord : public ParameterUndoRecordBase {
 public:
  ParameterUndoRecord(VL::ORA::COMP::Parameter<T>& parameter, T oldValue)
      : ParameterUndoRecordBase(parameter), oldValue_(oldValue) {}

  bool perform(bool forward, int mode) override {
    (void)forward;
    (void)mode;
    swap();
    return true;
  }
  T oldValue() const { return oldValue_; }

 protected:
  void swap() {
    const T v = oldValue_;
    T current{};
    parameter_.getValue(current);
    oldValue_ = current;
    parameter_.setValue(v);
  }

  T oldValue_;
};

template <class T>
class ParameterUndoRecordNoDo : public ParameterUndoRecord<T> {
 public:
  using ParameterUndoRecord<T>::ParameterUndoRecord;

  bool perform(bool forward, int mode) override {
    (void)forward;
    if (mode != 0) this->swap();
    return true;
  }
};

}  // namespace VL::ORA::GUI
