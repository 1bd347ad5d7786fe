#pragma once

// How a panel class binds its component's parameters: a binding table of
// (kind, identifier) pairs, in the order the panel's document expects them,
// bound once in the panel's constructor through the panel base's
// factories (QComponentUI::add...Parameter). The kinds:
//
//   Float          QFloatParameterUI           knob or slider
//   FloatReadOnly  QFloatReadOnlyParameterUI   readout
//   FloatLatch     QFloatLatchParameterUI      written when released
//   Bool           QBoolParameterUI            switch
//   BoolFloat      QBoolFloatParameterUI       float shown as a switch
//   Int            QIntParameterUI             selector, step knob
//   IntLatch       QIntLatchParameterUI        written when released
//   Stereo         QBoolParameterUI            the mono/stereo switch
//
// Stereo binds the identifier the component gives
// (Component::stereoParameterId, "CASSt" for the audio halves that can
// switch) and only for a stereo-switchable component; the tables write it
// with "CASSt". An identifier the component lacks is logged by the factory
// ("<panel name>: no parameter <id>") and skipped.
//
// A panel class (one per component type, `<Component>QUI` in this
// namespace) derives from QComponentUI or one of its intermediate bases,
// carries Q_OBJECT and nothing else of its own: its constructor takes its
// component and binds its table, its `name` returns the base name of its
// QML document (the class name without "QUI"); it owns no other state.
// Threads: the user-interface thread.

#include <cstddef>

#include "ui/objects/panel/component_ui.h"

namespace vl::ampora::qt {

enum class BindingKind { Float, FloatReadOnly, FloatLatch, Bool, BoolFloat, Int, IntLatch, Stereo };

struct Binding {
  BindingKind kind;
  const char* id;
};

// Binds the table's entries in their order.
void bindParameters(QComponentUI& panel, const Binding* table, size_t count);

template <size_t N>
void bindParameters(QComponentUI& panel, const Binding (&table)[N]) {
  bindParameters(panel, table, N);
}

}  // namespace vl::ampora::qt
