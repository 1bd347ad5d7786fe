import QtQuick 2.12
import com.velorine.Glimmar 1.0

// A panel with the medium corner radius.
GlimmarPanel {
    id: root

    readonly property alias radius: surface.radius

    background: Rectangle {
        id: surface

        color: root.color
        radius: Glimmar.dimensions.radius.medium
    }
}
