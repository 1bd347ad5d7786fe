// The default panel background: a vertical gradient from light to a little
// darker grey.
import QtQuick 2.15

Rectangle {
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#dbd7d6" }
        GradientStop { position: 1.0; color: "#bdb9b8" }
    }
}
