import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// An icon and a text side by side or stacked, as the control library's
// button display modes say.
Item {
    id: root

    property alias icon: iconItem.icon
    property alias text: label.text
    property alias elide: label.elide
    property alias style: label.style
    // Base colour of icon and text.
    property color color: Glimmar.theme.content.brandNeutral
    property int emphasis: Glimmar.Emphasis.Low
    // `VCTSButton.IconOnly`, `TextOnly`, `TextBesideIcon` or `TextUnderIcon`.
    property int display: VCTSButton.TextBesideIcon

    readonly property bool displaysText: display !== VCTSButton.IconOnly && text !== ""
    readonly property bool displaysIcon: display !== VCTSButton.TextOnly && icon !== ""
    readonly property bool iconOnly: displaysIcon && !displaysText
    readonly property bool textOnly: displaysText && !displaysIcon
    // Also true when it shows neither.
    readonly property bool iconAndText: !iconOnly && !textOnly
    readonly property bool vertical: display === VCTSButton.TextUnderIcon

    implicitWidth: grid.implicitWidth
    implicitHeight: grid.implicitHeight

    GridLayout {
        id: grid

        anchors.fill: parent
        columnSpacing: root.iconAndText ? Glimmar.dimensions.spacing.small : 0
        rowSpacing: root.iconAndText ? Glimmar.dimensions.spacing.small : 0
        flow: root.vertical ? GridLayout.TopToBottom : GridLayout.LeftToRight

        GlimmarIcon {
            id: iconItem

            color: root.color
            emphasis: root.emphasis
            visible: root.displaysIcon
            Layout.alignment: root.vertical ? Qt.AlignHCenter : Qt.AlignVCenter
        }

        GlimmarText {
            id: label

            emphasis: root.emphasis
            color: Glimmar.emphasizeColor(root.color, root.emphasis)
            elide: Text.ElideRight
            visible: root.displaysText
            horizontalAlignment: root.vertical ? Text.AlignHCenter : Text.AlignLeft
            Layout.fillWidth: true
            Layout.alignment: root.vertical ? Qt.AlignHCenter : Qt.AlignVCenter
        }
    }
}
