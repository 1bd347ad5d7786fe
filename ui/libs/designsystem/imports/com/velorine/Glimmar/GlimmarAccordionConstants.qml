pragma Singleton

import QtQuick 2.12

// Timing of the accordions' opening and closing.
QtObject {
    readonly property real openCloseDuration: 96
    readonly property int easingType: Easing.OutSine
}
