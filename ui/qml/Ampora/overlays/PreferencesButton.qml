import QtQuick 2.12
import QtQuick.Controls 2.12
import com.velorine.Glimmar 1.0
import Fonts 1.0

// The flat button of the preferences, the message box and the save
// dialogs: its text centred on a rounded surface that lightens while
// hovered and darkens while pressed.
Button {
    id: root

    implicitWidth: 190
    implicitHeight: 24
    focusPolicy: Qt.NoFocus

    contentItem: Text {
        text: root.text
        font.family: Fonts.vl_robotoMedium.name
        font.pixelSize: 12
        color: Glimmar.theme.surface02
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 190
        implicitHeight: 24
        radius: 3
        color: hover.containsMouse ? (root.pressed ? Glimmar.theme.surface04 : Glimmar.theme.surface07)
                                   : Glimmar.theme.surface06
    }

    // Tracks the hover only; presses and clicks go to the button.
    MouseArea {
        id: hover

        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
}
