import QtQuick 2.15

// The side-chain switch.
PushButton {
    pushButtonOnMesh: "qrc:///Ampora/rack/components/resources/BTN_SideChain.obj"
    useHoverMesh: true
    modulationIndicatorAlignment: Qt.AlignRight
}
