import QtQuick 2.15
import com.velorine.Glimmar 1.0
import "qrc:/Ampora"
import "qrc:/Ampora/rack"
import "qrc:/AmporaColorSchemes"

// The preset's volume and dry/wet stage: the pre/post mixing switch, the
// dry and wet faders with their meters, the mix knob between them with
// arrows showing the signal's way, and the output volume with its meters
// and the learn button. The small view keeps the learn button and the
// output.
RackComponentFixed {
    id: root

    readonly property var scheme: typeof editor !== "undefined" && editor && ComponentColorSchemes[editor.currentTheme]
                                  ? ComponentColorSchemes[editor.currentTheme].presetVolumeComponent
                                  : ComponentColorSchemes.defaultTheme.presetVolumeComponent
    readonly property var parameters: qComponentUI ? qComponentUI.parameters : ({})
    readonly property bool preMix: param("PX").value === true || param("PX").value > 0.5

    function param(id) {
        const p = parameters[id]
        return p ? p : dummyParam
    }

    componentColorScheme: scheme
    textColor: scheme.textColor
    color: scheme.backgroundColor
    midHeight: 90
    rowMid: rowMid
    logoComponentUrl: "qrc:/AmporaColorSchemes/logos/PresetVolumeComponentLogo.qml"

    // A fader with its stereo meter and a caption that shows the value
    // while the pointer is over the widget.
    component MeterFader: Item {
        id: widget

        property var sliderParam: null
        property var leftMeter: null
        property var rightMeter: null
        property string caption: ""

        width: 70
        height: 60

        MouseArea {
            id: hover

            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
        Slider {
            objectName: "fader"
            x: 0
            y: 18
            width: 56
            height: 18
            sliderControlWidth: 14
            sliderTrackHeight: 2
            labelVisible: false
            labelColor: root.textColor
            colors: root.sliderColors
            qModule: root.qComponentUI
            param: widget.sliderParam
        }
        Column {
            objectName: "meters"
            x: 60
            y: 6
            spacing: 2

            Repeater {
                model: [widget.leftMeter, widget.rightMeter]

                Rectangle {
                    width: 4
                    height: 40
                    color: "#40000000"

                    Rectangle {
                        objectName: "meterBar"
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: parent.height * Math.max(0, Math.min(1, modelData ? modelData.value : 0))
                        color: modelData && modelData.peak ? "#ff3030" : root.textColor
                    }
                }
            }
        }
        Text {
            objectName: "caption"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 44
            text: hover.containsMouse && widget.sliderParam && widget.sliderParam.valueStr !== undefined
                  ? widget.sliderParam.valueStr : widget.caption
            color: root.textColor
            font.family: root.fontFamily
            font.pixelSize: root.labelFontSize
        }
    }

    RackComponentStaticItem {
        id: rowSmall

        objectName: "rowSmall"
        leftMargin: root.defaultRowLeftMargin
        rightMargin: root.componentButtonsWidth
        height: root.smallHeight
        visible: root.state === "small"

        PushButton {
            objectName: "learnButtonSmall"
            x: root.lastKnobCenterX - 60
            y: 10
            width: 18
            height: 18
            param: root.param("LV")
        }
        Row {
            objectName: "outputSmall"
            x: root.lastKnobCenterX - 30
            y: 8
            spacing: 6

            Slider {
                width: 80
                height: 18
                sliderControlWidth: 14
                sliderTrackHeight: 2
                labelVisible: false
                colors: root.sliderColors
                qModule: root.qComponentUI
                param: root.param("PV")
            }
        }
    }

    RackComponentStaticItem {
        id: rowMid

        objectName: "rowMid"
        leftMargin: root.defaultRowLeftMargin
        rightMargin: root.componentButtonsWidth
        height: root.midHeight

        RadioButtonGroup {
            objectName: "preMixSwitch"
            centerX: root.leftSwitchX + root.switchWidth / 2
            centerY: 58
            width: root.switchWidth
            height: 36
            labelVisible: false
            fontFamily: root.fontFamily
            valueList: [
                { "displayValue": qsTr("Pre Mix"), "value": true },
                { "displayValue": qsTr("Post Mix"), "value": false }
            ]
            qModule: root.qComponentUI
            param: root.param("PX")
        }
        MeterFader {
            objectName: "dryWidget"
            x: 140
            y: 14
            caption: qsTr("Dry")
            sliderParam: root.param("DV")
            leftMeter: root.qComponentUI ? root.qComponentUI.leftDryLevelMeter : null
            rightMeter: root.qComponentUI ? root.qComponentUI.rightDryLevelMeter : null
        }
        Text {
            objectName: "dryArrow"
            x: 222
            y: 30
            text: root.preMix ? Glimmar.icons.arrowLeft : Glimmar.icons.arrowRight
            color: root.textColor
            font.family: Glimmar.icons.fontFamily
            font.pixelSize: 14
        }
        Knob {
            objectName: "mixKnob"
            centerX: 258
            centerY: 38
            qModule: root.qComponentUI
            param: root.param("MX")
            labelParameterName: qsTr("Mix")
            labelColor: root.textColor
        }
        Text {
            objectName: "wetArrow"
            x: 282
            y: 30
            text: root.preMix ? Glimmar.icons.arrowRight : Glimmar.icons.arrowLeft
            color: root.textColor
            font.family: Glimmar.icons.fontFamily
            font.pixelSize: 14
        }
        MeterFader {
            objectName: "wetWidget"
            x: 304
            y: 14
            caption: qsTr("Wet")
            sliderParam: root.param("WV")
            leftMeter: root.qComponentUI ? root.qComponentUI.leftWetLevelMeter : null
            rightMeter: root.qComponentUI ? root.qComponentUI.rightWetLevelMeter : null
        }
        PushButton {
            objectName: "learnButton"
            x: 400
            y: 28
            width: 18
            height: 18
            param: root.param("LV")
        }
        Text {
            x: 395
            y: 52
            text: qsTr("Learn")
            color: root.textColor
            font.family: root.fontFamily
            font.pixelSize: root.labelFontSize
        }
        MeterFader {
            objectName: "outputWidget"
            x: 460
            y: 14
            caption: qsTr("Volume")
            sliderParam: root.param("PV")
            leftMeter: root.qComponentUI ? root.qComponentUI.leftLevelMeter : null
            rightMeter: root.qComponentUI ? root.qComponentUI.rightLevelMeter : null
        }
    }
}
