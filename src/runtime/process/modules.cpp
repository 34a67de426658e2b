#include "runtime/process/modules.h"

#include "runtime/guestcode/guest_code.h"
#include "runtime/libc/ctype.h"
#include "runtime/libc/format.h"
#include "runtime/libc/locks.h"
#include "runtime/libc/dispatch.h"
#include "runtime/libc/math.h"
#include "runtime/libc/memory.h"
#include "runtime/libc/mod.h"
#include "runtime/libc/numconv.h"
#include "runtime/libc/pthread.h"
#include "runtime/libc/signal.h"
#include "runtime/libc/posix.h"
#include "runtime/libc/dirent.h"
#include "runtime/libc/paths.h"
#include "runtime/libc/socket.h"
#include "runtime/libc/system.h"
#include "runtime/libc/mach.h"
#include "runtime/libc/dl.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/stdlib.h"
#include "runtime/libc/string.h"
#include "runtime/cxx/exception.h"
#include "runtime/cxx/libcxx.h"
#include "runtime/cxx/libcxx_io.h"
#include "runtime/cxx/stdexcept.h"
#include "runtime/cxx/stream.h"
#include "runtime/cxx/string.h"
#include "runtime/cxx/support.h"
#include "runtime/cxx/typeinfo.h"
#include "runtime/libc/sync.h"
#include "runtime/frameworks/cf/cf.h"
#include "runtime/frameworks/cfnetwork/cfnetwork.h"
#include "runtime/frameworks/cg/cgpath.h"
#include "runtime/frameworks/cg/color.h"
#include "runtime/frameworks/cg/context.h"
#include "runtime/frameworks/cg/font.h"
#include "runtime/frameworks/cg/data_provider.h"
#include "runtime/frameworks/cg/draw_image.h"
#include "runtime/frameworks/cg/geometry.h"
#include "runtime/frameworks/cg/gradient.h"
#include "runtime/frameworks/cg/image.h"
#include "runtime/frameworks/cg/layer.h"
#include "runtime/frameworks/cg/paint.h"
#include "runtime/frameworks/cg/path.h"
#include "runtime/foundation/functions.h"
#include "runtime/foundation/lock.h"
#include "runtime/foundation/netobj.h"
#include "runtime/libc/time.h"
#include "runtime/foundation/string.h"
#include "runtime/frameworks/audio/audio_c.h"
#include "runtime/frameworks/audio/openal.h"
#include "runtime/frameworks/audioqueue/audioqueue.h"
#include "runtime/frameworks/devices/devices.h"
#include "runtime/frameworks/addressbook/addressbook.h"
#include "runtime/frameworks/eventkit/eventkit.h"
#include "runtime/frameworks/systemconfiguration/reachability.h"
#include "runtime/frameworks/localnet/localnet.h"
#include "runtime/frameworks/gamekit/gamekit.h"
#include "runtime/frameworks/iad/iad.h"
#include "runtime/frameworks/mediaplayer/mediaplayer.h"
#include "runtime/frameworks/audiounit/audiounit.h"
#include "runtime/gles/eagl.h"
#include "runtime/gles/es1.h"
#include "runtime/gles/mod.h"
#include "runtime/gles/tex.h"
#include "runtime/frameworks/audio/session.h"
#include "runtime/frameworks/audioconverter/audioconverter.h"
#include "runtime/frameworks/audiofile/audiofile.h"
#include "runtime/frameworks/extaudiofile/extaudiofile.h"
#include "runtime/frameworks/sqlite/sqlite.h"
#include "runtime/frameworks/zlib/zlib.h"
#include "runtime/frameworks/commoncrypto/commoncrypto.h"
#include "runtime/frameworks/security/security.h"
#include "runtime/frameworks/libxml2/tree.h"
#include "runtime/frameworks/xpath/xpath.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/runtime_api.h"
#include "runtime/objc/unwind.h"
#include "runtime/objc/weak.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/image_context.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/mod.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/quartz_anim.h"

namespace vh {

namespace {

// One line per module.
constexpr ModuleTables kModules[] = {
    {"guestcode/float_routines", nullptr, &guestcode_float_symbols},
    {"libc/memory", &libc_memory_functions, nullptr},
    {"libc/mod", &libc_mod_functions, &libc_mod_data_symbols},
    {"libc/string", &libc_string_functions, nullptr},
    {"libc/stdlib", &libc_stdlib_functions, nullptr},
    {"libc/numconv", &libc_numconv_functions, nullptr},
    {"libc/stdio", &libc_stdio_functions, &libc_stdio_data_symbols},
    {"libc/format", &libc_format_functions, nullptr},
    {"libc/pthread", &libc_pthread_functions, &libc_pthread_data_symbols},
    {"libc/sync", &libc_sync_functions, nullptr},
    {"foundation/lock", &foundation_lock_functions, nullptr},
    {"libc/locks", &libc_locks_functions, nullptr},
    {"libc/dispatch", &libc_dispatch_functions, &libc_dispatch_data_symbols},
    {"libc/math", &libc_math_functions, nullptr},
    {"libc/time", &libc_time_functions, nullptr},
    {"libc/ctype", &libc_ctype_functions, &libc_ctype_data_symbols},
    {"libc/signal", &libc_signal_functions, &libc_signal_data_symbols},
    {"libc/posix", &libc_posix_functions, nullptr},
    {"libc/dirent", &libc_dirent_functions, nullptr},
    {"libc/paths", &libc_paths_functions, nullptr},
    {"libc/socket", &libc_socket_functions, nullptr},
    {"libc/system", &libc_system_functions, &libc_system_data_symbols},
    {"libc/mach", &libc_mach_functions, &libc_mach_data_symbols},
    {"libc/dl", &libc_dl_functions, nullptr},
    {"objc/msgsend", &objc_msgsend_functions, nullptr},
    {"objc/lifecycle", &objc_lifecycle_functions, nullptr},
    {"objc/runtime", nullptr, &objc_data_symbols},
    {"objc/blocks", &objc_blocks_functions, &objc_blocks_data_symbols},
    {"objc/weak", &objc_weak_functions, nullptr},
    {"objc/runtime_api", &objc_runtime_api_functions, nullptr},
    {"objc/unwind", &objc_unwind_functions, &objc_unwind_data_symbols},
    {"cxx/exception", &cxx_exception_functions, nullptr},
    {"cxx/typeinfo", &cxx_typeinfo_functions, &cxx_typeinfo_data_symbols},
    {"cxx/support", &cxx_support_functions, &cxx_support_data_symbols},
    {"cxx/stdexcept", &cxx_stdexcept_functions, &cxx_stdexcept_data_symbols},
    {"cxx/string", &cxx_string_functions, &cxx_string_data_symbols},
    {"cxx/stream", &cxx_stream_functions, &cxx_stream_data_symbols},
    {"cxx/stream_io", &cxx_stream_io_functions, nullptr},
    {"cxx/stream_files", &cxx_stream_file_functions, nullptr},
    {"cxx/locale", &cxx_locale_functions, &cxx_locale_data_symbols},
    {"cxx/libcxx", &cxx_libcxx_functions, &cxx_libcxx_data_symbols},
    {"cxx/libcxx_io", &cxx_libcxx_io_functions, &cxx_libcxx_io_data_symbols},
    {"foundation/functions", &foundation_functions, &foundation_data_symbols},
    {"foundation/netobj", nullptr, &foundation_netobj_data_symbols},
    {"frameworks/sqlite", &frameworks_sqlite_functions, nullptr},
    {"frameworks/zlib", &frameworks_zlib_functions, nullptr},
    {"frameworks/audio", &frameworks_audio_c_functions, &frameworks_audio_data_symbols},
    {"frameworks/audio/openal", &frameworks_openal_functions, nullptr},
    {"frameworks/audioqueue", &frameworks_audioqueue_functions, nullptr},
    {"frameworks/audiofile", &frameworks_audiofile_functions, nullptr},
    {"frameworks/extaudiofile", &frameworks_extaudiofile_functions, nullptr},
    {"frameworks/audioconverter", &frameworks_audioconverter_functions, nullptr},
    {"frameworks/audiounit", &frameworks_audiounit_functions, nullptr},
    {"gles/mod", &gles_functions, nullptr},
    {"gles/tex", &gles_texture_functions, nullptr},
    {"gles/tex_compressed", &gles_compressed_texture_functions, nullptr},
    {"gles/eagl", nullptr, &gles_eagl_data_symbols},
    {"gles/es1", &gles_es1_functions, nullptr},
    {"gles/mod_query", &gles_query_functions, nullptr},
    {"frameworks/cg/geometry", &cg_geometry_functions, &cg_geometry_data_symbols},
    {"frameworks/cg/color", &cg_color_functions, nullptr},
    {"frameworks/cg/context", &cg_context_functions, nullptr},
    {"frameworks/cg/path", &cg_path_functions, nullptr},
    {"frameworks/cg/cgpath", &cg_cgpath_functions, nullptr},
    {"frameworks/cg/paint", &cg_paint_functions, nullptr},
    {"frameworks/cg/gradient", &cg_gradient_functions, nullptr},
    {"frameworks/cg/font", &cg_font_functions, nullptr},
    {"frameworks/cg/image", &cg_image_functions, nullptr},
    {"frameworks/cg/data_provider", &cg_data_provider_functions, nullptr},
    {"frameworks/cg/draw_image", &cg_draw_image_functions, nullptr},
    {"frameworks/cg/layer", &cg_layer_functions, nullptr},
    {"frameworks/libxml2", &libxml2_functions, &libxml2_data_symbols},
    {"frameworks/xpath", &xpath_functions, nullptr},
    {"uikit/mod", &uikit_functions, &uikit_data_symbols},
    {"uikit/image", &ui_image_functions, nullptr},
    {"uikit/image_context", &ui_image_context_functions, nullptr},
    {"uikit/app", &uikit_app_functions, nullptr},
    {"uikit/color", &ui_color_functions, nullptr},
    {"uikit/quartz_anim", &uikit_quartz_anim_functions, nullptr},
    {"frameworks/cf/bridge", &cf_bridge_functions, &cf_bridge_data_symbols},
    {"frameworks/cf/string", &cf_string_functions, nullptr},
    {"frameworks/cf/encoding", &cf_encoding_functions, nullptr},
    {"frameworks/cf/number", &cf_number_functions, nullptr},
    {"frameworks/cf/collections", &cf_collection_functions, nullptr},
    {"frameworks/cf/constants", nullptr, &cf_constant_data_symbols},
    {"frameworks/cf/runloop", &cf_runloop_functions, nullptr},
    {"frameworks/cf/services", &cf_services_functions, nullptr},
    {"frameworks/cf/transform_host", &cf_transform_host_functions, nullptr},
    {"frameworks/cf/url_bundle", &cf_url_bundle_functions, nullptr},
    {"frameworks/cfnetwork/http_message", &cfnetwork_http_message_functions, nullptr},
    {"frameworks/cfnetwork/http_auth", &cfnetwork_http_auth_functions, nullptr},
    {"frameworks/cfnetwork/read_stream", &cfnetwork_read_stream_functions, nullptr},
    {"frameworks/cf3/raw_array", &cf3_raw_array_functions, nullptr},
    {"frameworks/cf3/values", &cf3_value_functions, nullptr},
    {"frameworks/cf3/constants", nullptr, &cf3_constant_data_symbols},
    {"frameworks/devices", nullptr, &frameworks_devices_data_symbols},
    {"frameworks/systemconfiguration", &frameworks_systemconfiguration_functions, nullptr},
    {"frameworks/localnet", nullptr, &frameworks_localnet_data_symbols},
    {"frameworks/gamekit", nullptr, &frameworks_gamekit_data_symbols},
    {"frameworks/eventkit", nullptr, &frameworks_eventkit_data_symbols},
    {"frameworks/addressbook", &frameworks_addressbook_functions, &frameworks_addressbook_data_symbols},
    {"frameworks/commoncrypto", &frameworks_commoncrypto_functions, nullptr},
    {"frameworks/security", &frameworks_security_functions, &frameworks_security_data_symbols},
    {"frameworks/iad", nullptr, &frameworks_iad_data_symbols},
    {"frameworks/mediaplayer", nullptr, &frameworks_mediaplayer_data_symbols},
};

}  // namespace

std::span<const ModuleTables> runtime_module_tables() { return kModules; }

}  // namespace vh
