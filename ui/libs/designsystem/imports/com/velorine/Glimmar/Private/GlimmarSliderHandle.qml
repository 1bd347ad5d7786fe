import QtQuick 2.12
import com.velorine.Glimmar 1.0

// The caret of a slider: pointing up at a horizontal track from below, or
// left at a vertical track from its right. The glyph is centred on the
// 8-pixel box.
Item {
    id: root

    property alias emphasis: glyph.emphasis
    property alias color: glyph.color
    property int orientation: Qt.Horizontal

    implicitWidth: Glimmar.dimensions.size100
    implicitHeight: Glimmar.dimensions.size100

    GlimmarIcon {
        id: glyph

        anchors.fill: parent
        icon: root.orientation === Qt.Horizontal ? Glimmar.icons.caretUp : Glimmar.icons.caretLeft
    }
}
