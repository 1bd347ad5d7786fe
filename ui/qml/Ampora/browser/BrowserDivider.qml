import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// A thin separator between two rows of a browser page.
Item {
    implicitHeight: Glimmar.dimensions.size50
    Layout.fillWidth: true

    Rectangle {
        objectName: "DividerLine"
        width: parent.width
        height: 1
        color: Glimmar.lineworkColor(Glimmar.Emphasis.Low)
    }
}
