import QtQml 2.12
import com.velorine.Glimmar 1.0

// An opaque container: the theme's overlay colour blended over the
// container colour at the state's overlay alpha.
GlimmarButtonStyle {
    readonly property color containerColor: Glimmar.theme.surface02

    readonly property color containerColorEnabled: Glimmar.overlayColor(containerColor, Glimmar.theme.overlayColor,
                                                                        Glimmar.theme.overlay.enabled)
    readonly property color containerColorHovered: Glimmar.overlayColor(containerColor, Glimmar.theme.overlayColor,
                                                                        Glimmar.theme.overlay.hovered)
    readonly property color containerColorDisabled: Glimmar.overlayColor(containerColor, Glimmar.theme.overlayColor,
                                                                         Glimmar.theme.overlay.disabled)
    readonly property color containerColorActive: Glimmar.overlayColor(containerColor, Glimmar.theme.overlayColor,
                                                                       Glimmar.theme.overlay.active)
    readonly property color containerColorActiveHovered: Glimmar.overlayColor(containerColor,
                                                                              Glimmar.theme.overlayColor,
                                                                              Glimmar.theme.overlay.activeHovered)
    readonly property color containerColorPressed: Glimmar.overlayColor(containerColor, Glimmar.theme.overlayColor,
                                                                        Glimmar.theme.overlay.pressed)
}
