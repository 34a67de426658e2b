// UIKit fills Core Animation's table of what it reads of the views (runtime/ca/view_source.h).
#pragma once

namespace vh {

struct Environment;

// Called when the process is assembled, before the app runs.
void uikit_install_ca_view_source(Environment& env);

}  // namespace vh
