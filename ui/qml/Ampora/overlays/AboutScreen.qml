import QtQuick 2.12
import QtQuick.Controls 2.12 as QQC2
import VLQuick.Shapes 0.1
import ComponentColorSchemes 1.0
import "qrc:/AmporaColorSchemes"
import com.velorine.Glimmar 1.0
import Fonts 1.0

// The about screen: version and processor type, the product logo, the
// credits in a scrolling view and the maker's pictogram, on the overlay's
// orange background. A click anywhere on it closes it.
Overlay {
    id: root

    signal closed()

    readonly property var editorObject: typeof editor !== "undefined" ? editor : null
    readonly property var appInfo: editorObject && editorObject.appInfo ? editorObject.appInfo : null
    readonly property color textColor: "white"
    readonly property real margin: 20
    readonly property int labelWidth: 108
    readonly property int labelHeight: 17
    readonly property int labelPixelSize: 12
    readonly property string fontFamily: Fonts.vl_robotoMedium.name
    readonly property QtObject contentTexts: QtObject {
        readonly property string processorType: root.appInfo ? root.appInfo.processorType : ""
        readonly property string credits: root.appInfo ? root.appInfo.credits : ""
        readonly property string copyright: root.appInfo ? root.appInfo.copyrightString : ""
        readonly property string version: root.appInfo ? root.appInfo.version : ""
    }
    readonly property bool browserVisible: editorObject && editorObject.dimensions
                                           ? editorObject.dimensions.browserVisible : true

    MouseArea {
        objectName: "aboutCloseArea"
        anchors.fill: parent
        onClicked: root.closed()
    }

    Item {
        id: contentArea

        anchors.centerIn: parent
        width: parent.width - root.margin
        height: parent.height - root.margin

        Grid {
            x: 5
            y: 1
            columns: 2

            Repeater {
                model: [qsTr("Version :"), root.contentTexts.version, qsTr("Processor Type :"),
                        root.contentTexts.processorType]
                delegate: Text {
                    width: root.labelWidth
                    height: root.labelHeight
                    text: modelData
                    color: root.textColor
                    font.family: root.fontFamily
                    font.pixelSize: root.labelPixelSize
                }
            }
        }

        Item {
            id: logo
            objectName: "aboutLogo"

            x: 5
            y: 72
            height: 40
            width: circle.width + wordMark.width

            FlatMesh {
                id: circle

                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                color: root.textColor
                source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_AQ6_circle.obj"
            }

            RackComponentLogo {
                id: wordMark
                objectName: "aboutWordMark"

                readonly property var scheme: ComponentColorSchemes[root.editorObject ? root.editorObject.currentTheme
                                                                                      : "defaultTheme"].titleBar
                anchors.left: circle.right
                anchors.verticalCenter: parent.verticalCenter
                width: root.browserVisible ? 150 : 0
                height: 40
                visible: root.browserVisible
                widthConstraint: 150
                componentColorScheme: scheme
                logoColorScheme: QtObject {
                    readonly property real scale: 8.94042
                    readonly property color backgroundColor: wordMark.scheme.backgroundColor
                    readonly property list<QtObject> logoData: [
                        LogoData {
                            source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_AQ6_word_8-94042.obj"
                            color: root.textColor
                        }
                    ]
                    readonly property real logoFixedHeight: 0
                }
            }
        }

        Item {
            id: creditsView
            objectName: "creditsView"

            anchors.top: logo.bottom
            anchors.topMargin: 10
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            height: 200

            Flickable {
                id: creditsFlickable
                objectName: "creditsFlickable"

                anchors.fill: parent
                anchors.margins: 5
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                contentHeight: creditsText.height
                clip: true
                QQC2.ScrollBar.vertical: creditsBar

                Text {
                    id: creditsText

                    x: 5
                    width: creditsFlickable.width - 15
                    wrapMode: Text.WordWrap
                    text: root.contentTexts.credits
                    color: root.textColor
                    font.family: root.fontFamily
                    font.pixelSize: root.labelPixelSize
                }
            }

            GlimmarScrollBar {
                id: creditsBar
                objectName: "creditsScrollBar"

                small: true
                x: contentArea.width - width / 2
                height: creditsView.height
            }
        }

        Text {
            objectName: "copyrightText"

            anchors.left: parent.left
            anchors.leftMargin: 5
            anchors.bottom: parent.bottom
            text: root.contentTexts.copyright
            color: root.textColor
            font.family: root.fontFamily
            font.pixelSize: root.labelPixelSize
        }

        GlimmarIcon {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            icon: Glimmar.icons.vlPictogram
            emphasis: Glimmar.Emphasis.High
        }
    }
}
