import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0
import "../controls"

// The preferences dialog: a title with a close button, a bar of pages and
// the pages. "Audio" exists only in the standalone application. Every page
// is created with the dialog and lives as long as it; the chosen page
// survives hiding and showing.
DialogPanel {
    id: root

    signal closed()

    readonly property var editorObject: typeof editor !== "undefined" ? editor : null
    readonly property bool isStandalone: !!(editorObject && editorObject.appInfo && editorObject.appInfo.isStandalone)
    // The pages in navigation order: button text, icon, document, and
    // whether the plug-in has the page.
    readonly property var pages: [
        { "text": qsTr("General"), "icon": Glimmar.icons.home, "document": "PreferencesGeneral.qml", "plugin": true },
        { "text": qsTr("Audio"), "icon": Glimmar.icons.sampleOneShot24, "document": "PreferencesAudio.qml",
          "plugin": false },
        { "text": qsTr("MIDI"), "icon": Glimmar.icons.midi, "document": "PreferencesMidi.qml", "plugin": true },
        { "text": qsTr("Library"), "icon": Glimmar.icons.library, "document": "PreferencesLibrary.qml",
          "plugin": true }
    ]
    readonly property var shownPages: pages.filter(function(page) { return isStandalone || page.plugin })
    readonly property alias navigationBar: navigationBar
    readonly property alias pageStack: pageStack

    enabled: visible
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0

    onVisibleChanged: {
        if (visible && isStandalone && editorObject && editorObject.showAudioSettingsPreferencesTab())
            navigationBar.currentIndex = 1
    }

    contentItem: Item {
        Item {
            id: header

            anchors.top: parent.top
            width: parent.width
            height: headerColumn.height

            ColumnLayout {
                id: headerColumn

                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 2 * Glimmar.dimensions.padding.extraLarge
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Glimmar.dimensions.padding.extraLarge

                    GlimmarLabel {
                        Layout.fillWidth: true
                        text: qsTr("Preferences")
                        style: Glimmar.TextStyle.HeadingA
                        emphasis: Glimmar.Emphasis.High
                        elide: Text.ElideRight
                    }

                    GlimmarButton {
                        objectName: "preferencesCloseButton"
                        icon.name: Glimmar.icons.close18
                        focusPolicy: Qt.NoFocus
                        onClicked: root.closed()
                    }
                }

                GlimmarNavigationBar {
                    id: navigationBar
                    objectName: "preferencesNavigationBar"

                    Layout.preferredHeight: 50
                    currentIndex: 0

                    Repeater {
                        model: root.shownPages
                        delegate: PreferencesNavigationButton {
                            objectName: "preferencesPageButton" + index
                            text: modelData.text
                            icon.name: modelData.icon
                        }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    Layout.bottomMargin: Glimmar.dimensions.padding.extraLarge
                    color: Glimmar.theme.surface03
                }
            }
        }

        StackLayout {
            id: pageStack
            objectName: "preferencesPages"

            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            implicitHeight: 400
            currentIndex: navigationBar.currentIndex

            Repeater {
                model: root.shownPages
                delegate: Loader {
                    objectName: "preferencesPage" + index
                    source: modelData.document
                }
            }
        }
    }
}
