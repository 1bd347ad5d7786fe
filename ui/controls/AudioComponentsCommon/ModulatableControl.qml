// A drag control with an optional modulation display: a depth slider under
// the control and a ring around it, both active only while modulation is
// enabled and a modulation data map is set (no panel of this system enables
// it).
import QtQuick 2.15
import ColorSchemes 1.0

DraggableControl {
    id: root

    property bool isModulationEnabled: false
    property var qModule: (parent && parent.qModule !== undefined) ? parent.qModule : null
    property var modulationDataMap
    readonly property bool isModulationDataMapValid: modulationDataMap !== undefined && modulationDataMap !== null
    property string modulationProperty: "undefinedProperty"
    property alias sliderBackgroundColor: modulationSlider.backgroundColor
    property alias sliderBorderColor: modulationSlider.borderColor
    property alias sliderFillColor: modulationSlider.fillColor
    property alias showModulationSliderValue: modulationSlider.showValue
    property string modRingColor: "white"
    readonly property var modColorScheme: ColorSchemes[modRingColor]
    property color modulationRingColor: (typeof modColorScheme === "object" && modColorScheme !== null
                                         && modColorScheme.indicatorColor !== undefined)
                                        ? modColorScheme.indicatorColor : "white"
    property real modulationRingSize: 0.8 * width
    property int modulationRingSegments: Math.floor(2.35 * modulationRingSize * 0.5)
    property real modulationRingRingWidth: 0.35
    property real modulationRingAttack: 0.0
    property real modulationRingDecay: 0.5
    property bool transitionsEnabled: (qModule && qModule.transitionsEnabled !== undefined)
                                      ? qModule.transitionsEnabled : false

    readonly property bool modulationActive: isModulationEnabled && isModulationDataMapValid

    ModulationSlider {
        id: modulationSlider

        width: root.width
        height: 7
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height + 22
        enabled: root.modulationActive
        qModule: root.modulationActive ? root.qModule : null
        modulationProperty: root.modulationProperty
    }

    Loader {
        anchors.centerIn: parent
        z: 1000
        active: root.modulationActive
        source: active ? "ModulationRingLoader.qml" : ""
        onLoaded: {
            item.modulationDataMap = Qt.binding(function() { return root.modulationDataMap })
            item.modulationProperty = Qt.binding(function() { return root.modulationProperty })
            item.modulationRingColor = Qt.binding(function() { return root.modulationRingColor })
            item.modulationRingSegments = Qt.binding(function() { return root.modulationRingSegments })
            item.modulationRingRingWidth = Qt.binding(function() { return root.modulationRingRingWidth })
            item.modulationRingSize = Qt.binding(function() { return root.modulationRingSize })
            item.modulationRingAttack = Qt.binding(function() { return root.modulationRingAttack })
            item.modulationRingDecay = Qt.binding(function() { return root.modulationRingDecay })
        }
    }
}
