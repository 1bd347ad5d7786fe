import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A passive scroll indicator: a small thumb that shows while the content
// moves and fades out 450 milliseconds after it stops; hidden while all of
// the content is visible.
VCTSScrollIndicator {
    id: root

    padding: Glimmar.dimensions.padding.medium

    contentItem: Rectangle {
        id: thumb

        implicitWidth: Glimmar.dimensions.size50
        implicitHeight: Glimmar.dimensions.size50
        radius: Glimmar.dimensions.size25
        color: Glimmar.theme.surface06
        opacity: 0
        visible: root.size < 1.0
    }

    states: State {
        name: "active"
        when: root.active

        PropertyChanges { target: thumb; opacity: 0.5 }
    }

    transitions: Transition {
        from: "active"

        SequentialAnimation {
            PauseAnimation { duration: 450 }
            NumberAnimation { target: thumb; property: "opacity"; to: 0; duration: 160 }
        }
    }
}
