import QtQuick 2.15

// The frame of the wrapped studio compressors: a double-height face with
// the partner's logo and a separator (both hidden in the small view).
RackComponent {
    id: root

    readonly property bool smallView: state === "small"
    readonly property int commonSeparatorX: 194
    readonly property int commonSeparatorHeightGap: 10
    readonly property int commonSeparatorWidth: 1
    readonly property int switchWidth: 50
    readonly property int switchHeight: 26
    readonly property int secondKnobCenterXZK: 198
    readonly property int scaleFontSize: 8
    readonly property int scaleTextOffset: 20
    readonly property real scaleLineWidth: 0.5
    readonly property int vuMeterCenterX: -45
    readonly property int vuMeterCenterY: 128
    readonly property int centerKnobsCenterX: 293
    readonly property int thirdKnobCenterX: 420
    readonly property int knobL: 65
    readonly property real knobLLabelOffset: 54.5
    readonly property real knobMLabelOffset: 54.5
    readonly property int secondRowCenterY: 116
    readonly property QtObject vuMode: QtObject {
        readonly property int width: 40
        readonly property int height: 38
        readonly property int centerX: 24
        readonly property int centerY: 132
    }

    midHeight: 170
    midCenterY: 42
    logoHeight: 40
    useBigRow: false
    firstKnobCenterX: 102
    secondKnobCenterX: 198
    customLogoPosition: true
    logoX: 10
    logoY: 12
    logoFixedHeight: smallView ? 18 : 21
    logoAreaWidth: 0

    backgroundItem: Rectangle {
        objectName: "zkBackground"
        width: root.backgroundWidth
        height: root.height
        color: root.color

        Rectangle {
            objectName: "separator"
            visible: !root.smallView
            x: root.commonSeparatorX
            anchors.verticalCenter: parent.verticalCenter
            width: root.commonSeparatorWidth
            height: parent.height - root.commonSeparatorHeightGap
            color: root.componentColorScheme && root.componentColorScheme.separatorColor !== undefined
                   ? root.componentColorScheme.separatorColor : root.textColor
        }
    }
}
