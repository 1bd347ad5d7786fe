import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The lower part of a browser page: a panel whose children stack in one
// column, under a dark line across its top.
GlimmarPanel {
    id: root

    default property alias columnData: column.data
    readonly property alias layoutSpacing: column.spacing
    readonly property alias darkLineHeight: darkLine.height

    Layout.minimumHeight: column.implicitHeight + topPadding + bottomPadding
    contentWidth: column.implicitWidth
    contentHeight: column.implicitHeight

    contentItem: Item {
        ColumnLayout {
            id: column

            objectName: "BottomAreaColumn"
            anchors.fill: parent
        }

        Rectangle {
            id: darkLine

            objectName: "BottomAreaDarkLine"
            z: 999
            y: -root.topPadding
            x: -root.leftPadding
            width: root.width
            height: 1
            color: "#1e1e1e"
        }
    }
}
