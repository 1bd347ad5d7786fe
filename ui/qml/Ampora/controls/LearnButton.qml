import QtQuick 2.15
import VLQuick.Shapes 0.1
import ".."

// The learn switch: a wheel icon that, while checked, shows a turning arc
// over it (one turn a second).
PushButton {
    id: root

    property var componentColorScheme: null
    readonly property bool learning: checked

    width: 22
    height: 22
    hoverCircleOpacity: 0
    pushButtonOnMesh: "qrc:///Ampora/rack/components/resources/BTN_learnWheel-22x22.obj"
    colorScheme: componentColorScheme ? componentColorScheme.buttonColorScheme : null
    hoverCircleColor: componentColorScheme && componentColorScheme.textColor !== undefined
                      ? componentColorScheme.textColor : "transparent"
    defaultButtonTextVisible: false
    labelVisible: false

    FlatMesh {
        id: spinner

        objectName: "learnAnimation"
        anchors.fill: parent
        visible: root.learning
        opacity: 0.75
        source: "qrc:///Ampora/rack/components/resources/BTN_learnAnim-22x22.obj"
        color: root.colorScheme && root.colorScheme.activeHovered !== undefined ? root.colorScheme.activeHovered
                                                                                : "white"

        RotationAnimator on rotation {
            objectName: "learnSpin"
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.learning
        }
    }
}
