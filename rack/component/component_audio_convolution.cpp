#include "rack/component/component_audio_convolution.h"

#include "rack/component/component.h"
#include "rack/database/audio_rack.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/ui_database.h"

namespace VL::ORA::COMP {

// Both look-ups use only inline accessors of the database layer, so this
// library does not link against it.
ConvolutionClientRegistry* convolutionClientsOf(const Component* component) {
  VL::ORA::DB::Rack* rack = component != nullptr ? component->rack() : nullptr;
  return rack != nullptr ? &rack->audioRack() : nullptr;
}

UserMessageSink* userMessagesOf(const VL::ORA::DB::DatabaseOwner& owner) {
  VL::ORA::DB::Database* database = owner.database();
  return database != nullptr ? database->uiDatabase() : nullptr;
}

}  // namespace VL::ORA::COMP
