// The medium grey knob: 49 pixels wide.
import QtQuick 2.15

IndicatorKnobBase {
    width: 49
    indicatorLayerCenterDist: 10
}
