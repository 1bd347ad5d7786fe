pragma Singleton
import QtQuick 2.15
import com.velorine.Glimmar 1.0

// Layout constants of the preset and component browser.
QtObject {
    // The left and right inner margin of every row of the browser.
    readonly property QtObject frame: QtObject {
        readonly property real horizontalPadding: Glimmar.dimensions ? Glimmar.dimensions.padding.extraLarge : 0
    }
    // Tiles draw this far beyond their cell; the tile area's margins are
    // reduced by as much.
    readonly property QtObject tiles: QtObject {
        readonly property real negativeMargins: 3
    }
}
