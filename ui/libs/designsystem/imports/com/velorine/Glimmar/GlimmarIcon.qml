import QtQuick 2.12
import com.velorine.Glimmar 1.0

// An icon of `Glimmar.icons` filling the item.
Item {
    id: root

    // The icon's character.
    property alias icon: iconText.text
    property alias emphasis: iconText.emphasis
    property alias color: iconText.baseColor

    implicitWidth: iconText.implicitWidth
    implicitHeight: iconText.implicitHeight

    GlimmarIconText {
        id: iconText

        anchors.fill: parent
    }
}
