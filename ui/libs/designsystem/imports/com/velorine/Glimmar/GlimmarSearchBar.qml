import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A text field for search terms: a search glyph at the left and a clear
// button at the right while there is text (or text being composed). The
// clear button empties the field, keeps the focus in it and emits
// `textEdited` and then `cleared`.
GlimmarTextField {
    id: root

    // The user emptied the field with the clear button.
    signal cleared()

    implicitHeight: Glimmar.dimensions.size400
    style: GlimmarTextFieldStyleFilled {
        backgroundColor: Glimmar.theme.surface00
    }
    leftPadding: 2 * Glimmar.dimensions.padding.medium + searchGlyph.width
    rightPadding: 2 * Glimmar.dimensions.padding.medium + clearButton.width

    GlimmarIcon {
        id: searchGlyph

        objectName: "SearchGlyph"
        x: Glimmar.dimensions.padding.medium
        anchors.verticalCenter: parent.verticalCenter
        icon: Glimmar.icons.search18
        emphasis: !root.enabled ? Glimmar.Emphasis.Sub : root.activeFocus ? Glimmar.Emphasis.High
                                                                          : Glimmar.Emphasis.Low
    }

    GlimmarButton {
        id: clearButton

        objectName: "ClearButton"
        anchors.right: parent.right
        anchors.rightMargin: Glimmar.dimensions.padding.medium
        anchors.verticalCenter: parent.verticalCenter
        icon.name: Glimmar.icons.close12
        leftPadding: 0
        rightPadding: 0
        focusPolicy: Qt.TabFocus
        visible: root.length > 0 || root.preeditText !== ""
        onClicked: {
            root.clear()
            root.forceActiveFocus()
            root.textEdited()
            root.cleared()
        }
    }
}
