import QtQuick 2.12
import QtQuick.Controls.Styles 1.4
import com.velorine.Glimmar 1.0

// The scroll bar of the rack's scroll view: a 4-pixel handle in an 8-pixel
// track, always shown, no arrow keys; a click on the track jumps there.
ScrollViewStyle {
    readonly property int scrollBarWidth: 8

    handle: Rectangle {
        implicitWidth: scrollBarWidth - 4
        color: Glimmar.theme.surface04
        radius: 2
    }
    scrollBarBackground: Rectangle {
        implicitWidth: scrollBarWidth
        color: "transparent"
    }
    decrementControl: Rectangle {
        implicitWidth: 0
        implicitHeight: 0
    }
    incrementControl: Rectangle {
        implicitWidth: 0
        implicitHeight: 0
    }
    scrollToClickedPosition: true
    transientScrollBars: false
}
