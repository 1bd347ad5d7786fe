import QtQuick 2.12
import QtQuick.Layouts 1.12
import QtQuick.Templates 2.12 as T
import com.velorine.Glimmar 1.0

// A user-space entry of the result list's context menu: the space's colour,
// its name and a check mark while the selected presets belong to it.
T.MenuItem {
    id: root

    property color color: "transparent"
    property bool active: false

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Glimmar.dimensions.size300
    height: Glimmar.dimensions.size300
    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true

    contentItem: RowLayout {
        spacing: Glimmar.dimensions.spacing.medium

        GlimmarColorIndicator {
            objectName: "UserSpaceColor"
            Layout.alignment: Qt.AlignVCenter
            color: root.color
        }

        GlimmarLabel {
            objectName: "UserSpaceName"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.text
            elide: Text.ElideMiddle
            emphasis: root.enabled ? Glimmar.Emphasis.High : Glimmar.Emphasis.Sub
        }

        GlimmarIcon {
            objectName: "UserSpaceCheckmark"
            Layout.alignment: Qt.AlignVCenter
            icon: Glimmar.icons.statusCheckmark18
            emphasis: Glimmar.Emphasis.High
            visible: root.active
        }
    }

    background: Rectangle {
        color: Glimmar.fadeColor(Glimmar.theme.overlayColor, root.highlighted ? Glimmar.theme.overlay.hovered
                                                                              : Glimmar.theme.overlay.disabled)
    }
}
