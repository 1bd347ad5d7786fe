import QtQuick 2.15

// A 32-pixel button of the rack header: a RackButton whose click is the
// item's `clicked`, its properties exported under the same names.
Item {
    id: root

    property alias buttonWidth: button.width
    property alias engaged: button.engaged
    property alias backgroundVisible: button.backgroundVisible
    property alias backgroundColor: button.backgroundColor
    property alias color: button.color
    property alias inactiveColor: button.inactiveColor
    property alias bgColor: button.bgColor
    property alias inactiveBgColor: button.inactiveBgColor
    property alias isDisabled: button.isDisabled
    property alias momentary: button.momentary
    property alias iconName: button.iconName
    property alias contentColor: button.contentColor
    property alias meshColor: button.meshColor
    property alias meshSource: button.meshSource
    property alias contentMesh: button.contentMesh
    property alias contentMeshWidth: button.contentMeshWidth
    property alias activeIndicatorVisible: button.activeColor
    readonly property alias button: button

    signal clicked()

    width: button.width
    height: button.height

    RackButton {
        id: button

        width: 32
        height: 32
        activeColor: false
        backgroundRadius: 2
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
