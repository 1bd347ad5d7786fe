// The level meters' gauge style without tick labels.
import QtQuick 2.15

LevelMeterStyleWithLabels {
    tickmarkLabel: Item {
    }
}
