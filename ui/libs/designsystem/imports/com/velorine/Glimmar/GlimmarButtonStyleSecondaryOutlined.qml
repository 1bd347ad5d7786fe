import QtQml 2.12
import com.velorine.Glimmar 1.0

// A thin border and a translucent tint of the overlay colour per state.
GlimmarButtonStyle {
    readonly property color containerColorEnabled: Glimmar.fadeColor(Glimmar.theme.overlayColor,
                                                                     Glimmar.theme.overlay.enabled)
    readonly property color containerColorHovered: Glimmar.fadeColor(Glimmar.theme.overlayColor,
                                                                     Glimmar.theme.overlay.hovered)
    readonly property color containerColorDisabled: Glimmar.fadeColor(Glimmar.theme.overlayColor,
                                                                      Glimmar.theme.overlay.disabled)
    readonly property color containerColorActive: Glimmar.fadeColor(Glimmar.theme.overlayColor,
                                                                    Glimmar.theme.overlay.active)
    readonly property color containerColorActiveHovered: Glimmar.fadeColor(Glimmar.theme.overlayColor,
                                                                           Glimmar.theme.overlay.activeHovered)
    readonly property color containerColorPressed: Glimmar.fadeColor(Glimmar.theme.overlayColor,
                                                                     Glimmar.theme.overlay.pressed)
    readonly property color borderColor: Glimmar.strokeColor(Glimmar.Emphasis.Low)
}
