.pragma library

// The one rule of the buttons' colours: the colour-state object's
// `activeHovered`, `inactiveHovered`, `active` or `inactive` by pointer and
// checked state. Without a colour-state object (or a colour it lacks) the
// fallback.
function stateColor(scheme, hovered, checked, fallback) {
    if (!scheme || typeof scheme !== "object")
        return fallback
    var name = hovered ? (checked ? "activeHovered" : "inactiveHovered") : (checked ? "active" : "inactive")
    var c = scheme[name]
    return c !== undefined && c !== null ? c : fallback
}

// A parameter's value inverted: a switch's true and false, a number's 1 and
// 0 (above 0.5 counts as on).
function inverted(value) {
    if (typeof value === "boolean")
        return !value
    var v = Number(value)
    return isFinite(v) && v > 0.5 ? 0 : 1
}
