import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's scroll bar: a thin rounded thumb that shows while
// the content is scrolled, hovered or dragged (or always with the policy
// always-on) and fades out 450 milliseconds after that ends. The thumb is
// never shorter than twice its thickness.
VCTSScrollBar {
    id: root

    property bool small: false

    hoverEnabled: true
    padding: Glimmar.dimensions.padding.medium
    minimumSize: orientation === Qt.Horizontal ? (width > 0 ? 2 * height / width : 0)
                                               : (height > 0 ? 2 * width / height : 0)

    contentItem: Rectangle {
        id: thumb

        implicitWidth: root.small ? Glimmar.dimensions.size50 : Glimmar.dimensions.size100
        implicitHeight: root.small ? Glimmar.dimensions.size50 : Glimmar.dimensions.size100
        radius: root.small ? Glimmar.dimensions.size25 : Glimmar.dimensions.size50
        color: Glimmar.theme.scrollBar.color
        opacity: 0
    }

    states: State {
        name: "active"
        when: root.policy === T.ScrollBar.AlwaysOn || (root.active && root.size < 1.0)

        PropertyChanges { target: thumb; opacity: Glimmar.theme.scrollBar.activeOpacity }
    }

    transitions: Transition {
        from: "active"

        SequentialAnimation {
            PauseAnimation { duration: 450 }
            NumberAnimation { target: thumb; property: "opacity"; to: 0; duration: 160 }
        }
    }
}
