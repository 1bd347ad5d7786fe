import QtQuick 2.15
import Dimensions 1.0

// The frame of the amplifier panels: a taller face whose knob row is laid
// out from `knobLayout`, a list of knob widths and gaps ("spaceS" a small
// gap, "spaceL" a large one) starting and ending with a knob. The large
// gaps take whatever room the knobs and the small gaps leave between the
// first and the last centre, held in whole pixels; the last large gap takes
// what the rounding leaves.
RackComponent {
    id: root

    readonly property int knobM: Dimensions.knobM
    readonly property int knobS: Dimensions.knobS
    property int labelsOffset: 28
    property var knobLayout: []
    readonly property var knobWidths: (Array.isArray(knobLayout) ? knobLayout : [])
                                      .filter(entry => typeof entry === "number")
    readonly property var knobSpacings: (Array.isArray(knobLayout) ? knobLayout : [])
                                        .filter(entry => typeof entry === "string")
                                        .map(entry => entry === "spaceL" ? knobLargeDistance : knobSmallDistance)
    readonly property int numberOfSmallSpaces: (Array.isArray(knobLayout) ? knobLayout : [])
                                               .filter(entry => entry === "spaceS").length
    readonly property int numberOfLargeSpaces: (Array.isArray(knobLayout) ? knobLayout : [])
                                               .filter(entry => entry === "spaceL").length
    property int knobSmallDistance: 50
    readonly property int knobLargeDistance: {
        if (numberOfLargeSpaces === 0 || knobWidths.length === 0)
            return 0
        const sum = knobWidths.reduce((a, b) => a + b, 0)
        return Math.round((lastKnobCenterX - firstKnobCenterX - numberOfSmallSpaces * knobSmallDistance
                           + knobWidths[0] / 2 + knobWidths[knobWidths.length - 1] / 2 - sum) / numberOfLargeSpaces)
    }
    readonly property var knobCenterXs: {
        const centres = []
        for (let i = 0; i < knobWidths.length; ++i) {
            if (i === 0)
                centres.push(firstKnobCenterX)
            else
                centres.push(centres[i - 1] + (knobWidths[i - 1] + knobWidths[i]) / 2
                             + (knobSpacings[i - 1] !== undefined ? knobSpacings[i - 1] : knobSmallDistance))
        }
        // A large gap that does not come out whole: the last large gap takes
        // the remainder, so the last knob still stands at lastKnobCenterX.
        const spaces = (Array.isArray(knobLayout) ? knobLayout : []).filter(entry => typeof entry === "string")
        const lastLarge = spaces.lastIndexOf("spaceL")
        if (lastLarge >= 0 && centres.length > 1) {
            const remainder = lastKnobCenterX - centres[centres.length - 1]
            for (let i = lastLarge + 1; i < centres.length; ++i)
                centres[i] += remainder
        }
        return centres
    }

    readonly property var parameters: qComponentUI && qComponentUI.parameters ? qComponentUI.parameters : ({})

    // The parameter of `id`, or the inert one when the panel lacks it.
    function param(id) {
        const p = parameters[id]
        return p ? p : dummyParam
    }
    // A value of the colour scheme, or `fallback` where the scheme lacks it.
    function schemeValue(key, fallback) {
        const scheme = componentColorScheme
        return scheme && scheme[key] !== undefined && scheme[key] !== null ? scheme[key] : fallback
    }

    midHeight: 125
    midCenterY: 61
}
