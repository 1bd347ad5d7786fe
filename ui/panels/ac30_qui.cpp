#include "ui/panels/ac30_qui.h"

#include "ui/panels/panel_bindings.h"

namespace vl::ampora::qt {

namespace {

constexpr Binding kAC30Bindings[] = {
    {BindingKind::Float, "Vol"},     // N Volume
    {BindingKind::Float, "Br"},      // B Volume
    {BindingKind::Float, "Tb"},      // Treble
    {BindingKind::Float, "Bs"},      // Bass
    {BindingKind::Float, "Tc"},      // Tone Cut
    {BindingKind::Float, "TSp"},     // Speed
    {BindingKind::Float, "TDt"},     // Depth
    {BindingKind::Stereo, "CASSt"},  // Stereo
    {BindingKind::Bool, "Hz"},       // Power (mains frequency)
    {BindingKind::Float, "Vr"},      // VAC
    {BindingKind::Float, "Sg"},      // Sag
    {BindingKind::Float, "Rsp"},     // Response
    {BindingKind::Float, "Bia"},     // Bias
    {BindingKind::Bool, "A5M"},      // AQ5 Mode
};

}  // namespace

AC30QUI::AC30QUI(VL::ORA::COMP::AC30* component) : QComponentUI(component) { bindParameters(*this, kAC30Bindings); }

}  // namespace vl::ampora::qt
