import QtQuick 2.15
import "qrc:/Ampora/rack"

// The matched cabinet after an amplifier: a cabinet/room crossfade, the
// A/B variation switch and the Volume, in the look of the loaded cabinet.
RackComponentMatchedCabinet {
    isRurudozAzaruzuRur: true
    logoComponentUrl: "qrc:/AmporaColorSchemes/logos/RurudozAzaruzuRurLogo.qml"
}
