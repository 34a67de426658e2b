// The least of raising that dispatch needs: with no guest handler machinery yet, every raised
// exception is an uncaught one and ends the emulation with the termination text. The unwinder
// over the guest's handler chain replaces this body.
#include "runtime/objc/exception.h"

#include <string>

#include "runtime/objc/objc_env.h"


namespace vh {

void objc_raise_exception(Environment& env, std::string_view name, const std::string& reason) {
  env_guest_crash(env, "Terminating app due to uncaught exception '" + std::string(name) + "', reason: '" + reason + "'");
}

}  // namespace vh
