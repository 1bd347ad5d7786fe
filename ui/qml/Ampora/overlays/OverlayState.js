.pragma library

// The overlay kinds' values, read defensively: a missing `qVisibleOverlay`
// counts as every kind at its "none" value.

function dialog(overlay) {
    return overlay ? overlay.dialogOverlay : 0
}

function status(overlay) {
    return overlay ? overlay.statusOverlay : 0
}

function application(overlay) {
    return overlay ? overlay.applicationOverlay : 0
}

function confirmation(overlay) {
    return overlay ? overlay.confirmationOverlay : 0
}

// True while any kind is not at its "none" value.
function anyOpen(overlay) {
    return dialog(overlay) !== 0 || status(overlay) !== 0 || application(overlay) !== 0 || confirmation(overlay) !== 0
}

// The editor's keyboard shortcuts are on exactly while no overlay is open.
// Read from the kinds, not from the one overlay that just changed its
// visibility: an overlay hidden by another (the about screen under a
// message box) must not switch the shortcuts back on.
function updateKeyboardHandler(overlay, handler) {
    if (handler)
        handler.setEnabled(!anyOpen(overlay))
}
