import QtQuick 2.15
import Fonts 1.0
import com.velorine.ampora.Types 1.0

// The "No components" strip of an empty container: a drop target of its
// own, orange while a drop would go into the container.
Rectangle {
    id: root

    property var rackComponent: root
    readonly property bool isPlaceholder: true
    property var qComponentUI: QtObject {
        readonly property bool isFix: false
        readonly property bool isContainer: false
    }
    property int draggedItemInsertDirection: QRack.None
    property bool dragOut: false

    signal dropped()

    function triggerDropped() {
        dropped()
    }

    height: 40
    color: draggedItemInsertDirection === QRack.None || dragOut ? "#121212" : "orange"

    Text {
        anchors.centerIn: parent
        text: qsTr("No components")
        color: "#333333"
        font.family: Fonts.vl_robotoMedium.name
        font.pixelSize: 12
    }
}
