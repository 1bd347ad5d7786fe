import QtQuick 2.15
import DragHelper 1.0
import com.velorine.ampora.Types 1.0

// The rack's drop area. While something is dragged over the rack it picks
// the component view the drop goes to and the side (before, after,
// replace), shows that through the view's `draggedItemInsertDirection`,
// and on the drop asks the rack to move the selection, insert a component
// from the browser (empty or with a preset), append a component preset, or
// take dropped files.
//
// Three kinds of drag arrive: a component view ("ComponentDrag"), a
// component tile ("application/x-component-name") and a component preset
// ("application/x-component-preset-name") of the browser. Files dragged
// from the desktop ("text/uri-list") are taken as well when every URL is a
// local file; such a drag has no source and goes to the rack's file drop.
DropArea {
    id: root

    property QtObject flickableItem: QtObject {
        readonly property real contentY: 0
    }
    property QtObject layoutItem: null
    property real minComponentHeight: 0
    property bool setDragHelperInternally: false

    readonly property var rackModel: typeof qRack !== "undefined" ? qRack : null
    readonly property var browserModel: typeof qBrowserModel !== "undefined" ? qBrowserModel : null

    keys: ["ComponentDrag", "application/x-component-preset-name", "application/x-component-name", "text/uri-list"]

    function hasFormat(formats, format) {
        return !!formats && Array.prototype.indexOf.call(formats, format) >= 0
    }

    // The drag's keys and MIME formats: a drag inside the editor names its
    // kind in its keys, one from another application in its formats.
    function formatsOf(event) {
        const list = []
        for (const k of (event.keys || []))
            list.push(String(k))
        for (const f of (event.formats || []))
            list.push(String(f))
        return list
    }

    function isBrowserDrag(formats) {
        return hasFormat(formats, "application/x-component-preset-name")
               || hasFormat(formats, "application/x-component-name")
    }

    // A drag of ours, or local files; anything else is refused on entry.
    function acceptable(drag) {
        const formats = formatsOf(drag)
        if (hasFormat(formats, "ComponentDrag") || isBrowserDrag(formats))
            return true
        if (drag.source || !drag.hasUrls || drag.urls.length === 0)
            return false
        for (let i = 0; i < drag.urls.length; ++i) {
            if (!String(drag.urls[i]).startsWith("file:"))
                return false
        }
        return true
    }

    // The URLs as one text for the rack: "," inside a URL as "%2C", the
    // URLs joined by ",".
    function encodedUrls(urls) {
        const list = []
        for (let i = 0; i < urls.length; ++i)
            list.push(String(urls[i]).replace(/,/g, "%2C"))
        return list.join(",")
    }

    function isView(item) {
        return !!item && item.qComponentUI !== undefined && item.draggedItemInsertDirection !== undefined
    }

    function isFixTarget(view) {
        return !!(view && view.qComponentUI && view.qComponentUI.isFix && !view.qComponentUI.canBeDragged)
    }

    // The first view at (dragX, dragY) of `containingItem` or above it, in
    // steps of `minComponentHeight`.
    function findComponent(dragX, dragY, containingItem) {
        if (!containingItem)
            return null
        let y = dragY
        do {
            const child = containingItem.childAt(dragX, y)
            if (isView(child))
                return child
            if (minComponentHeight <= 0)
                break
            y -= minComponentHeight
        } while (y > 0)
        return null
    }

    function resetDropTargetComponent() {
        const target = DragHelper.dropTargetComponent
        if (target) {
            target.draggedItemInsertDirection = QRack.None
            DragHelper.dropTargetComponent = null
        }
    }

    function setTarget(view, direction) {
        resetDropTargetComponent()
        DragHelper.dropTargetComponent = view
        DragHelper.canReplace = false
        view.draggedItemInsertDirection = direction
    }

    function updateDropTarget(source, dragX, dragY, formats) {
        if (!layoutItem)
            return
        const y = dragY + (flickableItem ? flickableItem.contentY : 0)
        const browser = isBrowserDrag(formats)
        let candidate = layoutItem.childAt(dragX, y)
        if (!isView(candidate))
            candidate = null

        const draggedPanel = source && source.draggedQComponentUI ? source.draggedQComponentUI : null
        if (candidate && candidate.qComponentUI && candidate.qComponentUI.isContainer
                && (browser || !(draggedPanel && draggedPanel.isContainer))
                && !(rackModel && rackModel.containerSelected())) {
            const inner = candidate.rackComponent ? candidate.rackComponent.layoutItem : null
            if (inner) {
                const point = layoutItem.mapToItem(inner, dragX, y)
                const member = inner.childAt(point.x, point.y)
                if (isView(member))
                    candidate = member
                else if (point.y > 0)
                    return
                else
                    candidate = null
            }
        }
        if (!candidate)
            candidate = findComponent(dragX, y, layoutItem)

        const panel = candidate ? candidate.qComponentUI : null
        if (panel && (!panel.selected || browser) && candidate !== DragHelper.dropTargetComponent) {
            if (isFixTarget(candidate)) {
                const accepts = panel.acceptsInsertedComponents()
                if (accepts === QComponentUI.AcceptsInsertedComponentsBefore)
                    setTarget(candidate, QRack.InsertBefore)
                else if (accepts === QComponentUI.AcceptsInsertedComponentsAfter)
                    setTarget(candidate, QRack.InsertAfter)
                else
                    resetDropTargetComponent()
                return
            }
            resetDropTargetComponent()
            DragHelper.dropTargetComponent = candidate
            DragHelper.canReplace = browser && !panel.isSplitComponent
        }
        updateDropTargetComponentDragStates(source, dragY)
    }

    function updateDropTargetComponentDragStates(source, dragY) {
        const target = DragHelper.dropTargetComponent
        if (!target || !source || isFixTarget(target))
            return
        let height = target.height
        if (target.qComponentUI && target.qComponentUI.isContainer && target.rackComponent
                && target.rackComponent.dropAreaHeight !== undefined)
            height = target.rackComponent.dropAreaHeight
        const division = DragHelper.canReplace ? 0.33333 : 0.5
        const lower = target.mapToItem(null, 0, height * division).y
        const upper = target.mapToItem(null, 0, height * (1 - division)).y
        const pointer = root.mapToItem(null, 0, dragY).y
        if (pointer < lower)
            target.draggedItemInsertDirection = QRack.InsertBefore
        else if (pointer >= upper)
            target.draggedItemInsertDirection = QRack.InsertAfter
        else if (DragHelper.canReplace)
            target.draggedItemInsertDirection = QRack.Replace
        else
            target.draggedItemInsertDirection = QRack.None
    }

    function followDrag(drag) {
        if (setDragHelperInternally && drag.source) {
            const w = drag.source.width || 0
            const h = drag.source.height || 0
            DragHelper.dimensions = Qt.rect(drag.x - w / 2, drag.y - h / 2, w, h)
        }
        if (drag.source)
            updateDropTarget(drag.source, drag.x, drag.y, formatsOf(drag))
    }

    function endDrag() {
        resetDropTargetComponent()
        if (setDragHelperInternally) {
            DragHelper.dragging = false
            setDragHelperInternally = false
        }
    }

    // What the drop does; answers whether it was taken.
    function handleDrop(drop) {
        if (!rackModel)
            return false
        if (!drop.source) {
            if (!drop.hasUrls || drop.urls.length === 0) {
                console.warn("Rack: a drop without source or files is ignored")
                return false
            }
            rackModel.processDroppedFiles(encodedUrls(drop.urls))
            return true
        }
        const formats = formatsOf(drop)
        const target = DragHelper.dropTargetComponent
        const isPreset = hasFormat(formats, "application/x-component-preset-name")
        const isComponent = hasFormat(formats, "application/x-component-name")
        if (target) {
            const placeholder = target.isPlaceholder === true
            const containerPanel = placeholder && target.rackComponent ? target.rackComponent.qComponentUI : null
            let taken = false
            if (isPreset) {
                const id = parseInt(drop.getDataAsString("application/x-component-preset-componentId"))
                const name = drop.getDataAsString("application/x-component-preset-name")
                const bank = drop.getDataAsString("application/x-component-preset-bank")
                if (isNaN(id)) {
                    console.warn("Rack: a component preset drop without a component id is ignored")
                } else if (placeholder) {
                    rackModel.insertComponent(id, containerPanel, QRack.InsertIntoContainer, name, bank)
                    taken = true
                } else {
                    rackModel.insertComponent(id, target.qComponentUI, target.draggedItemInsertDirection, name, bank)
                    taken = true
                }
            } else if (isComponent) {
                const id = componentId(drop.getDataAsString("application/x-component-name"))
                if (id < 0) {
                    console.warn("Rack: a component drop of an unknown component is ignored")
                } else if (placeholder) {
                    rackModel.insertComponent(id, containerPanel, QRack.InsertIntoContainer)
                    taken = true
                } else {
                    rackModel.insertComponent(id, target.qComponentUI, target.draggedItemInsertDirection)
                    taken = true
                }
            } else if (drop.source.draggedQComponentUI !== undefined) {
                if (placeholder)
                    target.triggerDropped()
                else
                    rackModel.moveComponent(target.qComponentUI, target.draggedItemInsertDirection)
                taken = true
            }
            resetDropTargetComponent()
            return taken
        }
        if (isPreset) {
            const id = parseInt(drop.getDataAsString("application/x-component-preset-componentId"))
            if (isNaN(id)) {
                console.warn("Rack: a component preset drop without a component id is ignored")
                return false
            }
            rackModel.appendComponentPreset(id, drop.getDataAsString("application/x-component-preset-name"),
                                            drop.getDataAsString("application/x-component-preset-bank"))
            return true
        }
        if (isComponent && rackModel.getNumberOfNonFixComponents() === 0) {
            const id = componentId(drop.getDataAsString("application/x-component-name"))
            if (id < 0)
                return false
            rackModel.insertComponent(id, null, QRack.InsertAfter)
            return true
        }
        return false
    }

    function componentId(name) {
        if (!name || !browserModel || !browserModel.componentModel)
            return -1
        const id = browserModel.componentModel.getComponentId(name)
        return id === undefined || id === null ? -1 : id
    }

    onEntered: {
        if (!acceptable(drag)) {
            drag.accepted = false
            return
        }
        if (!DragHelper.dragging) {
            DragHelper.dragging = true
            setDragHelperInternally = true
        }
        followDrag(drag)
    }
    onPositionChanged: followDrag(drag)
    onExited: endDrag()
    onDropped: {
        const taken = handleDrop(drop)
        if (taken)
            drop.accept()
        endDrag()
    }
}
