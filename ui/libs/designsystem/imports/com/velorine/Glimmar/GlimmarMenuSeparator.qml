import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A thin line between groups of menu entries.
VCTSMenuSeparator {
    id: root

    implicitHeight: Glimmar.dimensions.size100
    leftPadding: Glimmar.dimensions.padding.medium
    rightPadding: Glimmar.dimensions.padding.medium
    topPadding: 0
    bottomPadding: 0

    contentItem: Item {
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: Glimmar.dimensions.strokeWidth
            color: Glimmar.lineworkColor(Glimmar.Emphasis.Low)
        }
    }
}
