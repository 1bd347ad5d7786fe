import QtQuick 2.15

// A parameter object with the members the controls use; `value` follows
// `normalizedValue` over minimumValue..maximumValue unless `plainValue`.
QtObject {
    property string name: "Gain"
    property real normalizedValue: 0
    property var value: 0
    property string valueStr: ""
    property bool touched: false
    property int automationID: 3
    property bool modulatable: true
    property bool controllable: true
    property bool modulated: false
    property real normalizedModulatedValue: 0
    property int minimumValue: 0
    property int maximumValue: 5
    property var component: null
    property real defaultNormalizedValue: 0.5
    property real presetNormalizedValue: 0.25
    property int defaultCalls: 0
    property int presetCalls: 0

    function getQComponentUI() {
        return component
    }

    function setToDefaultValue() {
        defaultCalls += 1
        normalizedValue = defaultNormalizedValue
    }

    function setToPresetValue() {
        presetCalls += 1
        normalizedValue = presetNormalizedValue
    }
}
