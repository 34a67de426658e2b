// The process: the Environment built around the app from the libraries' catalogs, and its run.
#include "runtime/process/env.h"

#include "common/panic.h"
#include "common/text.h"
#include "runtime/core/run_loop.h"
#include "runtime/cxx/exception.h"
#include "runtime/cxx/state.h"
#include "runtime/foundation/collections_state.h"
#include "runtime/foundation/exception.h"
#include "runtime/foundation/services.h"
#include "runtime/foundation/state.h"
#include "runtime/audio/audioqueue/pump.h"
#include "runtime/gles/glkit.h"
#include "runtime/gles/gl_entry.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/startup.h"
#include "runtime/objc/load.h"
#include "runtime/objc/objc_hooks.h"
#include "runtime/objc/registry.h"
#include "runtime/process/catalog.h"
#include "runtime/uikit/ca_view_source.h"
#include "runtime/uikit/device_family.h"
#include "runtime/uikit/frame_tick.h"

namespace vh {

std::string EmulatorError::display() const {
  switch (kind) {
    case Kind::MachO:
      return macho_error_display(macho);
    case Kind::Engine:
      return "unicorn: " + cpu_error_name(engine_code);
    case Kind::Message:
      break;
  }
  return message;
}

void process_install_hooks(Environment& env) {
  objc_install_core_hooks(env);
  libc_install_core_hooks(env);
  gles_install_core_hooks(env);
  glkit_install_ui_hooks(env);
  ui_install_run_loop_hooks(env);
  uikit_install_ca_view_source(env);
  audio_install_core_hooks(env);
  libc_install_objc_hooks(env);
  cxx_install_objc_hooks(env);
  foundation_install_objc_hooks(env);
}

std::variant<std::unique_ptr<Environment>, EmulatorError> env_new(AppBundle bundle, MachOImage image,
                                                                  const EnvExtras& extras) {
  CpuKind kind = image.cpu.kind;
  if (kind == CpuKind::Arm64) return EmulatorError::from_message(macho_arm64_refusal(path_text(bundle.executable)));
  if (kind != CpuKind::ArmV6 && kind != CpuKind::ArmV7 && kind != CpuKind::ArmV7s)
    return EmulatorError::from_message("unsupported cpu " + macho_cpu_type_display(image.cpu) +
                                       ": only 32-bit ARM apps (armv6, armv7, armv7s) run");
  // A malformed executable is refused before anything of it reaches guest memory.
  if (auto problem = dyld_check_image(image)) return EmulatorError::from_message("malformed executable: " + *problem);

  auto env = std::make_unique<Environment>();
  env->ipad = ui_info_plist_device_family(bundle.info_plist);
  int engine_error = 0;
  env->cpu = Cpu::create(&engine_error);
  if (!env->cpu) return EmulatorError{EmulatorError::Kind::Engine, {}, engine_error, {}};
  env->options.plain_engine = extras.plain_engine.value_or(env_plain_engine_requested());
  env->cpu->set_plain(env->options.plain_engine);
  env_install_svc_hook(*env);
  process_install_hooks(*env);
  env->fs = fs_new(bundle.folder, bundle.sandbox, bundle_folder_name(bundle),
                   bundle_info_string(bundle, "CFBundleExecutable").value_or(""));
  env->bundle = std::move(bundle);
  std::vector<ModuleTables> modules = process_module_tables();
  modules.insert(modules.end(), extras.modules.begin(), extras.modules.end());
  env->linker = dyld_linker_new(std::move(image), modules);
  env->start_instant = std::chrono::steady_clock::now();
  env->last_thread_turn = env->start_instant;
  env->static_data.set_pointer(kStaticDataBase);

  dyld_load_segments(*env);
  dyld_register_host_trampoline(*env, "<return to host>", &dyld_return_trampoline_guard);
  objc_register_host_classes_from(*env, process_class_tables(), process_category_lists());
  if (auto failure = dyld_bind_imports(*env)) return EmulatorError::from_message(*failure);
  objc_load_image_metadata(*env);
  return env;
}

std::vector<std::string> env_unanswered_selectors(Environment& env) { return objc_unanswered_selectors(env); }

void env_write_start_block(Environment& env) {
  const GuestFileSystem& fs = env.fs;
  std::string exe = fs.bundle_path + "/" + fs.executable_name;
  const std::string strings[] = {
      exe,
      "executable_path=" + exe,
      "HOME=" + fs.home_path,
      "TMPDIR=" + fs.home_path + "/tmp/",
      "USER=mobile",
      "PATH=/usr/bin:/bin:/usr/sbin:/sbin",
  };
  GuestAddr at[6];
  for (int i = 0; i < 6; i++) {
    at[i] = mem_static_alloc(env, GuestSize(strings[i].size() + 1));
    env.mem().write_cstr(at[i], strings[i]);
  }
  const uint32_t block[10] = {1, at[0], 0, at[2], at[3], at[4], at[5], 0, at[1], 0};
  for (int i = 0; i < 10; i++) env.mem().write_u32(kMainStackTop + 4 * i, block[i]);
  Cpu& cpu = *env.cpu;
  cpu.set_sp(kMainStackTop);
  cpu.set_reg(0, 1);
  cpu.set_reg(1, kStartArgv);
  cpu.set_reg(2, kStartEnvp);
  cpu.set_reg(3, kStartApple);
  env.guest_environ = kStartEnvp;
  libc_start_environment(env);
}

void env_run_app(Environment& env) {
  try {
    env_write_start_block(env);
    objc_call_load_methods(env);
    for (GuestAddr init : dyld_module_initializers(env))
      env_call_guest(env, init, {1, kStartArgv, kStartEnvp, kStartApple});
    env.cpu->set_lr(kReturnToHost);
    env.cpu->set_pc(env.linker.entry);
    env_run_until_return(env);
    libc_exit_process(env, env.cpu->get_reg(0));
  } catch (const GuestUnwindSignal& signal) {
    // No dispatch owned the target frame: the code that jumped or threw was called by the
    // emulator itself (a +load method, an initialiser, an exit handler after main returned), and
    // the frame lies outside it, where no guest code runs.
    env_guest_crash(env, std::string(signal.jump ? "longjmp" : "a guest exception") + " to the frame at SP " +
                             hex_text(signal.handler_sp) + ", outside every running guest call");
  }
}

}  // namespace vh
