import QtQuick 2.15
import ComponentColorSchemes 1.0
import Fonts 1.0
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0

// The bar above the rack: the rack preset's name with its modified mark,
// stepping, random, save and save-as, clearing the rack, collapsing or
// expanding all panels and the switches of the seven fixed components.
Item {
    id: root

    readonly property var headerModel: typeof qRackHeader !== "undefined" ? qRackHeader : null
    readonly property var rackModel: typeof qRack !== "undefined" ? qRack : null
    readonly property var editorObject: typeof editor !== "undefined" ? editor : null
    property var componentColorScheme: {
        const theme = editorObject && editorObject.currentTheme ? editorObject.currentTheme : "defaultTheme"
        return (ComponentColorSchemes[theme] || ComponentColorSchemes.defaultTheme).rackHeader
    }
    readonly property string resources: "qrc:/Ampora/rack/components/resources/"
    readonly property bool soundDesignMode: !!(editorObject && editorObject.appInfo
                                               && editorObject.appInfo.isSoundDesignMode)
    readonly property alias collapseButton: collapseButton

    signal scrollToTop()
    signal scrollToBottom()

    height: 32

    Text {
        id: presetName

        objectName: "presetName"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 186
        maximumLineCount: 1
        elide: Text.ElideRight
        font.family: Fonts.vl_robotoMedium.name
        font.pixelSize: 14
        color: root.componentColorScheme.textColor
        text: (root.headerModel ? root.headerModel.presetName : "") + (saveButton.enabled ? " *" : "")
    }

    Row {
        id: steppingPair

        anchors.left: presetName.right
        anchors.leftMargin: Glimmar.dimensions.spacing.small
        anchors.verticalCenter: presetName.verticalCenter

        RackHeaderButton {
            objectName: "previousPresetButton"
            buttonWidth: 20
            backgroundVisible: false
            momentary: true
            iconName: Glimmar.icons.caretUp
            onClicked: if (root.headerModel) root.headerModel.loadPrevPreset()

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: if (root.editorObject) root.editorObject.showPrevPresetMenu()
            }
        }
        RackHeaderButton {
            objectName: "nextPresetButton"
            buttonWidth: 20
            backgroundVisible: false
            momentary: true
            iconName: Glimmar.icons.caretDown
            onClicked: if (root.headerModel) root.headerModel.loadNextPreset()

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: if (root.editorObject) root.editorObject.showNextPresetMenu()
            }
        }
    }

    Row {
        anchors.left: steppingPair.right
        anchors.leftMargin: Glimmar.dimensions.spacing.small
        anchors.verticalCenter: parent.verticalCenter

        RackHeaderButton {
            objectName: "randomPresetButton"
            backgroundVisible: false
            momentary: true
            iconName: Glimmar.icons.shuffle
            onClicked: if (root.headerModel) root.headerModel.loadRandomPreset()
        }
        RackHeaderButton {
            id: saveButton

            objectName: "saveButton"
            backgroundVisible: false
            momentary: true
            iconName: Glimmar.icons.save18
            enabled: !!root.headerModel && root.headerModel.currentPresetModified
                     && (!root.headerModel.currentPresetIsFactory || root.soundDesignMode)
            isDisabled: !enabled
            onClicked: root.headerModel.saveCurrentPreset()
        }
        RackHeaderButton {
            objectName: "saveAsButton"
            backgroundVisible: false
            momentary: true
            iconName: Glimmar.icons.saveAs
            onClicked: {
                if (typeof qVisibleOverlay !== "undefined" && qVisibleOverlay)
                    qVisibleOverlay.dialogOverlay = QVisibleOverlay.RackPresetSaveCurrentAs
            }
        }
    }

    Row {
        objectName: "rackButtons"
        anchors.right: parent.right
        anchors.rightMargin: 29
        anchors.top: parent.top
        layoutDirection: Qt.RightToLeft
        spacing: 3

        Item {
            width: 24
            height: 28

            RackButton {
                id: collapseButton

                objectName: "collapseAllButton"
                y: 4
                width: 24
                height: 24
                backgroundVisible: false
                contentMesh: true
                contentMeshWidth: 16
                meshSource: root.resources + (state === "maximize" ? "ICO_viewExpand.obj" : "ICO_viewCollapse.obj")
                state: "minimize"
                states: [
                    State { name: "minimize" },
                    State { name: "maximize" }
                ]
                onClicked: {
                    if (!root.rackModel)
                        return
                    if (state === "minimize") {
                        root.rackModel.minimizeRack()
                        state = "maximize"
                    } else {
                        root.rackModel.maximizeRack()
                        state = "minimize"
                    }
                }
            }
        }

        RackHeaderButton {
            objectName: "clearRackButton"
            backgroundVisible: false
            momentary: true
            iconName: Glimmar.icons.trash
            onClicked: if (root.headerModel) root.headerModel.clearRack()
        }

        Item {
            width: 40
            height: 1
        }

        Repeater {
            model: [
                { name: "globalFx", mesh: "BTN_Global.obj", glyph: "", fix: QRackHeader.MasterFX, scroll: 1 },
                { name: "tapeDeck2", mesh: "BTN_tapePost.obj", glyph: "", fix: QRackHeader.TapeDeck2, scroll: 1 },
                { name: "presetVolume", mesh: "", glyph: "volumeBars", fix: QRackHeader.PresetVolume, scroll: 1 },
                { name: "metronome", mesh: "", glyph: "metronomeClassic", fix: QRackHeader.Metronome, scroll: -1 },
                { name: "tuner", mesh: "", glyph: "tine18", fix: QRackHeader.Tuner, scroll: -1 },
                { name: "tapeDeck1", mesh: "BTN_tapePre.obj", glyph: "", fix: QRackHeader.TapeDeck1, scroll: -1 },
                { name: "macros", mesh: "", glyph: "knobFocus24", fix: QRackHeader.Macros, scroll: 0 }
            ]

            RackHeaderButton {
                objectName: modelData.name + "Toggle"
                meshColor: root.componentColorScheme.backgroundColor
                contentMesh: modelData.mesh !== ""
                meshSource: modelData.mesh !== "" ? root.resources + modelData.mesh : ""
                contentMeshWidth: 28
                iconName: modelData.glyph !== "" ? Glimmar.icons[modelData.glyph] : ""
                engaged: !!root.headerModel && root.headerModel[modelData.name + "Visible"] === true
                activeIndicatorVisible: !!root.headerModel && root.headerModel[modelData.name + "Active"] === true
                onClicked: {
                    if (!root.headerModel)
                        return
                    root.headerModel.showHideFixComponent(modelData.fix)
                    if (!engaged)
                        return
                    if (modelData.scroll > 0)
                        root.scrollToBottom()
                    else if (modelData.scroll < 0)
                        root.scrollToTop()
                }
            }
        }
    }
}
