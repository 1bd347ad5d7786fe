import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A checkable colour swatch: a dot of `color`, ringed in that colour while
// checked or held down, and circled in white while it has keyboard focus.
VCTSKeyModifierButton {
    id: root

    property color color: Glimmar.theme.labelFuchsia

    implicitWidth: Glimmar.dimensions.size300
    implicitHeight: Glimmar.dimensions.size300
    width: implicitWidth
    height: implicitHeight
    topInset: Glimmar.dimensions.padding.medium
    bottomInset: Glimmar.dimensions.padding.medium
    leftInset: Glimmar.dimensions.padding.medium
    rightInset: Glimmar.dimensions.padding.medium
    checkable: true
    hoverEnabled: false
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked

    background: Item {
        Rectangle {
            objectName: "Ring"
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: Glimmar.dimensions.strokeWidth
            border.color: root.color
            visible: root.down || root.checked
        }

        GlimmarColorIndicator {
            anchors.centerIn: parent
            color: root.color
        }
    }

    contentItem: Rectangle {
        objectName: "FocusCircle"
        radius: width / 2
        color: "transparent"
        border.width: Glimmar.dimensions.strokeWidth
        border.color: Glimmar.strokeColor(Glimmar.Emphasis.High)
        visible: root.visualFocus
    }
}
