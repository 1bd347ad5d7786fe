import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's tool-tip popup: centred just below its parent (at
// (0, 0) without one), dark text on the theme's tool-tip colour. The shared
// popup of the design system's tool tips, and a stand-alone hint.
VCTSToolTipPopup {
    id: root

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: parent ? parent.height + Glimmar.dimensions.margin.small : 0
    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large
    topPadding: Glimmar.dimensions.padding.small
    bottomPadding: Glimmar.dimensions.padding.small

    background: Rectangle {
        color: Glimmar.theme.toolTip.backgroundColor
        radius: Glimmar.dimensions.radius.small
    }

    contentItem: GlimmarText {
        text: root.text
        inverted: true
        verticalAlignment: Text.AlignVCenter
    }
}
