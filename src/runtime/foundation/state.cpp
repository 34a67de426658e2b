// Foundation's states in the Environment, each made on first use.
#include "runtime/foundation/state.h"

#include "runtime/core/env.h"
#include "runtime/foundation/collections_state.h"
#include "runtime/foundation/services.h"

namespace vh {

FoundationState& env_foundation(Environment& env) { return env.frameworks.foundation.get(); }
CollectionsState& env_collections(Environment& env) { return env.frameworks.collections.get(); }
FoundationServicesState& env_foundation_services(Environment& env) { return env.frameworks.services.get(); }

}  // namespace vh
