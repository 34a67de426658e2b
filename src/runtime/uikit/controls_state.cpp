#include "runtime/uikit/controls_state.h"

#include "runtime/core/env.h"

namespace vh {

UiControlsState& ui_controls_state(Environment& env) { return env.frameworks.ui_controls.get(); }

}  // namespace vh
