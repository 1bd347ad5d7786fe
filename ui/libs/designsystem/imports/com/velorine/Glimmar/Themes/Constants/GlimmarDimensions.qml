pragma Singleton

import QtQml 2.12

// Sizes of the design system in pixels: one scale and the named radii,
// spacings, margins and paddings taken from it.
QtObject {
    id: root

    readonly property real size12: 1
    readonly property real size25: 2
    readonly property real size50: 4
    readonly property real size100: 8
    readonly property real size200: 16
    readonly property real size300: 24
    readonly property real size400: 32
    readonly property real size500: 40
    readonly property real size600: 48
    readonly property real size1000: 80

    readonly property alias strokeWidth: root.size12

    readonly property QtObject radius: QtObject {
        readonly property alias small: root.size25
        readonly property alias medium: root.size50
        readonly property alias large: root.size100
    }

    readonly property QtObject spacing: QtObject {
        readonly property alias extraSmall: root.size25
        readonly property alias small: root.size50
        readonly property alias medium: root.size100
        readonly property alias large: root.size200
        readonly property alias extraLarge: root.size400
    }

    readonly property QtObject margin: QtObject {
        readonly property alias small: root.size50
        readonly property alias medium: root.size100
        readonly property alias large: root.size200
        readonly property alias extraLarge: root.size300
        readonly property alias extraExtraLarge: root.size400
    }

    readonly property QtObject padding: QtObject {
        readonly property alias small: root.size25
        readonly property alias medium: root.size50
        readonly property alias large: root.size100
        readonly property alias extraLarge: root.size200
        readonly property alias extraExtraLarge: root.size300
    }
}
