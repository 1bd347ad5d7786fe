// The small grey knob: 31 pixels wide.
import QtQuick 2.15

IndicatorKnobBase {
    width: 31
    indicatorLayerCenterDist: 4
}
