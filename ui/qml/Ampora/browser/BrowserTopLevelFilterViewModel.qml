import QtQml 2.15
import com.velorine.ampora.Types 1.0

// What the search-and-user-filter row shows and edits: a page's search text
// and its "only my presets" switch.
QtObject {
    required property UserEditableString searchText
    required property UserEditableBool filterByUserSaved
}
