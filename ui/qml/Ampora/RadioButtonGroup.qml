import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC
import "ButtonStates.js" as ButtonStates

// A column (or row) of labelled radio dots, one per entry of `valueList`,
// in a groove. A click on an entry chooses it (two entries: switches); the
// group also drags and wheels like a knob over as many steps as it has
// entries, later entries downward.
ACC.ModulatableControlWithLabel {
    id: root

    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    property bool useMesh: false
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    property real centerX: 0
    property real centerY: 0
    property var qModule: QtObject {
        property bool transitionsEnabled: false
    }
    property int orientation: Qt.Vertical
    property bool dynamicIndicatorColor: false
    property color hoveredColor: "#a0a0a0"
    property color pushButtonOnColor: "#c9c9c9"
    property color pushButtonOffColor: "grey"
    property bool visibleWhenUnchecked: entries.length === 1
    property bool noInnerShadow: false
    property bool compareValueStrings: false
    property int fontSize: 11
    property string fontFamily: ""
    property var valueList: [
        { "displayValue": "OFF", "value": false, "color": textColorScheme.active,
          "meshSource": "qrc:///Ampora/rack/components/resources/BTN_Color.obj" },
        { "displayValue": "ON", "value": true, "color": textColorScheme.active,
          "meshSource": "qrc:///Ampora/rack/components/resources/BTN_Invert.obj" }
    ]
    property real indicatorDiameter: 7
    property real indicatorInnerDiameter: 5
    property QtObject defaultIndicatorStyle: QtObject {
        property color layer1Color: "#dfdfdf"
        property color layer1GradientColor: "#cccccc"
        property color layer2Color: "#333333"
        property color layer2GradientColor: "#0a0a0a"
    }
    property QtObject colorScheme: QtObject {
        property color layer1Color: "#919191"
        property color layer1GradientColor: "#515151"
        property color layer2Color: "#292929"
        property color layer2GradientColor: "#292929"
        property QtObject indicatorStyle: root.defaultIndicatorStyle
    }
    property var textColorScheme: QtObject {
        property color active: "white"
        property color activeHovered: "white"
        property color inactive: "#808080"
        property color inactiveHovered: "#a0a0a0"
    }
    property var indicatorStyle: colorScheme && colorScheme.indicatorStyle ? colorScheme.indicatorStyle
                                                                             : defaultIndicatorStyle
    readonly property alias staticItem: staticLayer
    readonly property var entries: Array.isArray(valueList) ? valueList : []
    readonly property bool vertical: orientation !== Qt.Horizontal
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    function schemeColor(name, fallback) {
        var s = colorScheme
        return s && s[name] !== undefined ? s[name] : fallback
    }

    function isChecked(entry) {
        if (!entry)
            return false
        if (compareValueStrings)
            return activeParam.valueStr !== undefined && entry.valueString !== undefined
                   && String(activeParam.valueStr) === String(entry.valueString)
        return entry.value === activeParam.value
    }

    function textColorOf(entry, hovered) {
        var checked = isChecked(entry)
        if (checked && entry.color !== undefined)
            return entry.color
        return ButtonStates.stateColor(textColorScheme, hovered && !checked, checked, "white")
    }

    function choose(entry) {
        if (!entry)
            return
        activeParam.touched = true
        if (compareValueStrings) {
            var v = Number(entry.value)
            if (isFinite(v))
                activeParam.normalizedValue = Math.min(1, Math.max(0, v))
        } else if (entries.length > 2) {
            activeParam.value = entry.value
        } else {
            activeParam.value = ButtonStates.inverted(activeParam.value)
        }
        activeParam.touched = false
    }

    wheelEnabled: typeof editor !== "undefined" && editor ? editor.wheelForControlsEnabled : true
    steps: Math.max(1, entries.length) * 10
    stepsPerWheelUnit: 10
    inverted: true
    labelVisible: false
    labelColor: color
    showValue: false
    onCenterXChanged: x = centerX - width / 2
    onCenterYChanged: y = centerY - height / 2

    ACC.StaticItem {
        id: staticLayer

        objectParent: root

        Item {
            anchors.fill: parent
            visible: root.entries.length > 1

            Rectangle {
                objectName: "grooveShadow"
                visible: !root.noInnerShadow
                x: root.vertical ? -0.25 : 2
                y: root.vertical ? 2 : -0.25
                width: root.vertical ? root.indicatorDiameter + 2.5 : root.width - 1
                height: root.vertical ? root.height - 1 : root.indicatorDiameter + 2.5
                radius: 5
                gradient: Gradient {
                    orientation: root.vertical ? Gradient.Vertical : Gradient.Horizontal
                    GradientStop { position: 0; color: root.schemeColor("layer1Color", "#919191") }
                    GradientStop { position: 1; color: root.schemeColor("layer1GradientColor", "#515151") }
                }
            }

            Rectangle {
                objectName: "groove"
                x: root.vertical ? 0 : 3
                y: root.vertical ? 3 : 0
                width: root.vertical ? root.indicatorDiameter + 2 : root.width - 3
                height: root.vertical ? root.height - 3 : root.indicatorDiameter + 2
                radius: 5
                color: root.schemeColor("layer2Color", "#292929")
                border.color: root.schemeColor("layer2GradientColor", "#292929")
            }
        }
    }

    Grid {
        id: grid

        objectName: "entries"
        z: 1
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: root.vertical ? 3 : 0
        width: root.width + 2
        height: root.height
        columns: root.vertical ? 1 : Math.max(1, root.entries.length)
        spacing: 0

        Repeater {
            model: root.entries

            Item {
                id: cell

                readonly property var entry: modelData

                objectName: "entry" + index
                width: root.vertical ? root.width : root.fontSize
                height: root.fontSize

                ComponentRadioButton {
                    objectName: "radioButton"
                    anchors.left: parent.left
                    anchors.leftMargin: 1
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    checked: root.isChecked(cell.entry)
                    text: root.useMesh || !cell.entry || cell.entry.displayValue === undefined
                          ? "" : String(cell.entry.displayValue)
                    useMesh: root.useMesh
                    meshSource: cell.entry && cell.entry.meshSource !== undefined ? cell.entry.meshSource
                                                                                  : "qrc:///Ampora/rack/components/resources/BTN_Color.obj"
                    textColor: root.textColorOf(cell.entry, hoverArea.containsMouse)
                    knobColorScheme: root.dynamicIndicatorColor && cell.entry && cell.entry.indicatorStyle
                                     ? cell.entry.indicatorStyle : root.indicatorStyle
                    shadowsEnabled: true
                    font.family: root.fontFamily
                    font.pixelSize: Math.max(1, root.fontSize)
                    indicatorDiameter: root.indicatorDiameter
                    indicatorInnerDiameter: root.indicatorInnerDiameter
                    visibleWhenUnchecked: root.visibleWhenUnchecked
                }

                MouseArea {
                    id: hoverArea

                    objectName: "entryArea"
                    anchors.fill: parent
                    anchors.leftMargin: root.indicatorDiameter + 2
                    hoverEnabled: root.visible
                    onClicked: root.choose(cell.entry)
                    onWheel: wheel.accepted = false
                }
            }
        }
    }

    SliderModulationIndicator {
        id: modulationIndicator

        z: grid.z + 1
        horizontalSlider: !root.vertical
        rectangleIndicatorSize: root.indicatorDiameter
        inverted: root.inverted
        anchors.leftMargin: root.vertical ? -root.width + rectangleIndicatorSize + 2 * outlineSize : 0
        param: root.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: root.param
    }
}
