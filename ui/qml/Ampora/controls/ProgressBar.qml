import QtQuick 2.15
import QtQuick.Controls 2.15 as T
import "qrc:/AmporaColorSchemes"

// The status overlay's progress bar: an orange bar on a dark track.
T.ProgressBar {
    id: root

    implicitWidth: 180
    padding: 0
    topPadding: 1
    bottomPadding: 1

    background: Rectangle {
        implicitWidth: root.implicitWidth
        implicitHeight: 6
        radius: 2
        color: ComponentColorSchemes.overlayBorder
    }

    contentItem: Item {
        implicitHeight: 4

        Rectangle {
            objectName: "progress"
            width: root.visualPosition * parent.width
            height: parent.height
            radius: 1
            color: ComponentColorSchemes.colors.orange
        }
    }
}
