import QtQuick 2.15
import com.velorine.Glimmar 1.0

// The trigger keys of the modulator panels: a momentary trigger key and the
// "Auto" and "S.C." switches beside it.
Item {
    id: root

    property var qComponentUI: null
    property var componentColorScheme: null
    property string triggerParameterId: "tR"
    readonly property int buttonWidth: 44
    readonly property int buttonSpacing: 2
    readonly property real playButtonHeight: 36
    readonly property real triggerSCButtonHeight: (playButtonHeight - buttonSpacing) / 2
    readonly property var staticItem: parent && parent.staticItem ? parent.staticItem : null
    readonly property var buttonColors: componentColorScheme ? componentColorScheme.buttonColorScheme : null
    readonly property color buttonTextColor: componentColorScheme && componentColorScheme.backgroundColor !== undefined
                                             ? componentColorScheme.backgroundColor : "black"

    function parameter(id) {
        var parameters = qComponentUI && qComponentUI.parameters ? qComponentUI.parameters : null
        return parameters && parameters[id] ? parameters[id] : null
    }

    width: buttonWidth * 2 + buttonSpacing
    height: playButtonHeight

    TextButton {
        id: trigger

        objectName: "trigger"
        width: root.buttonWidth
        height: root.playButtonHeight
        radius: 0
        colorScheme: root.buttonColors
        textColor: root.buttonTextColor
        param: root.parameter(root.triggerParameterId)
        text: Glimmar.icons ? Glimmar.icons.transportPlay18 : ""
        textFontFamily: Glimmar.icons ? Glimmar.icons.fontFamily : ""
        textFontSize: 24
        modulationIndicatorAlignment: Qt.AlignLeft
        defaultMouseAreaHandlingEnabled: false
        onPressed: activeParam.value = true
        onReleased: activeParam.value = false
    }

    Column {
        anchors.left: trigger.right
        anchors.leftMargin: root.buttonSpacing
        anchors.top: trigger.top
        spacing: root.buttonSpacing

        TextButton {
            objectName: "auto"
            width: root.buttonWidth
            height: root.triggerSCButtonHeight
            radius: 0
            colorScheme: root.buttonColors
            textColor: root.buttonTextColor
            param: root.parameter("at")
            text: "Auto"
        }

        TextButton {
            objectName: "sideChain"
            width: root.buttonWidth
            height: root.triggerSCButtonHeight
            radius: 0
            colorScheme: root.buttonColors
            textColor: root.buttonTextColor
            param: root.parameter("S")
            text: "S.C."
            modulationIndicatorAlignment: Qt.AlignRight
        }
    }
}
