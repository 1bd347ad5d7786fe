import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The standalone application's audio preferences: driver, device, the
// device's own settings panel where it has one, status, sample rate,
// latency, and the routing of inputs and outputs.
Item {
    id: root

    readonly property var controller: typeof audioSettingsController !== "undefined" ? audioSettingsController : null
    readonly property var routing: typeof audioRoutingController !== "undefined" ? audioRoutingController : null
    readonly property var settings: typeof qAudioSettings !== "undefined" ? qAudioSettings : null
    readonly property bool onWindows: Qt.platform.os === "windows"
    readonly property alias latencySlider: latencySlider

    // A latency from the slider: a multiple of 32 in 32..2048.
    function quantisedLatency(value) {
        if (!isFinite(value))
            return 32
        return Math.max(32, Math.min(2048, Math.round(value / 32) * 32))
    }

    PreferencesGrid {
        id: grid

        readonly property int comboWidth: 190
        readonly property int buttonWidth: 100

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: defaultPadding

        GlimmarLabel {
            text: qsTr("Driver")
            emphasis: Glimmar.Emphasis.Medium
        }
        PreferencesComboBox {
            objectName: "audioDriverBox"
            Layout.alignment: grid.buttonAlignment
            Layout.preferredWidth: grid.comboWidth
            model: root.controller ? root.controller.audioDriverModel : null
            currentIndex: root.controller ? root.controller.audioDriverIndex : -1
            onActivated: if (root.controller) root.controller.onAudioDriverSelected(index)
        }

        GlimmarLabel {
            text: qsTr("Device")
            emphasis: Glimmar.Emphasis.Medium
        }
        PreferencesComboBox {
            objectName: "audioDevicesBox"
            Layout.alignment: grid.buttonAlignment
            Layout.preferredWidth: grid.comboWidth
            model: root.controller ? root.controller.audioDeviceModel : null
            currentIndex: root.controller ? root.controller.audioDeviceIndex : -1
            onActivated: if (root.controller) root.controller.onAudioDeviceSelected(index)
        }

        // Only for a device with a settings panel of its own (never with
        // JACK or ALSA).
        Item {
            visible: deviceSettingsButton.visible
        }
        PreferencesButton {
            id: deviceSettingsButton
            objectName: "deviceSettingsButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: grid.buttonWidth
            text: qsTr("Device Settings")
            visible: !!(root.settings && root.settings.hasControlPanel)
            onClicked: if (root.settings) root.settings.openControlPanel()
        }

        GlimmarLabel {
            text: qsTr("Status")
            emphasis: Glimmar.Emphasis.Medium
        }
        GlimmarLabel {
            objectName: "audioStatusLabel"
            Layout.alignment: Qt.AlignHCenter
            text: root.controller ? root.controller.status : ""
            emphasis: Glimmar.Emphasis.Medium
        }

        GlimmarLabel {
            text: qsTr("Sample Rate")
            emphasis: Glimmar.Emphasis.Medium
        }
        PreferencesComboBox {
            objectName: "sampleRateBox"
            Layout.alignment: grid.buttonAlignment
            Layout.preferredWidth: grid.comboWidth
            textRole: "display"
            model: root.controller ? root.controller.audioSampleRatesModel : null
            currentIndex: root.controller ? root.controller.sampleRateIndex : -1
            onActivated: if (root.controller) root.controller.onSampleRateSelected(index)
        }

        GlimmarLabel {
            Layout.alignment: Qt.AlignTop
            text: qsTr("Latency")
            emphasis: Glimmar.Emphasis.Medium
        }
        Column {
            Layout.alignment: grid.buttonAlignment

            Slider {
                id: latencySlider
                objectName: "latencySlider"

                width: 190
                from: 32
                to: 2048
                stepSize: 32
                snapMode: Slider.SnapAlways
                live: false
                visible: !root.onWindows
                value: root.controller ? root.controller.latency : 32
                onValueChanged: {
                    if (root.controller && root.quantisedLatency(value) !== root.controller.latency)
                        root.controller.onLatencySelected(root.quantisedLatency(value))
                }

                background: Rectangle {
                    x: latencySlider.leftPadding
                    y: latencySlider.topPadding + latencySlider.availableHeight / 2 - height / 2
                    width: latencySlider.availableWidth
                    height: 4
                    radius: 2
                    color: Glimmar.theme.surface03

                    Rectangle {
                        width: latencySlider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: Glimmar.theme.surface06
                    }
                }

                handle: Rectangle {
                    x: latencySlider.leftPadding + latencySlider.visualPosition * (latencySlider.availableWidth - width)
                    y: latencySlider.topPadding + latencySlider.availableHeight / 2 - height / 2
                    width: 6
                    height: 16
                    color: latencySlider.pressed ? Glimmar.theme.surface06 : Glimmar.theme.surface05
                }
            }

            GlimmarLabel {
                objectName: "latencyLabel"
                width: 190
                horizontalAlignment: Text.AlignHCenter
                emphasis: Glimmar.Emphasis.Low
                text: latencySlider.pressed
                      ? root.quantisedLatency(latencySlider.valueAt(latencySlider.position))
                      : (root.controller ? root.controller.latency : "")
            }
        }

        GlimmarButton {
            id: inputsButton
            objectName: "inputsButton"

            Layout.preferredWidth: 75
            Layout.bottomMargin: 4
            text: qsTr("Inputs")
            checkable: true
            checked: true
            focusPolicy: Qt.NoFocus
            onToggled: {
                checked = true
                outputsButton.checked = false
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 2
                color: Glimmar.theme.surface08
                visible: parent.checked
            }
        }
        GlimmarButton {
            id: outputsButton
            objectName: "outputsButton"

            Layout.preferredWidth: 75
            Layout.bottomMargin: 5
            text: qsTr("Outputs")
            checkable: true
            checked: false
            focusPolicy: Qt.NoFocus
            onToggled: {
                checked = true
                inputsButton.checked = false
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 2
                color: Glimmar.theme.surface08
                visible: parent.checked
            }
        }
    }

    Rectangle {
        anchors.top: grid.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: Glimmar.theme.surface01

        PreferencesAudioRouting {
            objectName: "inputRouting"
            anchors.fill: parent
            anchors.margins: grid.defaultPadding
            visible: inputsButton.checked
            model: root.routing ? root.routing.audioRoutingInputModel : null
            routingPortsModel: root.routing ? root.routing.audioRoutingPortsInputModel : null
        }

        PreferencesAudioRouting {
            objectName: "outputRouting"
            anchors.fill: parent
            anchors.margins: grid.defaultPadding
            visible: outputsButton.checked
            model: root.routing ? root.routing.audioRoutingOutputModel : null
            routingPortsModel: root.routing ? root.routing.audioRoutingPortsOutputModel : null
        }
    }
}
