// A toggle button drawn with meshes: an "on" mesh and an "off" mesh that
// fade with the state, a hover ring and a hover mesh (panels drive their
// opacities), the parameter's name and its value text.
import QtQuick 2.15
import VLQuick.Shapes 0.1

PushButtonBase {
    id: root

    property bool defaultButtonTextVisible: true
    property int labelDistance: 0
    property int labelPixelSize: 10
    property string labelParameterName: activeParam.name !== undefined ? activeParam.name : ""
    property bool uppercaseParameterName: true
    property bool lineBreakSpacedParameterName: false
    property bool labelVisible: defaultButtonTextVisible
    property alias labelFontFamily: nameText.font.family
    property color textColor: "white"
    property color labelColor: textColor
    property string pushButtonOnMesh: "qrc:///AudioComponentsCommon/resources/knob_meshes/cap.obj"
    property string pushButtonOffMesh: pushButtonOnMesh
    property string pushButtonOnColor: "white"
    property string pushButtonOffColor: pushButtonOnColor
    property real pushButtonOnMinOpacity: 0.0
    property real pushButtonOnMaxOpacity: 1.0
    property real pushButtonOffMinOpacity: 0.0
    property real pushButtonOffMaxOpacity: 0.3
    property bool transitionsEnabled: false
    property int transitionDuration: 50
    property real hoverCircleOpacity: 0
    property color hoverCircleColor: "#ddffffff"
    property real hoverMeshOpacity: 0
    property string pushButtonHoverMesh: "qrc:///AudioComponentsCommon/resources/knob_meshes/cap.obj"

    function nameOf() {
        var name = labelParameterName !== "" ? labelParameterName
                                             : (activeParam.name !== undefined ? activeParam.name : "")
        if (lineBreakSpacedParameterName)
            name = name.replace(" ", "\n")
        return uppercaseParameterName ? name.toUpperCase() : name
    }

    state: checked ? "on" : "off"
    states: [
        State {
            name: "off"
            PropertyChanges { target: onMesh; opacity: root.pushButtonOnMinOpacity }
            PropertyChanges { target: offMesh; opacity: root.pushButtonOffMaxOpacity }
        },
        State {
            name: "on"
            PropertyChanges { target: onMesh; opacity: root.pushButtonOnMaxOpacity }
            PropertyChanges { target: offMesh; opacity: root.pushButtonOffMinOpacity }
        }
    ]
    transitions: Transition {
        enabled: root.transitionsEnabled
        NumberAnimation { property: "opacity"; duration: root.transitionDuration; easing.type: Easing.InOutCubic }
    }

    FontLoader {
        id: robotoMedium

        source: "qrc:///AudioComponentsCommon/resources/fonts/Roboto-Medium_4.ttf"
    }

    Text {
        id: nameText

        objectName: "nameText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.labelDistance !== 0 ? root.height + root.labelDistance : root.height / 2 + contentWidth / 2 + 3
        horizontalAlignment: Text.AlignHCenter
        visible: root.labelVisible
        text: root.nameOf()
        color: root.labelColor
        font.family: robotoMedium.name
        font.pixelSize: root.labelPixelSize
    }

    Text {
        objectName: "valueText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height / 2 + contentWidth / 2 + 3
        visible: root.defaultButtonTextVisible
        text: root.activeParam.valueStr !== undefined ? String(root.activeParam.valueStr).toUpperCase() : ""
        color: root.textColor
        font.family: root.labelFontFamily
        font.pixelSize: 10
    }

    FlatMesh {
        id: onMesh

        objectName: "onMesh"
        anchors.fill: parent
        source: root.pushButtonOnMesh
        color: root.pushButtonOnColor
    }

    FlatMesh {
        id: offMesh

        objectName: "offMesh"
        anchors.fill: parent
        source: root.pushButtonOffMesh
        color: root.pushButtonOffColor
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1.2
        border.color: root.hoverCircleColor
        opacity: root.hoverCircleOpacity

        Behavior on opacity {
            enabled: root.transitionsEnabled
            NumberAnimation { duration: root.transitionDuration; easing.type: Easing.InOutCubic }
        }
    }

    FlatMesh {
        anchors.fill: parent
        source: root.pushButtonHoverMesh
        color: root.hoverCircleColor
        opacity: root.hoverMeshOpacity

        Behavior on opacity {
            enabled: root.transitionsEnabled
            NumberAnimation { duration: root.transitionDuration; easing.type: Easing.InOutCubic }
        }
    }
}
