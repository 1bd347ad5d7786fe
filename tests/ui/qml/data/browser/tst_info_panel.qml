import QtQuick 2.15
import QtTest 1.2
import com.velorine.Glimmar 1.0
import "qrc:/Ampora/browser"

Item {
    id: scene

    width: 700
    height: 720

    Rectangle {
        anchors.fill: parent
        color: Glimmar.theme.surface00
    }

    Component {
        id: panelComponent

        BrowserInfoPanel {
            x: 40
            y: 20
            width: 600
        }
    }

    TestCase {
        id: testCase

        name: "BrowserInfoPanel"
        when: windowShown

        readonly property var tagTree: ({ "Genres": ["Rock", "Jazz", "Blues", "Metal", "Funk"],
                                          "Amplifiers": ["Clean", "Crunch", "Lead"],
                                          "Effects": ["Delay", "Reverb"], "Moods": ["Dark", "Bright"],
                                          "Rooms": ["Small", "Large"], "Styles": ["Old", "New"] })

        property var browser: null

        function init() {
            browserFixture.reset()
        }

        // Presets "user" (writable, no author), "factory", "markup" and
        // "long"; the panel shows `shown`.
        function makePanel(shown, height) {
            var browser = browserFixture.browser({
                tagTree: tagTree,
                metadata: [
                    { id: "user", name: "My Crunch", author: "", vendor: "Me", writeable: true,
                      tags: { "Genres": ["Rock"] } },
                    { id: "factory", name: "Factory Lead", author: "Ann", vendor: "Velorine", writeable: false,
                      tags: { "Genres": ["Jazz"] } },
                    { id: "markup", name: "<b>x</b>", author: "<i>y</i>", vendor: "v", writeable: true },
                    { id: "long", name: "N".repeat(200), author: "A".repeat(100), vendor: "V".repeat(100),
                      writeable: true }
                ] })
            browserFixture.showPresets(browser, shown)
            testCase.browser = browser
            var properties = { model: browser.infoPanelModel }
            if (height !== undefined)
                properties.height = height
            var panel = createTemporaryObject(panelComponent, scene, properties)
            waitForRendering(panel)
            return panel
        }

        function test_aUserPresetIsEditable() {
            var panel = makePanel(["user"])
            compare(findChild(panel, "InfoNameLabel").text, "My Crunch")
            // No author reads "by -".
            compare(findChild(panel, "InfoAuthorEdit").text, "-")
            verify(!findChild(panel, "ReadOnlyText").visible)
            verify(findChild(panel, "InfoNameEditIcon").visible)
            verify(findChild(panel, "AddTagButton").visible)
            verify(findChild(panel, "FirstLevelCloud").enabled)
            verify(!findChild(panel, "VendorField").readOnly)
            verify(!findChild(panel, "InfoComment").readOnly)
            grabImage(scene).save(browserFixture.screenshotPath("info_panel_user"))
        }

        function test_aFactoryPresetIsReadOnly() {
            var panel = makePanel(["factory"])
            verify(findChild(panel, "ReadOnlyText").visible)
            compare(findChild(panel, "ReadOnlyText").text, "READ ONLY")
            verify(!findChild(panel, "InfoNameEditIcon").visible)
            verify(!findChild(panel, "InfoNameEdit").enabled)
            verify(!findChild(panel, "AddTagButton").visible)
            verify(!findChild(panel, "FirstLevelCloud").enabled)
            verify(findChild(panel, "VendorField").readOnly)
            verify(findChild(panel, "AuthorField").readOnly)
            verify(findChild(panel, "InfoComment").readOnly)
            compare(findChild(panel, "InfoAuthorEdit").text, "Ann")
            grabImage(scene).save(browserFixture.screenshotPath("info_panel_factory"))
        }

        function test_severalPresetsShowTheMultipleSelectionNote() {
            var panel = makePanel(["user", "factory"])
            verify(findChild(panel, "MultipleItemsTitle").visible)
            compare(findChild(panel, "MultipleItemsTitle").text, "Multiple items selected")
            verify(findChild(panel, "MultipleItemsHint").visible)
            var node = findChild(panel, "InfoTagTreeNode")
            verify(node === null || !node.visible)
        }

        function test_textsShowLiterally_data() {
            return [
                { tag: "markup", id: "markup", name: "<b>x</b>", author: "<i>y</i>" },
                { tag: "long", id: "long", name: "N".repeat(200), author: "A".repeat(100) }
            ]
        }

        function test_textsShowLiterally(data) {
            var panel = makePanel([data.id])
            var name = findChild(panel, "InfoNameLabel")
            compare(name.text, data.name)
            compare(findChild(panel, "InfoAuthorEdit").text, data.author)
            // The name never pushes the close button out of the panel.
            var close = findChild(panel, "InfoCloseButton")
            verify(close.mapToItem(panel, close.width, 0).x <= panel.width)
            verify(close.visible)
        }

        function test_lengthLimitsRefuseTheNextCharacter() {
            var panel = makePanel(["user"])
            mouseClick(findChild(panel, "AddTagButton"))
            var tagField = findChild(panel, "NewTagField")
            verify(tagField.activeFocus)
            for (var i = 0; i < 24; ++i)
                keyClick(Qt.Key_T)
            compare(tagField.text.length, 23)
            keyClick(Qt.Key_Escape)
            compare(tagField.text, "")
            verify(!tagField.visible)

            var author = findChild(panel, "AuthorField")
            author.forceActiveFocus()
            var field = findChild(author, "BrowserTextFieldInput")
            field.selectAll()
            for (i = 0; i < 101; ++i)
                keyClick(Qt.Key_A)
            compare(field.text.length, 100)
            keyClick(Qt.Key_Return)
            compare(panel.model.presetAuthor.value.length <= 100, true)
        }

        function test_escapeRestoresTheVendor() {
            var panel = makePanel(["user"])
            var vendor = findChild(panel, "VendorField")
            var field = findChild(vendor, "BrowserTextFieldInput")
            mouseClick(field)
            verify(field.activeFocus)
            field.selectAll()
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Y)
            compare(field.text, "xy")
            keyClick(Qt.Key_Escape)
            compare(field.text, "Me")
            verify(field.activeFocus)
            compare(panel.model.presetVendor.value, "Me")
        }

        function test_anotherPresetScrollsTheTagsToTheTop() {
            var panel = makePanel(["user"], 420)
            var scroll = findChild(panel, "InfoBodyScroll")
            verify(scroll.contentHeight > scroll.height)
            scroll.contentY = scroll.contentHeight - scroll.height
            verify(scroll.contentY > 0)
            browserFixture.showPresets(browser, ["long"])
            compare(scroll.contentY, 0)
        }

        function test_closeAndAuthorEdits() {
            var panel = makePanel(["user"])
            var closed = 0
            panel.closed.connect(function () { ++closed })
            mouseClick(findChild(panel, "InfoCloseButton"))
            compare(closed, 1)
            var header = findChild(panel, "InfoHeader")
            // Finishing with the placeholder writes nothing.
            header.editAuthor("-")
            compare(panel.model.presetAuthor.value, "")
            header.editAuthor("Bob")
            compare(panel.model.presetAuthor.value, "Bob")
        }
    }
}
