import QtQuick 2.12
import com.velorine.Glimmar 1.0

// A colour dot of 8 pixels; its colour is the user's.
Rectangle {
    implicitHeight: Glimmar.dimensions.size100
    implicitWidth: implicitHeight
    width: implicitWidth
    height: implicitHeight
    radius: width / 2
}
