import QtQuick 2.15

// The tempo-sync switch: a small sync icon without label.
PushButton {
    width: 24
    height: 24
    pushButtonOnMesh: "qrc:///Ampora/rack/components/resources/BTN_sync.obj"
    defaultButtonTextVisible: false
    labelVisible: false
    modulationIndicatorAlignment: Qt.AlignRight
    modulationIndicatorMargin: -2
    modulationIndicatorHeight: 16
    useHoverMesh: true
}
