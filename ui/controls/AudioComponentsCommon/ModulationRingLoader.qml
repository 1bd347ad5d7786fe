// The modulation ring around a control, drawn by the `ModulationRing` item
// of "Halvex.QComponents" 0.1. That module is not provided by this system:
// the document is packaged but never instantiated.
import QtQuick 2.15
import Halvex.QComponents 0.1

Item {
    id: root

    property var modulationDataMap
    property string modulationProperty: "undefinedProperty"
    property alias modulationRingColor: ring.color
    property alias modulationRingSegments: ring.segments
    property alias modulationRingRingWidth: ring.ringWidth
    property alias modulationRingSize: ring.width
    property alias modulationRingAttack: ring.attack
    property alias modulationRingDecay: ring.decay

    width: ring.width
    height: ring.height

    ModulationRing {
        id: ring

        anchors.centerIn: parent
        height: width
        modulationData: root.modulationDataMap ? root.modulationDataMap[root.modulationProperty] : null
    }
}
