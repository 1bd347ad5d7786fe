// Picks a module as the modulator rack's assignment source. It reads the
// context object `qWorkspace`, which this system does not provide: the
// document is packaged but never instantiated.
import QtQuick 2.15
import QtQuick.Controls 2.15

Rectangle {
    id: root

    property var module: null
    readonly property var modulatorRack: typeof qWorkspace !== "undefined" && qWorkspace
                                         ? qWorkspace.qModulatorRack : null

    radius: 20
    color: modulatorRack && module && modulatorRack.assignmentSource === module ? "#ffd500" : "#505050"

    Button {
        anchors.fill: parent
        checkable: true
        flat: true
        onCheckedChanged: {
            if (!root.modulatorRack)
                return
            root.modulatorRack.assignmentSource = checked ? root.module : null
            root.modulatorRack.assignmentMode = checked
        }
    }
}
