// FrameworkState: the framework subsystems' part of the Environment. Each subsystem owns one
// member, held through a StateBox of a type declared in its own header (forward-declared here),
// so adding a subsystem adds one line below and a change in one framework recompiles no other.
// Every member starts at its neutral value (an empty box is the type's default value, made on the
// owner's first use).
//
//   struct LibcState;                 // runtime/libc/state.h
//   StateBox<LibcState> libc;         // in FrameworkState, the owner reads env.frameworks.libc.get()
#pragma once
#include "cpu/guest_addr.h"
#include "runtime/core/state_box.h"

namespace vh {

struct LibcState;  // runtime/libc/state.h
struct GlState;    // runtime/gles/state.h
struct CgState;    // runtime/cg/state.h
struct CxxRuntimeState;  // runtime/cxx/state.h
struct TimeZoneState;  // runtime/foundation/timezone.h
struct FoundationState;  // runtime/foundation/state.h
struct PthreadState;  // runtime/libc/pthread_state.h
struct SqliteState;      // runtime/data/sqlite/state.h
struct ZlibStreamTable;  // runtime/data/zlib/state.h
struct XmlState;   // runtime/xml/libxml2/state.h
struct FoundationServicesState;  // runtime/foundation/services.h
struct UiKitState;  // runtime/uikit/state.h
struct UiInputState;  // runtime/uikit/input_state.h
struct CollectionsState;  // runtime/foundation/collections_state.h
struct RunLoopState;  // runtime/foundation/runloop.h
struct DispatchState;  // runtime/libc/dispatch_state.h
struct DeferredQueue;  // runtime/libc/deferred.h
struct AudioState;  // runtime/audio/state.h
struct AudioFileTable;  // runtime/audio/audiofile/state.h
struct ExtAudioFileTable;  // runtime/audio/extaudiofile/state.h
struct AudioConverterTable;  // runtime/audio/audioconverter/state.h
struct CgFontsState;  // runtime/cg/font.h
struct FoundationIoState;  // runtime/foundation/io.h
struct UrlState;  // runtime/foundation/url.h
struct UserDefaultsState;  // runtime/foundation/user_defaults.h
struct OperationRuntimeState;  // runtime/foundation/ops.h
struct KvoState;  // runtime/foundation/kvc.h
struct CfState;  // runtime/cf/state.h
struct BundleRegistry;  // runtime/foundation/bundle.h
struct LockState;  // runtime/foundation/lock.h
struct UiControlsState;  // runtime/uikit/controls_state.h
struct CaAnimationEngineState;  // runtime/uikit/quartz_anim.h
struct NsThreadGlobals;  // runtime/foundation/thread.h
struct CompositorState;  // runtime/uikit/compositor.h
struct GlkitState;  // runtime/gles/glkit.h
struct UiDialogsState;  // runtime/uikit/records/overlay.h
struct UiContentViewsState;  // runtime/uikit/content_state.h
struct UiViewAnimationState;  // runtime/uikit/view_anim.h
struct UiMiscState;  // runtime/uikit/shared_objects.h
struct AudioQueueTable;  // runtime/audio/audioqueue/state.h
struct AudioPumpState;  // runtime/audio/audioqueue/state.h
struct LocaleState;  // runtime/foundation/locale.h
struct DevicesState;  // runtime/offline/devices/devices.h
struct UiExtrasState;  // runtime/uikit/shared_objects.h
struct UrlLoadingState;  // runtime/foundation/url_loading_state.h
struct AudioUnitTable;  // runtime/audio/audiounit/state.h
struct LocalnetState;  // runtime/offline/localnet/localnet.h
struct GameKitState;  // runtime/offline/gamekit/gamekit.h
struct CoreDataState;  // runtime/foundation/coredata.h
struct XPathContextRegistry;  // runtime/xml/xpath/state.h
struct CcDigestContexts;  // runtime/data/commoncrypto/state.h
struct SecurityState;  // runtime/data/security/state.h
struct LlvmCxxState;  // runtime/cxx/libcxx_io.h
struct MediaPlayerState;  // runtime/media/mediaplayer/mediaplayer.h

struct FrameworkState {
  StateBox<LibcState> libc;
  StateBox<GlState> gl;
  StateBox<CgState> cg;
  StateBox<CxxRuntimeState> cxx;
  StateBox<TimeZoneState> timezone;
  StateBox<FoundationState> foundation;
  StateBox<PthreadState> pthread;
  StateBox<SqliteState> sqlite;
  StateBox<ZlibStreamTable> zlib;
  StateBox<XmlState> libxml2;
  StateBox<FoundationServicesState> services;
  StateBox<UiKitState> uikit;
  StateBox<UiInputState> uikit_input;
  StateBox<CollectionsState> collections;
  StateBox<RunLoopState> runloop;
  StateBox<DispatchState> dispatch;
  StateBox<DeferredQueue> deferred;
  StateBox<AudioState> audio;
  StateBox<AudioFileTable> audiofile;
  StateBox<ExtAudioFileTable> extaudiofile;
  StateBox<AudioConverterTable> audioconverter;
  StateBox<CgFontsState> cg_fonts;
  StateBox<FoundationIoState> io;
  StateBox<UrlState> url;
  StateBox<UserDefaultsState> user_defaults;
  StateBox<OperationRuntimeState> operations;
  StateBox<KvoState> kvo;
  StateBox<CfState> cf;
  StateBox<BundleRegistry> bundle;
  StateBox<LockState> locks;
  StateBox<UiControlsState> ui_controls;
  StateBox<CaAnimationEngineState> ca_animations;
  StateBox<NsThreadGlobals> ns_thread;
  StateBox<CompositorState> compositor;
  StateBox<GlkitState> glkit;
  StateBox<UiDialogsState> dialogs;
  StateBox<UiContentViewsState> ui_content;
  StateBox<UiViewAnimationState> ui_view_animations;
  StateBox<UiMiscState> ui_misc;
  StateBox<AudioQueueTable> audioqueue;
  StateBox<AudioPumpState> audio_pump;
  StateBox<LocaleState> locale;
  StateBox<DevicesState> devices;
  StateBox<UiExtrasState> ui_extras;
  StateBox<UrlLoadingState> url_loading;
  StateBox<AudioUnitTable> audiounit;
  StateBox<LocalnetState> localnet;
  StateBox<GameKitState> gamekit;
  StateBox<CoreDataState> coredata;
  StateBox<XPathContextRegistry> xpath;
  StateBox<CcDigestContexts> commoncrypto;
  StateBox<SecurityState> security;
  StateBox<LlvmCxxState> llvm_cxx;
  StateBox<MediaPlayerState> mediaplayer;

  // C library: the guest's environment vector (a 0-terminated list of addresses of name=value
  // strings), read by _getenv and -[NSProcessInfo environment]; 0 until the process start sets it.
  GuestAddr guest_environ = 0;

  // EventKit: the last event identifier number handed out, shared by every store (wraps at 2^32).
  uint32_t ek_identifier_counter = 0;
};

}  // namespace vh
