// A level meter on the `HorizontalMeter` item of "Halvex.QComponents" 0.1,
// which this system does not provide: the document is packaged but never
// instantiated (the application's own meter documents are used instead).
import QtQuick 2.15
import Halvex.QComponents 0.1

Item {
    id: root

    property alias colorLow: meter.colorLow
    property alias colorMid: meter.colorMid
    property alias colorHigh: meter.colorHigh
    property alias peakWidth: meter.peakWidth
    property alias lowRange: meter.lowRange
    property alias highRange: meter.highRange
    property QtObject visualizationparamrms: QtObject {
        property string name: ""
        property real value: 0
    }
    property QtObject visualizationparampeak: QtObject {
        property string name: ""
        property real value: 0
    }

    HorizontalMeter {
        id: meter

        anchors.fill: parent
        rmsValue: root.visualizationparamrms.value
        peakValue: root.visualizationparampeak.value
    }
}
