import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A plain panel on a theme surface.
VCTSPanel {
    id: root

    property color color: Glimmar.theme.surface00

    background: Rectangle {
        color: root.color
    }
}
