import QtQuick 2.15
import "qrc:/Ampora"

// The mains-frequency switch of the amplifiers' expert rows: "50HZ" for a
// false and "60HZ" for a true parameter, labelled "Power" underneath.
RadioButtonGroup {
    id: root

    property var rackComponent: null
    property var componentColorScheme: rackComponent ? rackComponent.componentColorScheme : null
    property alias labelColor: powerLabel.color
    property string parameterId: "Hz"

    labelVisible: false
    width: 70
    height: 24
    indicatorDiameter: 7
    indicatorInnerDiameter: 5
    fontFamily: rackComponent ? rackComponent.fontFamily : ""
    fontSize: rackComponent ? rackComponent.labelFontSize : 11
    valueList: [
        { "displayValue": "50HZ", "value": false },
        { "displayValue": "60HZ", "value": true }
    ]
    colorScheme: componentColorScheme && componentColorScheme.powerStyle ? componentColorScheme.powerStyle
                                                                          : defaultIndicatorStyle
    qModule: rackComponent ? rackComponent.qComponentUI : qModule
    param: rackComponent && rackComponent.qComponentUI && rackComponent.qComponentUI.parameters[parameterId]
           ? rackComponent.qComponentUI.parameters[parameterId] : (rackComponent ? rackComponent.dummyParam : null)

    // The scheme's text colours where it has them; the group's own otherwise
    // (a binding to itself would loop).
    Binding on textColorScheme {
        when: !!root.componentColorScheme && !!(root.componentColorScheme.buttonColorSchemeExpert
                                               || root.componentColorScheme.buttonColorScheme)
        value: root.componentColorScheme && root.componentColorScheme.buttonColorSchemeExpert
               ? root.componentColorScheme.buttonColorSchemeExpert
               : (root.componentColorScheme ? root.componentColorScheme.buttonColorScheme : null)
    }

    Text {
        id: powerLabel

        objectName: "powerLabel"
        anchors.fill: parent
        anchors.bottomMargin: -18
        anchors.leftMargin: -23
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignBottom
        text: qsTr("Power")
        color: root.componentColorScheme && root.componentColorScheme.textColorExpert !== undefined
               ? root.componentColorScheme.textColorExpert : "white"
        font.family: root.fontFamily
        font.pixelSize: root.fontSize
    }
}
