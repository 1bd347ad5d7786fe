import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// An entry for a sort list: an upper-case caption on a tint that shows the
// pointer and the highlight.
VCTSButtonBase {
    id: root

    property bool highlighted: false

    implicitHeight: Glimmar.dimensions.size300
    padding: Glimmar.dimensions.padding.large

    background: GlimmarStateContainer {
        color: "transparent"
        state: root.highlighted || root.hovered ? "hovered" : "enabled"
    }

    contentItem: GlimmarLabel {
        text: root.text
        capitalization: Font.AllUppercase
        elide: Text.ElideRight
        style: Glimmar.TextStyle.Subheading
        emphasis: Glimmar.Emphasis.High
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
    }
}
