import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// One row of a combo box's popup, tinted while highlighted.
VCTSButtonBase {
    id: root

    property bool highlighted: false

    implicitHeight: Glimmar.dimensions.size300
    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large
    topPadding: 0
    bottomPadding: 0

    background: GlimmarStateContainer {
        color: "transparent"
        state: root.highlighted ? "active" : ""
    }

    contentItem: GlimmarLabel {
        text: root.text
        style: Glimmar.TextStyle.BodyB
        emphasis: Glimmar.Emphasis.High
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
