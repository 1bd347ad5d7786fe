import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC
import Fonts 1.0
import ".."
import "../ButtonStates.js" as ButtonStates

// A flat segment of a segmented bar: rounded on the left, on the right or
// on all corners, drawn in the state colour into the static layer.
ACC.PushButtonBase {
    id: root

    enum BorderType {
        None,
        CurvedLeft,
        CurvedRight
    }

    property int borderType: CurvedEdgeButton.BorderType.CurvedLeft
    property alias labelText: label
    property alias labelFont: label.font
    property int radius: 3
    property int textLeftMargin: 0
    property var colorScheme: null
    property color buttonColor: ButtonStates.stateColor(colorScheme, isMouseOver, checked, "grey")
    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer
    readonly property bool curved: borderType === CurvedEdgeButton.BorderType.CurvedLeft
                                   || borderType === CurvedEdgeButton.BorderType.CurvedRight
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    width: 24
    height: 18
    blockWheel: false

    ACC.StaticItem {
        id: staticLayer

        objectParent: root

        Rectangle {
            objectName: "leftBlock"
            visible: root.curved
            width: 2 * root.radius
            height: parent.height
            radius: root.borderType === CurvedEdgeButton.BorderType.CurvedLeft ? root.radius : 0
            color: root.buttonColor
        }

        Rectangle {
            objectName: "rightBlock"
            visible: root.curved
            x: parent.width - width
            width: 2 * root.radius
            height: parent.height
            radius: root.borderType === CurvedEdgeButton.BorderType.CurvedRight ? root.radius : 0
            color: root.buttonColor
        }

        Rectangle {
            objectName: "middle"
            visible: root.curved
            x: root.borderType === CurvedEdgeButton.BorderType.CurvedLeft ? root.radius : 0
            width: parent.width - root.radius
            height: parent.height
            color: root.buttonColor
        }

        Rectangle {
            objectName: "whole"
            visible: !root.curved
            anchors.fill: parent
            radius: root.radius
            color: root.buttonColor
        }

        Text {
            id: label

            objectName: "label"
            anchors.fill: parent
            anchors.leftMargin: root.textLeftMargin
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "\u25a0"
            color: root.buttonColor
            font.family: Fonts.vl_robotoMedium.name
            font.pixelSize: 16
        }
    }

    PushButtonModulationIndicator {
        id: modulationIndicator

        anchors.fill: parent
        modulationIndicatorAlignment: Qt.AlignBottom
        param: root.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: root.param
    }
}
