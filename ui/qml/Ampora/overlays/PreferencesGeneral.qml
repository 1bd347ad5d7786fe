import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The general preferences: the header default, scroll wheel, touch screen,
// mono amplifiers and usage data.
Item {
    id: root

    readonly property var preferences: typeof qPreferences !== "undefined" ? qPreferences : null
    readonly property var editorObject: typeof editor !== "undefined" ? editor : null
    // The support article's address; the link is hidden while it is empty.
    readonly property string articleUrl: editorObject && editorObject.usageDataArticleUrl
                                         ? editorObject.usageDataArticleUrl() : ""

    PreferencesGrid {
        id: grid

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: defaultPadding

        GlimmarLabel {
            text: qsTr("Save Header as Plug-In Default")
            emphasis: Glimmar.Emphasis.Medium
        }
        PreferencesButton {
            objectName: "saveHeaderButton"
            Layout.alignment: grid.buttonAlignment
            text: qsTr("Save")
            onClicked: if (root.preferences) root.preferences.saveRackHeaderAsPluginDefault()
        }

        GlimmarLabel {
            text: qsTr("Enable Scroll Wheel on Controls")
            emphasis: Glimmar.Emphasis.Medium
        }
        GlimmarCheckBox {
            objectName: "wheelCheckBox"
            Layout.alignment: grid.buttonAlignment
            checked: root.preferences ? root.preferences.wheelForControlsEnabled : false
            onToggled: if (root.preferences) root.preferences.setWheelForControlsEnabled(checked)
        }

        GlimmarLabel {
            text: qsTr("Touchscreen Mode")
            emphasis: Glimmar.Emphasis.Medium
            visible: !!(root.preferences && root.preferences.touchscreenModeSwitchable)
        }
        GlimmarCheckBox {
            objectName: "touchscreenCheckBox"
            Layout.alignment: grid.buttonAlignment
            visible: !!(root.preferences && root.preferences.touchscreenModeSwitchable)
            checked: root.preferences ? root.preferences.touchscreenModeEnabled : false
            onToggled: if (root.preferences) root.preferences.setTouchscreenModeEnabled(checked)
        }

        GlimmarLabel {
            text: qsTr("Load Tavex Amplifiers in Mono by Default")
            emphasis: Glimmar.Emphasis.Medium
        }
        GlimmarCheckBox {
            objectName: "monoCheckBox"
            Layout.alignment: grid.buttonAlignment
            checked: root.preferences ? root.preferences.tavexComponentsDefaultToMono : false
            onToggled: if (root.preferences) root.preferences.setTavexComponentsDefaultToMono(checked)
        }

        GlimmarLabel {
            text: qsTr("Enable Usage Data Tracking")
            emphasis: Glimmar.Emphasis.Medium
        }
        GlimmarCheckBox {
            objectName: "usageDataCheckBox"
            Layout.alignment: grid.buttonAlignment
            checked: root.preferences ? root.preferences.mixPanelEnabled : false
            onToggled: if (root.preferences) root.preferences.setMixPanelEnabled(checked)
        }

        GlimmarButton {
            objectName: "readMoreButton"
            Layout.alignment: Qt.AlignTop
            text: qsTr("Read more...")
            style: GlimmarButtonStyleSecondaryQuietNeutral {}
            visible: root.articleUrl !== ""
            focusPolicy: Qt.NoFocus
            onClicked: if (root.editorObject) root.editorObject.openUsageDataArticle()
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
