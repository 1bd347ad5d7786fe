import QtQml 2.12
import com.velorine.VelorineControlSuite 1.0

// How a list or grid drags its items and accepts drops. Sizes in pixels,
// speeds in pixels per second.
QtObject {
    id: root

    // Dragging items out of the view is on.
    property bool enabled: false
    // The MIME types the view accepts for drops; a drag inside the view
    // works only when one of them is among the types `mimeDataForItem`
    // gives.
    property var acceptedKeys: []
    // (item, index) -> { "mime/type": data, ... } for the dragged item.
    property var mimeDataForItem: function(item, index) { return undefined }
    // Edge zones that start automatic scrolling during a drag.
    property real autoScrollBorderHeight: 12
    property real autoScrollBorderWidth: 24
    // The greatest automatic scrolling speed.
    property real autoScrollVelocity: 400
    // Rendered as the drag image; without it the dragged item itself is.
    property VCTSListDragDelegate delegate: null
    // Shown between items while a drop is possible.
    property VCTSDropIndicator dropIndicator: null
}
