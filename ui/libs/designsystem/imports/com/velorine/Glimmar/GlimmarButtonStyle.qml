import QtQml 2.12
import com.velorine.Glimmar 1.0

// The colours of a design-system button: one container colour per
// interaction state, the content colour, the border colour and the border
// colour while the button has keyboard focus. The base is transparent in
// every state; the public styles redeclare what they change.
QtObject {
    readonly property color containerColorEnabled: "transparent"
    readonly property color containerColorHovered: "transparent"
    readonly property color containerColorDisabled: "transparent"
    readonly property color containerColorActive: "transparent"
    readonly property color containerColorActiveHovered: "transparent"
    readonly property color containerColorPressed: "transparent"
    readonly property color contentColor: Glimmar.theme.content.brandNeutral
    readonly property color borderColor: "transparent"
    readonly property color visualFocusBorderColor: Glimmar.theme.content.brandNeutral
}
