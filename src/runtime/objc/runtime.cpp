// The runtime in the Environment (made on first use) and its exported data symbols.
#include "runtime/objc/runtime.h"

#include "runtime/core/env.h"

namespace vh {

ObjcRuntime& objc_runtime(Environment& env) { return env.objc.get(); }

namespace {
GuestAddr empty_cache(Environment& env) { return objc_runtime(env).empty_cache; }
GuestAddr empty_vtable(Environment& env) { return objc_runtime(env).empty_vtable; }
constexpr DataSymbolEntry kRuntimeDataSymbols[] = {
    {"__objc_empty_cache", &empty_cache},
    {"__objc_empty_vtable", &empty_vtable},
};
}  // namespace

std::span<const DataSymbolEntry> objc_data_symbols() { return kRuntimeDataSymbols; }

}  // namespace vh
