import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// A clickable path field: the path, elided at the left so that its end
// stays visible, and a search icon.
Rectangle {
    id: root

    property alias text: label.text
    signal clicked()

    implicitHeight: Glimmar.dimensions.size400
    color: mouseArea.containsMouse ? Glimmar.theme.surface03 : Glimmar.theme.surface00
    border.color: Glimmar.theme.surface02
    radius: 3

    RowLayout {
        anchors.fill: parent
        spacing: Glimmar.dimensions.padding.medium

        GlimmarLabel {
            id: label
            objectName: "pathLabel"

            Layout.leftMargin: Glimmar.dimensions.padding.large
            Layout.fillWidth: true
            elide: Text.ElideLeft
            emphasis: Glimmar.Emphasis.Medium
        }

        GlimmarIcon {
            Layout.rightMargin: Glimmar.dimensions.padding.large
            icon: Glimmar.icons.search12
        }
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
