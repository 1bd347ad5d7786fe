import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's one-line text field: a placeholder, a box coloured
// by `style`, and while the text is not acceptable to the validator or the
// input mask a red border and the tool tip `errorHint` below the field. A
// disabled or read-only field keeps its own look instead of the red border
// (the tool tip still shows).
GlimmarTextFieldBase {
    id: root

    property string errorHint: qsTr("Invalid Input")
    property GlimmarTextFieldStyle style: GlimmarTextFieldStyleFilled {}

    implicitWidth: Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding

    background: Rectangle {
        id: box

        color: d.style.backgroundColor
        radius: Glimmar.dimensions.radius.small
        border.width: Glimmar.dimensions.strokeWidth
        border.color: root.visualFocus ? Glimmar.strokeColor(Glimmar.Emphasis.High) : d.style.borderColor
    }

    GlimmarPlaceholderText {
        id: placeholder

        objectName: "PlaceholderText"
        x: root.leftPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height
        emphasis: Glimmar.Emphasis.Low
        style: root.textStyle
        verticalAlignment: root.verticalAlignment
        renderType: root.renderType
        text: root.placeholderText
        visible: root.shouldDisplayPlaceholder
    }

    GlimmarToolTipPopup {
        objectName: "ErrorToolTip"
        // Shown for as long as the input is refused, whatever is clicked.
        closePolicy: T.Popup.NoAutoClose
        text: root.errorHint
        // A popup opens only in a window.
        display: !root.acceptableInput && root.Window.window !== null
    }

    QtObject {
        id: d

        // A style set to null counts as the default style.
        readonly property GlimmarTextFieldStyle style: root.style ? root.style : fallbackStyle
        readonly property GlimmarTextFieldStyle fallbackStyle: GlimmarTextFieldStyleFilled {}
    }

    StateGroup {
        states: [
            State {
                name: "disabled"
                when: !root.enabled

                PropertyChanges { target: placeholder; emphasis: Glimmar.Emphasis.Sub }
            },
            State {
                name: "readOnly"
                when: root.readOnly

                PropertyChanges {
                    target: root
                    color: Glimmar.emphasizeColor(Glimmar.theme.content.brandNeutral, Glimmar.Emphasis.Low)
                }
            },
            State {
                name: "error"
                when: !root.acceptableInput

                PropertyChanges { target: box; border.color: Glimmar.theme.semanticRed100 }
            }
        ]
    }
}
