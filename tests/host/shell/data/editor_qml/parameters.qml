import QtQuick 2.15

Item {
    width: 400
    height: 300

    Item {
        x: 0; y: 0; width: 100; height: 100
        property int automationParameter: 42
    }
    // Two overlapping siblings: the later one is found first.
    Item {
        x: 200; y: 0; width: 100; height: 100
        property int automationParameter: 7
    }
    Item {
        x: 200; y: 0; width: 100; height: 100
        property int automationParameter: 9
    }
    // An invisible item hides its children.
    Item {
        x: 0; y: 200; width: 100; height: 100
        visible: false
        Item {
            width: 100; height: 100
            property int automationParameter: 5
        }
    }
    // A value that is no number.
    Item {
        x: 200; y: 200; width: 100; height: 100
        property string automationParameter: "gain"
    }
    // A parent without the property, a child with it.
    Item {
        x: 300; y: 100; width: 100; height: 100
        Item {
            x: 10; y: 10; width: 20; height: 20
            property var automationParameter: 3
        }
    }
}
