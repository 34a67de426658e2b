#include "runtime/uikit/controls_state.h"

#include "runtime/core/env.h"

namespace vh {

UiControlsState& ui_controls_state(Environment& env) { return env_state<UiControlsState>(env); }

}  // namespace vh
