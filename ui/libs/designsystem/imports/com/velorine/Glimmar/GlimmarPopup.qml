import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A popup on a raised surface (elevation Level3).
VCTSPopup {
    id: root

    property color backgroundColor: Glimmar.theme.surface04

    padding: Glimmar.dimensions.padding.extraExtraLarge

    background: Rectangle {
        color: root.backgroundColor
        radius: Glimmar.dimensions.radius.small
        layer.enabled: true
        layer.effect: GlimmarElevationEffect {
            elevation: Glimmar.Elevation.Level3
        }
    }
}
