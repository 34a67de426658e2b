// The process assembly above the libraries: env_new (declared in core/env.h with the
// Environment) builds the process from the catalog and lets each library fill its hooks.
#pragma once

namespace vh {

struct Environment;

// Lets every library fill its entries of the core's hooks (core/hooks.h). env_new calls it;
// tests that build an Environment of their own call it too.
void process_install_hooks(Environment& env);

}  // namespace vh
