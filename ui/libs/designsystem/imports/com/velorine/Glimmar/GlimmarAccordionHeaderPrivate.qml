import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The row of an accordion header: the title (at most two thirds of the
// row), a middle area for the header's own items, and the open/closed
// glyph whose emphasis follows the state over the accordion's animation
// time.
RowLayout {
    id: root

    default property alias body: middle.data
    property bool open: false
    property alias text: title.text
    property alias textStyle: title.style
    property alias icon: glyph.text
    property bool visualFocus: false

    spacing: 0

    // The default property is `body`: the header's own items are
    // listed in `data`.
    data: [
        GlimmarLabel {
            id: title

            emphasis: Glimmar.Emphasis.High
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Layout.alignment: Qt.AlignHCenter | Qt.AlignVCenter
            Layout.maximumWidth: root.width * 0.666
        },

        FocusScope {
            id: middle

            focus: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: Glimmar.dimensions.margin.medium
        },

        GlimmarIconText {
            id: glyph

            objectName: "AccordionGlyph"
            emphasis: Glimmar.Emphasis.Low

            Behavior on color {
                ColorAnimation {
                    duration: GlimmarAccordionConstants.openCloseDuration
                    easing.type: GlimmarAccordionConstants.easingType
                }
            }

            GlimmarFocusFrame {
                anchors.fill: parent
                visible: root.visualFocus
            }
        },

        StateGroup {
            states: [
                State {
                    name: "disabled"
                    when: !root.enabled

                    PropertyChanges { target: title; emphasis: Glimmar.Emphasis.Sub }
                    PropertyChanges { target: glyph; emphasis: Glimmar.Emphasis.Sub }
                },
                State {
                    name: "open"
                    when: root.open

                    PropertyChanges { target: glyph; emphasis: Glimmar.Emphasis.High }
                },
                State {
                    name: "closed"
                    when: !root.open

                    PropertyChanges { target: glyph; emphasis: Glimmar.Emphasis.Low }
                }
            ]
        }
    ]
}
