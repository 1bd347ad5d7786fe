pragma Singleton
import QtQuick 2.15

// The rack controls' fixed sizes: knob sides and the distance from a
// control's centre to the top of its label.
QtObject {
    readonly property int knobS: 28
    readonly property int knobM: 42
    readonly property int knobFlatS: 21
    readonly property int labelOffset: 23
    readonly property int labelOffsetExpert: 16
}
