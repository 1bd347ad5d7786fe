import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC
import "ButtonStates.js" as ButtonStates

// A column (or row) of value texts, the chosen one in its colour. A click on
// an entry chooses it when there are more than two entries and switches
// the parameter otherwise; a press elsewhere on the button toggles.
ACC.PushButtonBase {
    id: root

    property var colorScheme: null
    property color pushButtonOnColor: colorScheme && colorScheme.active !== undefined ? colorScheme.active : "white"
    property color pushButtonOffColor: colorScheme && colorScheme.inactive !== undefined ? colorScheme.inactive : "grey"
    property int fontSize: 12
    property string fontFamily: ""
    property int fontWeight: Font.Medium
    property int horizontalAlignment: Qt.AlignLeft
    property var valueList: [
        { "displayValue": "OFF", "value": 0, "color": pushButtonOnColor },
        { "displayValue": "ON", "value": 1, "color": pushButtonOnColor }
    ]
    property int spacing: 0
    property bool containsMouse: entryRepeater.hoveredCount > 0
    property var horizontalLayout: false
    property alias modulationIndicatorAlignment: modulationIndicator.modulationIndicatorAlignment
    property alias modulationIndicatorMargin: modulationIndicator.modulationIndicatorMargin
    readonly property var staticItem: parent && parent.staticItem ? parent.staticItem : null
    readonly property var entries: Array.isArray(valueList) ? valueList : []
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    function choose(entry) {
        if (!entry)
            return
        activeParam.touched = true
        activeParam.value = entries.length > 2 ? entry.value : ButtonStates.inverted(activeParam.value)
        activeParam.touched = false
    }

    function entryColor(entry) {
        // Loose equality: a switch's true is the entry value 1.
        if (entry && activeParam.value == entry.value)
            return entry.color !== undefined ? entry.color : pushButtonOnColor
        if (containsMouse)
            return colorScheme && colorScheme.inactiveHovered !== undefined ? colorScheme.inactiveHovered
                                                                            : pushButtonOffColor
        return pushButtonOffColor
    }

    width: 70
    height: 28
    blockWheel: false

    Grid {
        id: layout

        objectName: "entries"
        anchors.fill: parent
        columns: root.horizontalLayout === true ? Math.max(1, root.entries.length) : 1
        spacing: root.spacing

        Repeater {
            id: entryRepeater

            property int hoveredCount: 0

            model: root.entries

            Text {
                objectName: "entry" + index
                width: root.horizontalLayout === true ? root.width / 2 : root.width
                height: root.fontSize
                text: modelData && modelData.displayValue !== undefined ? modelData.displayValue : ""
                color: root.entryColor(modelData)
                horizontalAlignment: root.horizontalAlignment
                font.family: root.fontFamily
                font.weight: root.fontWeight
                font.pixelSize: Math.max(1, root.fontSize)

                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: root.visible
                    onContainsMouseChanged: entryRepeater.hoveredCount += containsMouse ? 1 : -1
                    onClicked: root.choose(modelData)
                    onWheel: wheel.accepted = false
                }
            }
        }
    }

    PushButtonModulationIndicator {
        id: modulationIndicator

        anchors.fill: parent
        param: root.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: root.param
    }
}
