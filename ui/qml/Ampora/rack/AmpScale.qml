import QtQuick 2.15

// The numbered knob scale of the amplifier family frames: 0 to 10 with the
// even numbers written, over 270 degrees. Frames set the colour and font and
// change what their look needs.
QtObject {
    property bool dots: false
    property real rangeAngle: 270
    property color scaleColor: "white"
    property color scaleGradientColor: scaleColor
    property string scaleMesh: ""
    property int units: 6
    property int divisions: 1
    property real unitsLength: 0
    property real divisionsLength: 4
    property real offset: 5
    property real lineWidth: 0.5
    property bool textVisible: true
    property real textOffset: 5
    property int fontSize: 7
    property string fontFamily: ""
    property var unitMarks: ["0", "", "2", "", "4", "", "6", "", "8", "", "10"]
    property var customUnitsAngles: []
}
