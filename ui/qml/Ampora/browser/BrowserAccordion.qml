import QtQuick 2.12
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0

// One tag filter of the rack browser: a section titled with its category
// whose body stacks the accordion's tag clouds, each with its own
// multi-tag selection. `tagSummary` is the middle of the header, where the
// filter stack shows the picked tags while the section is closed.
GlimmarAccordion {
    id: root

    property BrowserAccordionViewModel model: null
    property alias tagSummary: headerItem.body

    text: model ? model.name : ""

    header: GlimmarAccordionHeaderMedium {
        id: headerItem

        // Above the header button's mouse area: what the header shows can
        // take clicks of its own (a click elsewhere still reaches the
        // button).
        z: 1
    }

    body: Column {
        objectName: "AccordionClouds"
        spacing: Glimmar.dimensions.spacing.medium

        Repeater {
            model: root.model ? root.model.tagClouds : null

            GlimmarPanel {
                width: root.width
                color: "transparent"
                bottomPadding: Glimmar.dimensions.padding.large

                BrowserTagCloud {
                    objectName: "AccordionCloud"
                    width: root.width
                    model: display
                    selectionHelper: BrowserMultiTagSelectionModelHelper {}
                }
            }
        }
    }
}
