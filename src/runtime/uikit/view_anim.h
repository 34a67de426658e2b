// UIView's begin/commit animation blocks: the stack of open blocks in UiKitState, the class
// methods that open, configure and commit them, and the recording call every animatable UIView
// setter makes before it stores (a no-op until UIView animations record entries).
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct UiViewAnimatedChange;
struct UiViewAnimationBlock;

// The innermost open block, nullptr when none is open; valid until guest code runs.
UiViewAnimationBlock* ui_view_animation_innermost_block(Environment& env);
// Records one change of the view while an open block has a duration above 0; the start value is
// read from the view's record, so callers record before they store.
void ui_view_animation_add_property(Environment& env, GuestAddr view, const UiViewAnimatedChange& change);
// The seconds from the commit to the stop message: delay + d, or delay + 2·d with autoreverse,
// where d is duration × repeatCount for a repeat count above 1, else the duration.
double ui_view_animation_total_seconds(const UiViewAnimationBlock& block);

std::span<const HostCategoryDescriptor> uikit_view_anim_categories();

}  // namespace vh
