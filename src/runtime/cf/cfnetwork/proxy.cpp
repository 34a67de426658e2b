// Running a proxy auto-configuration script or file, as a device without proxies answers it: no
// script runs and nothing is fetched; the run-loop source the call makes tells the client, on the
// first pass of the main run loop after the app adds it, that the target is reached without a
// proxy (the list CFNetworkCopyProxiesForURL answers), once.
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

struct CfProxyRunState {
  GuestAddr callback = 0;  // callback(info, proxy list, error)
  GuestAddr info = 0, release = 0;
  bool done = false;
};
VH_HOST_STATE_ACCESSORS(CfProxyRunState, cfproxyrun)

using namespace cf_detail;

namespace {

CfProxyRunState* run_state(Environment& env, GuestAddr run) {
  return run ? objc_host_object_get_cfproxyrun(objc_runtime(env), run) : nullptr;
}

bool run_ready(Environment& env, GuestAddr run) {
  CfProxyRunState* s = run_state(env, run);
  return s && !s->done;
}
void run_perform(Environment& env, GuestAddr run) {
  CfProxyRunState* s = run_state(env, run);
  if (!s || s->done) return;
  s->done = true;
  GuestAddr callback = s->callback, info = s->info;
  if (!callback) return;
  GuestAddr proxies = objc_autorelease(env, cf_network_no_proxies(env));
  env_call_guest(env, callback, {info, proxies, 0});
}

GuestAddr execute(Environment& env, GuestAddr callback, GuestAddr context) {
  CfClientInfo client = read_client_context(env, context);
  CfProxyRunState s{callback, client.info, client.release, false};
  GuestAddr run = objc_alloc_instance(env, objc_class_by_name(env, "__CFProxyAutoConfigurationRun"));
  objc_host_object_insert_cfproxyrun(objc_runtime(env), run, s);
  GuestAddr source = cf_run_loop_source_new_host(env, 0, run, {&run_ready, &run_perform});
  objc_release(env, run);  // the source holds it
  return source;
}

GuestAddr CFNetworkExecuteProxyAutoConfigurationScript(Environment& env, GuestAddr, GuestAddr, GuestAddr callback,
                                                       GuestAddr context) {
  return execute(env, callback, context);
}
GuestAddr CFNetworkExecuteProxyAutoConfigurationURL(Environment& env, GuestAddr, GuestAddr, GuestAddr callback,
                                                    GuestAddr context) {
  return execute(env, callback, context);
}

void Run_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (CfProxyRunState* s = run_state(env, self); s && s->release) {
    GuestAddr release = std::exchange(s->release, 0), info = s->info;
    env_call_guest(env, release, {info});
  }
  objc_free_object(env, self);
}

constexpr HostFunctionEntry kProxyRunFunctions[] = {
    {"_CFNetworkExecuteProxyAutoConfigurationScript", host_fn<&CFNetworkExecuteProxyAutoConfigurationScript>},
    {"_CFNetworkExecuteProxyAutoConfigurationURL", host_fn<&CFNetworkExecuteProxyAutoConfigurationURL>},
};
constexpr HostMethod kRunMethods[] = {
    {"dealloc", host_fn<&Run_dealloc>},
};
constexpr HostClassDescriptor kProxyRunClasses[] = {
    {"__CFProxyAutoConfigurationRun", {}, kRunMethods, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> cfnetwork_proxy_functions() { return kProxyRunFunctions; }
std::span<const HostClassDescriptor> cfnetwork_proxy_classes() { return kProxyRunClasses; }

}  // namespace vh
