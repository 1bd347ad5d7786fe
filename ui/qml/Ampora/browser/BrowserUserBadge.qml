import QtQuick 2.12
import com.velorine.Glimmar 1.0

// The small "User" mark of a preset the user saved.
Rectangle {
    color: Glimmar.theme.surface05
    implicitWidth: 34
    implicitHeight: 12
    radius: 10

    GlimmarLabel {
        objectName: "UserBadgeText"
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        capitalization: Font.AllUppercase
        inverted: true
        style: Glimmar.TextStyle.Caption
        text: qsTr("User")
    }
}
