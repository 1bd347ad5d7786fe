import QtQuick 2.12
import com.velorine.Glimmar 1.0

// Wrapped design-system text with paragraph line height. In rich-text format
// links take the paragraph's own colour; a clicked link is announced and,
// with `openLinksExternally`, opened through the desktop's URL handler.
Item {
    id: root

    property string text
    property int emphasis: Glimmar.Emphasis.High
    property bool inverted: false
    property alias verticalAlignment: paragraph.verticalAlignment
    property alias horizontalAlignment: paragraph.horizontalAlignment
    property alias elide: paragraph.elide
    property alias textFormat: paragraph.textFormat
    property bool openLinksExternally: true

    signal linkHovered(string link)
    signal linkActivated(string link)

    implicitWidth: paragraph.implicitWidth
    implicitHeight: paragraph.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    GlimmarText {
        id: paragraph

        anchors.fill: parent
        emphasis: root.emphasis
        inverted: root.inverted
        lineHeight: Glimmar.fonts.paragraphLineHeight
        lineHeightMode: Text.ProportionalHeight
        wrapMode: Text.WordWrap
        text: textFormat === Text.RichText ? "<style>a { color: " + color + " }</style>" + root.text : root.text
        onLinkHovered: root.linkHovered(link)
        onLinkActivated: {
            root.linkActivated(link)
            if (root.openLinksExternally)
                Qt.openUrlExternally(link)
        }
    }

    // Clicks pass through to the text; only the pointer's shape changes.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: paragraph.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
