import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The tag area of the info panel: every tag category of the preset with
// its clouds, or, with several presets selected, a note that only a single
// preset can be edited.
FocusScope {
    id: root

    property bool multipleSelection: false
    property bool writeable: false
    property QtObject model: null
    readonly property alias scrollPosition: scrollView.contentY

    function onPresetChanged() {
        scrollView.contentY = 0
    }

    implicitWidth: panel.implicitWidth
    implicitHeight: panel.implicitHeight

    VCTSPanel {
        id: panel

        anchors.fill: parent
        leftPadding: Glimmar.dimensions.padding.extraLarge
        rightPadding: Glimmar.dimensions.padding.extraLarge
        topPadding: 0
        bottomPadding: 0
        background: Rectangle {
            color: Glimmar.theme.surface01
            radius: Glimmar.dimensions.radius.small
        }

        contentItem: GlimmarScrollView {
            id: scrollView

            objectName: "InfoBodyScroll"
            horizontalScrollBar: null
            verticalScrollBar: GlimmarScrollBar {
                small: true
                parent: panel
                x: panel.width - width
                height: panel.height
                visible: scrollView.contentHeight > scrollView.height
            }

            ColumnLayout {
                width: scrollView.width
                spacing: 0

                Item {
                    implicitHeight: Glimmar.dimensions.padding.extraLarge
                }

                Repeater {
                    model: root.model

                    BrowserInfoTagTreeNode {
                        objectName: "InfoTagTreeNode"
                        Layout.fillWidth: true
                        Layout.bottomMargin: Glimmar.dimensions.margin.extraLarge
                        visible: !root.multipleSelection
                        model: display
                        writeable: root.writeable
                        popupOverlay: popupArea
                    }
                }

                GlimmarLabel {
                    objectName: "MultipleItemsTitle"
                    Layout.fillWidth: true
                    Layout.topMargin: Glimmar.dimensions.margin.extraLarge
                    visible: root.multipleSelection
                    text: qsTr("Multiple items selected")
                    style: Glimmar.TextStyle.HeadingB
                    horizontalAlignment: Text.AlignHCenter
                }

                GlimmarLabel {
                    objectName: "MultipleItemsHint"
                    Layout.fillWidth: true
                    Layout.bottomMargin: Glimmar.dimensions.margin.extraLarge
                    visible: root.multipleSelection
                    text: qsTr("Select a single result to edit properties")
                    style: Glimmar.TextStyle.BodyB
                    emphasis: Glimmar.Emphasis.Low
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }

    // Tag-edit error tool tips stay inside this area.
    Item {
        id: popupArea

        objectName: "InfoBodyPopupArea"
        anchors.fill: parent
    }
}
