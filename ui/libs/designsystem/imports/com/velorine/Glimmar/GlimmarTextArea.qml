import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's multi-line text input: the text fields' font, box
// and placeholder, with small scroll bars along the right and bottom edges.
VCTSTextArea {
    id: root

    property string placeholderText
    property GlimmarTextFieldStyle style: GlimmarTextFieldStyleFilled {}

    implicitWidth: Math.max(textWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(textHeight, placeholder.implicitHeight) + topPadding + bottomPadding
    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large
    topPadding: Glimmar.dimensions.padding.medium
    bottomPadding: Glimmar.dimensions.padding.medium

    font.family: Glimmar.fonts.family
    font.pixelSize: Glimmar.fonts.sizes.bodyB
    font.weight: Glimmar.fonts.weights.bodyB
    color: Glimmar.emphasizeColor(Glimmar.theme.content.brandNeutral,
                                  enabled ? Glimmar.Emphasis.High : Glimmar.Emphasis.Sub)
    selectedTextColor: Glimmar.theme.content.brandInverse
    selectionColor: Glimmar.theme.textField.selectionColor

    verticalScrollBar: GlimmarScrollBar {
        small: true
    }
    horizontalScrollBar: GlimmarScrollBar {
        small: true
    }

    background: Rectangle {
        color: d.style.backgroundColor
        radius: Glimmar.dimensions.radius.small
        border.width: Glimmar.dimensions.strokeWidth
        border.color: root.visualFocus ? Glimmar.strokeColor(Glimmar.Emphasis.High) : d.style.borderColor
    }

    GlimmarPlaceholderText {
        id: placeholder

        objectName: "PlaceholderText"
        x: root.leftPadding
        y: root.topPadding
        emphasis: Glimmar.Emphasis.Low
        text: root.placeholderText
        visible: root.shouldDisplayPlaceholder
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
            }
        ]
    }
}
