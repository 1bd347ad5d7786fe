import QtQuick 2.15
import ComponentColorSchemes 1.0
import com.velorine.Glimmar 1.0
import ".."

// The button column at a frame's right edge: power, collapse, expert,
// stereo and, for containers, open. A hidden button takes no space. The
// power and stereo buttons start on an inert parameter and take the real
// one only when the component has it, so a component without one never
// touches its parameter map.
Rectangle {
    id: root

    property var qComponentUI: null
    property alias midBigButtonVisible: expertButton.visible
    property bool showOpenButton: false
    // The frame's static layer, for the indicators' unchanging parts.
    property var staticItem: null

    readonly property var themeScheme: {
        const theme = typeof editor !== "undefined" && editor && editor.currentTheme ? editor.currentTheme
                                                                                     : "defaultTheme"
        return ComponentColorSchemes[theme] || ComponentColorSchemes.defaultTheme
    }
    readonly property int viewMode: qComponentUI ? qComponentUI.viewMode : 0
    readonly property bool small: viewMode === 0
    readonly property var parameters: qComponentUI && qComponentUI.parameters ? qComponentUI.parameters : ({})
    readonly property var inertParameter: QtObject {
        property bool value: false
        readonly property bool modulated: false
        readonly property real normalizedModulatedValue: 0
        readonly property int automationID: -1
    }
    readonly property var powerParameter: qComponentUI && qComponentUI.hasOnOffSwitch && parameters["Pwr"]
                                          ? parameters["Pwr"] : inertParameter
    readonly property var stereoParameter: qComponentUI && qComponentUI.isStereoSwitchable
                                           && parameters[qComponentUI.stereoParameterID]
                                           ? parameters[qComponentUI.stereoParameterID] : inertParameter
    readonly property string resources: "qrc:/Ampora/rack/components/resources/"

    width: 22
    color: Glimmar.theme.surface02

    Column {
        objectName: "buttons"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 3
        spacing: 2

        RackComponentButton {
            id: powerButton

            objectName: "powerButton"
            visible: !!(root.qComponentUI && root.qComponentUI.hasOnOffSwitch)
            iconName: Glimmar.icons.power18
            color: root.themeScheme.defaultHighlightColor
            meshColor: color
            engaged: !!root.powerParameter.value
            iconPixelSize: 14
            onClicked: root.powerParameter.value = !root.powerParameter.value
            readonly property var staticItem: root.staticItem

            PushButtonModulationIndicator {
                anchors.fill: parent
                param: root.powerParameter
                modulationIndicatorMargin: 7
                modulationIndicatorAlignment: Qt.AlignRight
            }
            ModulationDropTarget {
                anchors.fill: parent
                param: root.powerParameter
            }
        }

        RackComponentButton {
            id: collapseButton

            objectName: "collapseButton"
            visible: !!(root.qComponentUI && root.qComponentUI.hasMidUI && root.qComponentUI.hasSmallUI)
            contentMesh: true
            contentMeshWidth: 10
            meshSource: root.resources + (root.small ? "ICO_viewExpand.obj" : "ICO_viewCollapse.obj")
            inactiveColor: root.themeScheme.defaultOffButtonColor
            onClicked: {
                if (root.small)
                    root.qComponentUI.restoreMidBigViewMode()
                else
                    root.qComponentUI.viewMode = 0
            }
        }

        RackComponentButton {
            id: expertButton

            objectName: "expertButton"
            visible: !!(root.qComponentUI && root.qComponentUI.hasBigUI
                        && (!root.small || !root.qComponentUI.hasSmallUI))
            contentMesh: true
            contentMeshWidth: 10
            meshSource: root.resources + "ICO_expert.obj"
            engaged: root.viewMode === 2
            meshColor: root.themeScheme.defaultHighlightColor
            inactiveColor: root.themeScheme.defaultOffButtonColor
            onClicked: root.qComponentUI.viewMode = (root.viewMode === 2 ? 1 : 2)
        }

        RackComponentButton {
            id: stereoButton

            objectName: "stereoButton"
            visible: !!(root.qComponentUI && root.qComponentUI.isStereoSwitchable && !root.small)
            iconName: Glimmar.icons.stereo
            engaged: !!root.stereoParameter.value
            meshColor: root.themeScheme.defaultHighlightColor
            inactiveColor: root.themeScheme.defaultOffButtonColor
            iconPixelSize: 14
            onClicked: root.stereoParameter.value = !root.stereoParameter.value
            readonly property var staticItem: root.staticItem

            PushButtonModulationIndicator {
                anchors.fill: parent
                param: root.stereoParameter
                modulationIndicatorMargin: 7
                modulationIndicatorAlignment: Qt.AlignRight
            }
            ModulationDropTarget {
                anchors.fill: parent
                param: root.stereoParameter
            }
        }

        RackComponentButton {
            id: openButton

            objectName: "openButton"
            visible: root.showOpenButton && !root.small
            contentMesh: true
            contentMeshWidth: 10
            meshSource: root.resources + "ICO_containerOpen.obj"
            engaged: !!(root.qComponentUI && root.qComponentUI.contentVisible)
            meshColor: root.themeScheme.defaultHighlightColor
            inactiveColor: root.themeScheme.defaultOffButtonColor
            onClicked: if (root.qComponentUI && root.qComponentUI.isContainer)
                           root.qComponentUI.contentVisible = !root.qComponentUI.contentVisible
        }
    }
}
