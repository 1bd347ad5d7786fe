// One shaded disc of a knob body; its users override the colours and the
// gradient.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Circle {
    color: "#FFFF0000"
    gradient: "linear"
    gradientColor: "#FFFFFFFF"
    gradientScale: 0.75
    gradientDither: 0
    gradientAngle: -90
}
