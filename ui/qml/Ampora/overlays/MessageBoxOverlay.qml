import QtQuick 2.12
import com.velorine.Glimmar 1.0
import "../controls"

// The editor's message box: an optional title, the message and one button
// per entry of the model. A button runs its action once and closes the box.
DialogPanel {
    id: root

    signal closed()

    property var model: typeof editor !== "undefined" && editor ? editor.messageBoxViewModel : null
    readonly property var buttons: model && model.buttons ? model.buttons : []

    anchors.centerIn: parent

    // Counts the model's new contents, so that a box an action opens is not
    // closed with the one whose button ran it.
    property int contentGeneration: 0

    // Runs the action of the button at `index` once, then closes the box,
    // unless the action put a new message into the model.
    function trigger(index) {
        if (!visible || index < 0 || index >= buttons.length)
            return
        const generation = contentGeneration
        const button = buttons[index]
        if (button && button.triggerAction)
            button.triggerAction()
        if (generation === contentGeneration)
            closed()
    }

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onUpdated() { root.contentGeneration++ }
    }

    contentItem: Column {
        spacing: Glimmar.dimensions.margin.large

        GlimmarLabel {
            objectName: "messageBoxTitle"

            width: Math.min(implicitWidth, 300)
            horizontalAlignment: Text.AlignLeft
            style: Glimmar.TextStyle.HeadingB
            emphasis: Glimmar.Emphasis.Medium
            elide: Text.ElideRight
            text: root.model ? root.model.title : ""
            visible: text !== ""
        }

        GlimmarParagraph {
            objectName: "messageBoxText"

            width: Math.min(implicitWidth, 300)
            emphasis: Glimmar.Emphasis.Medium
            horizontalAlignment: Text.AlignLeft
            text: root.model ? root.model.text : ""
        }

        Row {
            objectName: "messageBoxButtons"

            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Glimmar.dimensions.spacing.medium

            Repeater {
                model: root.buttons.length
                delegate: PreferencesButton {
                    objectName: "messageBoxButton" + index

                    width: 70
                    text: root.buttons[index] ? root.buttons[index].text : ""
                    onClicked: root.trigger(index)
                }
            }
        }
    }
}
