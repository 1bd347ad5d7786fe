import QtQuick 2.12
import com.velorine.Glimmar 1.0

// A surface tinted by the theme's overlay colour for its interaction state
// ("disabled", "pressed", "activeHovered", "active", "hovered" or
// "enabled"). Over a fully transparent `color` it is the tint alone;
// otherwise the opaque blend of surface and tint. No transitions.
Item {
    id: root

    // The surface under the tint.
    property color color: Glimmar.theme.surface00
    property alias border: surface.border
    property alias radius: surface.radius
    property alias state: surface.state

    Rectangle {
        id: surface

        property real stateAlpha: 0

        anchors.fill: parent
        state: "enabled"
        color: root.color.a === 0 ? Glimmar.fadeColor(Glimmar.theme.overlayColor, stateAlpha)
                                  : Glimmar.overlayColor(root.color, Glimmar.theme.overlayColor, stateAlpha)

        states: [
            State {
                name: "disabled"
                PropertyChanges { target: surface; stateAlpha: Glimmar.theme.overlay.disabled }
            },
            State {
                name: "pressed"
                PropertyChanges { target: surface; stateAlpha: Glimmar.theme.overlay.pressed }
            },
            State {
                name: "activeHovered"
                PropertyChanges { target: surface; stateAlpha: Glimmar.theme.overlay.activeHovered }
            },
            State {
                name: "active"
                PropertyChanges { target: surface; stateAlpha: Glimmar.theme.overlay.active }
            },
            State {
                name: "hovered"
                PropertyChanges { target: surface; stateAlpha: Glimmar.theme.overlay.hovered }
            },
            State {
                name: "enabled"
                PropertyChanges { target: surface; stateAlpha: Glimmar.theme.overlay.enabled }
            }
        ]
    }
}
