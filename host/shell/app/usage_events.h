#pragma once

// The usage events of the product. Each one is handed to the tracking
// client with the rack database of the instance that sends it as context,
// so that the providers (usage_providers.h) describe that instance. The
// client queues an event only while it runs and the user allows usage
// data; otherwise these calls do nothing. None of them throws.

namespace VL::ORA::DB {
class Database;
}

namespace VL::ORA::APP {

// "Content load" of a component preset from a component panel: "Content
// type" "Component preset", "Content loaded from factory" 1 for factory
// content, "Preset load source" "Context menu" or "Browser".
void trackContentLoad(VL::ORA::DB::Database* context, bool fromFactory, bool fromContextMenu);
// "Content save" of a component preset.
void trackContentSave(VL::ORA::DB::Database* context);
// "Content load" of a rack preset from the browser.
void trackRackPresetLoad(VL::ORA::DB::Database* context, bool fromFactory);
// "Content save" of a rack preset.
void trackRackPresetSave(VL::ORA::DB::Database* context);
// "Chunk load" after the host's state was taken, "Chunk save" after it was
// handed out.
void trackChunkLoad(VL::ORA::DB::Database* context);
void trackChunkSave(VL::ORA::DB::Database* context);
// "Application end" (event kind 1) when the rack database shuts down.
void trackApplicationEnd(VL::ORA::DB::Database* context);

}  // namespace VL::ORA::APP
