.pragma library

// The panel documents that did not load and have been reported: the rack
// names each once, however many views (and rebuilt views) show it.
var reported = {}

function reportOnce(document, text) {
    if (reported[document] === true)
        return false
    reported[document] = true
    console.warn(text)
    return true
}
