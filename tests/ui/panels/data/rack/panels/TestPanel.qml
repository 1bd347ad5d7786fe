import QtQuick 2.15
import "qrc:/Ampora/rack"

// The panel document every component of the rack view's tests loads: the
// frame base with a mid row holding one plate and one label, so the static
// layer has something to draw.
RackComponent {
    id: root

    rowMid: rowMid
    color: "#3c3c44"

    RackComponentStaticItem {
        id: rowMid

        objectName: "rowMid"
        leftMargin: root.defaultRowLeftMargin
        rightMargin: root.componentButtonsWidth
        height: root.midHeight

        Rectangle {
            objectName: "plate"
            x: 20
            y: 20
            width: 120
            height: 40
            radius: 4
            color: "#5a5a66"
        }
        Text {
            x: 160
            y: 30
            text: root.qComponentUI ? root.qComponentUI.displayName : ""
            color: root.textColor
            font.pixelSize: 14
        }
    }

    Rectangle {
        objectName: "bigRow"
        visible: root.state === "big"
        x: root.defaultRowLeftMargin
        y: root.midHeight
        width: 200
        height: root.bigHeight - 8
        color: "#50505a"
    }
}
