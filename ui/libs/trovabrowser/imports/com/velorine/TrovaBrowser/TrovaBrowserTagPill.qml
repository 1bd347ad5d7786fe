import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// One selected tag of a closed filter accordion: a light pill with the
// tag's name in dark text.
VCTSTag {
    id: root

    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large
    topPadding: Glimmar.dimensions.padding.small
    bottomPadding: Glimmar.dimensions.padding.small

    background: Rectangle {
        color: Glimmar.theme.surface08
        radius: Glimmar.dimensions.radius.small
    }

    contentItem: GlimmarLabel {
        objectName: "TagPillText"
        text: root.text
        inverted: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
