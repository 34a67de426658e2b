// How the core modules reach their parts of the one Environment. The environment module
// defines the Environment and these accessors; modules that only need a part take it through
// them, so they do not depend on the Environment's layout.
#pragma once

namespace vh {

struct Environment;
class Cpu;
class StaticDataRegion;
struct GuestCodeCache;

Cpu& env_cpu(Environment& env);
StaticDataRegion& env_static_data(Environment& env);
GuestCodeCache& env_guest_code(Environment& env);

}  // namespace vh
