// The lists of every host class table and host category list, in registration order. Each
// framework module that implements classes adds one line for its table here.
#include "runtime/foundation/archiver.h"
#include "runtime/frameworks/addressbook/addressbook.h"
#include "runtime/frameworks/eventkit/eventkit.h"
#include "runtime/frameworks/coretelephony/telephony.h"
#include "runtime/frameworks/devices/devices.h"
#include "runtime/frameworks/systemconfiguration/reachability.h"
#include "runtime/frameworks/localnet/localnet.h"
#include "runtime/frameworks/gamekit/gamekit.h"
#include "runtime/frameworks/storekit/storekit.h"
#include "runtime/frameworks/iad/iad.h"
#include "runtime/frameworks/messageui/messageui.h"
#include "runtime/frameworks/twitter/twitter.h"
#include "runtime/frameworks/mediaplayer/mediaplayer.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dateformatter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/bundle.h"
#include "runtime/foundation/charset.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/exception.h"
#include "runtime/foundation/invocation.h"
#include "runtime/foundation/json.h"
#include "runtime/foundation/regex.h"
#include "runtime/foundation/attributed.h"
#include "runtime/foundation/locale.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/kvc.h"
#include "runtime/foundation/sort.h"
#include "runtime/foundation/index_set.h"
#include "runtime/foundation/collection_extras.h"
#include "runtime/foundation/data_base64.h"
#include "runtime/foundation/file_urls.h"
#include "runtime/foundation/string_extras.h"
#include "runtime/foundation/url_extras.h"
#include "runtime/foundation/value_extras.h"
#include "runtime/foundation/ordered_set.h"
#include "runtime/foundation/tables.h"
#include "runtime/foundation/predicate.h"
#include "runtime/foundation/timezone.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/scanner.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/value.h"
#include "runtime/foundation/lock.h"
#include "runtime/foundation/thread.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/cache.h"
#include "runtime/foundation/fileman.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/process_info.h"
#include "runtime/foundation/url.h"
#include "runtime/foundation/url_request.h"
#include "runtime/foundation/netobj.h"
#include "runtime/foundation/url_response.h"
#include "runtime/foundation/urlcache.h"
#include "runtime/foundation/urlprotocol.h"
#include "runtime/foundation/user_defaults.h"
#include "runtime/foundation/ops.h"
#include "runtime/libc/dispatch.h"
#include "runtime/frameworks/accounts/accounts.h"
#include "runtime/frameworks/audio/player.h"
#include "runtime/frameworks/audio/session.h"
#include "runtime/frameworks/cf/cf.h"
#include "runtime/frameworks/cfnetwork/cfnetwork.h"
#include "runtime/frameworks/cg/cgpath.h"
#include "runtime/frameworks/cg/color.h"
#include "runtime/frameworks/cg/context.h"
#include "runtime/frameworks/cg/font.h"
#include "runtime/frameworks/cg/data_provider.h"
#include "runtime/frameworks/cg/gradient.h"
#include "runtime/frameworks/cg/image.h"
#include "runtime/frameworks/cg/layer.h"
#include "runtime/uikit/accelerometer.h"
#include "runtime/uikit/app_extras.h"
#include "runtime/uikit/collation.h"
#include "runtime/uikit/device.h"
#include "runtime/uikit/display_link.h"
#include "runtime/uikit/image.h"
#include "runtime/objc/blocks.h"
#include "runtime/uikit/font.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/button.h"
#include "runtime/uikit/image_extras.h"
#include "runtime/uikit/label.h"
#include "runtime/uikit/activity.h"
#include "runtime/uikit/alert_view.h"
#include "runtime/uikit/pasteboard.h"
#include "runtime/uikit/picker_image.h"
#include "runtime/uikit/picker_sheet.h"
#include "runtime/uikit/controls.h"
#include "runtime/uikit/navigation.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/screen_mode.h"
#include "runtime/uikit/text.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/root_classes.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/gesture.h"
#include "runtime/uikit/notifications.h"
#include "runtime/uikit/touch.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/view_controller_extras.h"
#include "runtime/uikit/view_controller_present.h"
#include "runtime/uikit/storyboard.h"
#include "runtime/uikit/view_controller.h"
#include "runtime/gles/eagl.h"
#include "runtime/uikit/view_anim.h"
#include "runtime/uikit/view_extras.h"
#include "runtime/uikit/webview.h"
#include "runtime/uikit/window.h"
#include "runtime/uikit/layer.h"
#include "runtime/uikit/layer.h"
#include "runtime/uikit/quartz.h"
#include "runtime/uikit/quartz_anim.h"
#include "runtime/uikit/view_anim.h"
#include "runtime/uikit/window.h"
#include "runtime/uikit/glkit.h"
#include "runtime/uikit/scrollview.h"
#include "runtime/uikit/imageview.h"
#include "runtime/uikit/picker.h"
#include "runtime/uikit/searchbar.h"
#include "runtime/uikit/textinput.h"
#include "runtime/uikit/tableview.h"
#include "runtime/foundation/xmlparser.h"
#include "runtime/foundation/coredata.h"

namespace vh {

std::span<const HostClassTable> objc_host_class_tables() {
  static const HostClassTable tables[] = {
      objc_root_classes(),
      objc_block_classes(),
      foundation_string_classes(),
      foundation_value_classes(),
      foundation_number_classes(),
      foundation_exception_classes(),
      foundation_invocation_classes(),
      foundation_notification_classes(),
      foundation_date_classes(),
      foundation_timezone_classes(),
      foundation_formatter_classes(),
      foundation_locale_classes(),
      foundation_runloop_classes(),
      foundation_lock_classes(),
      foundation_thread_classes(),
      libc_dispatch_classes(),
      cg_color_classes(),
      cg_context_classes(),
      cg_cgpath_classes(),
      cg_gradient_classes(),
      cg_font_classes(),
      cg_image_classes(),
      cg_data_provider_classes(),
      cg_layer_classes(),
      ui_image_classes(),
      uikit_view_classes(),
      uikit_window_classes(),
      glkit_classes(),
      glkit_controller_classes(),
      foundation_array_classes(),
      foundation_dictionary_classes(),
      foundation_set_classes(),
      foundation_enumerator_classes(),
      foundation_data_classes(),
      foundation_error_classes(),
      foundation_url_classes(),
      foundation_url_request_classes(),
      foundation_url_response_classes(),
      foundation_urlcache_classes(),
      foundation_urlprotocol_classes(),
      foundation_netobj_classes(),
      foundation_credential_classes(),
      foundation_user_defaults_classes(),
      foundation_ops_classes(),
      foundation_charset_classes(),
      foundation_scanner_classes(),
      frameworks_audio_player_classes(),
      frameworks_audio_session_classes(),
      frameworks_accounts_classes(),
      foundation_coder_classes(),
      foundation_plist_classes(),
      foundation_archiver_classes(),
      uikit_font_classes(),
      uikit_color_classes(),
      foundation_fileman_classes(),
      foundation_io_classes(),
      foundation_process_info_classes(),
      foundation_cache_classes(),
      foundation_sort_classes(),
      foundation_index_set_classes(),
      foundation_ordered_set_classes(),
      foundation_tables_classes(),
      foundation_predicate_classes(),
      foundation_json_classes(),
      foundation_coredata_classes(),
      foundation_regex_classes(),
      foundation_attributed_classes(),
      foundation_attributed_edit_classes(),
      cf_classes(),
      cf_runloop_classes(),
      cf_services_classes(),
      cf_transform_host_classes(),
      cfnetwork_http_message_classes(),
      cfnetwork_http_auth_classes(),
      cfnetwork_read_stream_classes(),
      foundation_bundle_classes(),
      uikit_app_classes(),
      uikit_display_link_classes(),
      uikit_accelerometer_classes(),
      uikit_device_classes(),
      uikit_pasteboard_classes(),
      uikit_layer_classes(),
      uikit_quartz_classes(),
      uikit_bezier_path_classes(),
      uikit_transaction_classes(),
      uikit_shape_layer_classes(),
      uikit_nib_classes(),
      uikit_view_controller_classes(),
      uikit_storyboard_classes(),
      gles_eagl_classes(),
      uikit_touch_classes(),
      uikit_gesture_classes(),
      uikit_notification_classes(),
      uikit_control_classes(),
      uikit_button_classes(),
      uikit_label_classes(),
      uikit_slider_classes(),
      uikit_switch_classes(),
      uikit_segmented_classes(),
      uikit_page_control_classes(),
      uikit_progress_classes(),
      uikit_activity_classes(),
      uikit_alert_classes(),
      uikit_action_sheet_classes(),
      uikit_textinput_classes(),
      uikit_searchbar_classes(),
      uikit_scroll_view_classes(),
      uikit_image_view_classes(),
      uikit_picker_classes(),
      uikit_index_path_classes(),
      uikit_table_view_cell_classes(),
      uikit_table_view_classes(),
      uikit_bar_item_classes(),
      uikit_bar_classes(),
      uikit_navigation_controller_classes(),
      uikit_image_picker_classes(),
      uikit_tab_bar_controller_classes(),
      uikit_table_view_controller_classes(),
      frameworks_devices_classes(),
      frameworks_systemconfiguration_classes(),
      frameworks_coretelephony_classes(),
      frameworks_localnet_classes(),
      frameworks_gamekit_classes(),
      frameworks_eventkit_classes(),
      frameworks_addressbook_classes(),
      frameworks_gamekit_screen_classes(),
      frameworks_storekit_classes(),
      frameworks_iad_classes(),
      frameworks_messageui_classes(),
      frameworks_twitter_classes(),
      frameworks_mediaplayer_classes(),
      uikit_screen_mode_classes(),
      uikit_collation_classes(),
      uikit_web_view_classes(),
      foundation_xmlparser_classes(),
  };
  return tables;
}

std::span<const HostCategoryList> objc_host_category_lists() {
  static const HostCategoryList lists[] = {
      objc_root_class_categories(),
      foundation_kvc_categories(),
      foundation_invocation_categories(),
      foundation_string_format_categories(),
      foundation_string_search_categories(),
      foundation_string_edit_categories(),
      foundation_string_path_categories(),
      foundation_coder_categories(),
      uikit_text_categories(),
      foundation_fileman_categories(),
      foundation_sort_categories(),
      foundation_predicate_categories(),
      foundation_collection_extra_categories(),
      foundation_value_extra_categories(),
      foundation_string_encoding_categories(),
      foundation_url_extra_categories(),
      foundation_data_base64_categories(),
      foundation_file_url_categories(),
      foundation_string_extra_categories(),
      uikit_nib_categories(),
      uikit_storyboard_categories(),
      uikit_view_controller_present_categories(),
      uikit_view_anim_categories(),
      uikit_gesture_categories(),
      uikit_notification_categories(),
      uikit_layer_categories(),
      uikit_control_categories(),
      uikit_button_categories(),
      uikit_label_categories(),
      uikit_quartz_anim_categories(),
      uikit_activity_categories(),
      uikit_textinput_categories(),
      uikit_view_extra_categories(),
      uikit_screen_categories(),
      uikit_app_extra_categories(),
      uikit_view_controller_extra_categories(),
      uikit_image_extra_categories(),
      uikit_web_view_categories(),
      foundation_io_categories(),
      foundation_url_response_categories(),
      frameworks_mediaplayer_categories(),
  };
  return lists;
}

}  // namespace vh
