// Foundation's states in the Environment, each made on first use.
#include "runtime/foundation/state.h"

#include "runtime/core/env.h"
#include "runtime/foundation/collections_state.h"
#include "runtime/foundation/services.h"

namespace vh {

FoundationState& env_foundation(Environment& env) { return env_state<FoundationState>(env); }
CollectionsState& env_collections(Environment& env) { return env_state<CollectionsState>(env); }
FoundationServicesState& env_foundation_services(Environment& env) { return env_state<FoundationServicesState>(env); }

}  // namespace vh
