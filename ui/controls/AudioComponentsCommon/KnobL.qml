// The large grey knob: 67 pixels wide.
import QtQuick 2.15

IndicatorKnobBase {
    width: 67
    indicatorLayerCenterDist: 18
}
