import QtQuick 2.12

// The colours of a knob: pointer, caption, the outer disc (layer 1, a
// conical gradient between its two colours), the disc inside the rim
// (layer 2) and the top face (layer 3). `refractionColor` is six hexadecimal
// digits without "#": the knob's highlight layer puts its own alpha in front.
QtObject {
    property color indicatorColor
    property color labelColor
    property color layer1Color
    property color layer1GradientColor
    property color layer2Color
    property color layer2GradientColor
    property color layer3Color
    property color layer3GradientColor
    property string refractionColor
}
