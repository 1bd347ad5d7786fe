import QtQuick 2.15
import com.velorine.Glimmar 1.0

// A one-line metadata field: the full text while focused, the text elided
// at the right otherwise (with the full text as a tool tip after a short
// hover). Escape puts back the text it had when it gained focus; finishing
// an edit of a writable field reports the new text.
FocusScope {
    id: root

    property string text: ""
    property alias placeholderText: field.placeholderText
    property alias readOnly: field.readOnly
    readonly property alias field: field

    signal editingFinished(string newText)

    implicitWidth: field.implicitWidth
    implicitHeight: field.implicitHeight

    GlimmarTextField {
        id: field

        objectName: "BrowserTextFieldInput"
        anchors.fill: parent
        focus: true
        hoverEnabled: true
        maximumLength: 100
        style: GlimmarTextFieldStyleFilled { backgroundColor: Glimmar.theme.surface01 }
        text: d.elided
        onActiveFocusChanged: {
            if (activeFocus) {
                d.cached = root.text
                text = root.text
                if (readOnly)
                    cursorPosition = 0
            } else {
                // Focus leaves before the field reports the finished edit.
                d.finish()
                text = d.elided
            }
        }
        onEditingFinished: d.finish()
        Keys.onEscapePressed: {
            clear()
            insert(0, d.cached)
        }

        GlimmarToolTipPopup {
            objectName: "BrowserTextFieldToolTip"
            text: root.text
            display: d.showToolTip
            timeout: 0
        }
    }

    TextMetrics {
        id: metrics

        font: field.font
        text: root.text
        elide: Text.ElideRight
        elideWidth: Math.max(0, field.width - field.leftPadding - field.rightPadding)
    }

    Timer {
        id: hoverTimer

        interval: 500
        running: field.hovered && !field.activeFocus && d.elided !== root.text
        onTriggered: d.showToolTip = true
    }

    Connections {
        target: field
        function onHoveredChanged() {
            if (!field.hovered)
                d.showToolTip = false
        }
    }

    QtObject {
        id: d

        property string cached: root.text
        readonly property string elided: metrics.elidedText
        property bool showToolTip: false

        onElidedChanged: {
            if (!field.activeFocus)
                field.text = elided
        }

        function finish() {
            if (field.readOnly || field.text === cached)
                return
            cached = field.text
            root.editingFinished(field.text)
        }
    }
}
