// Core Animation's animation engine: addAnimation:forKey: takes a snapshot (CaAnimationEntry,
// CaTransitionEntry) of a private copy of the app's animation; the frame tick starts, finishes
// and removes the snapshots with their delegate callbacks; the presentation step turns them into
// the values the compositor draws. Model values never change.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/ca/records/layer.h"

namespace vh {

struct Environment;

enum class CaTransitionKind : uint8_t { Fade, MoveIn, Push, Reveal };
enum class CaTransitionSubtype : uint8_t { FromRight, FromLeft, FromTop, FromBottom };

struct CaTransitionEntry {
  CaTimingPoints timing_function{0, 0, 1, 1};
  double begin = 0;
  double duration = 0.25;
  float start_progress = 0;
  float end_progress = 1;
  GuestAddr animation = 0;  // the private copy, owned
  GuestAddr delegate = 0;
  CaTransitionKind kind = CaTransitionKind::Fade;
  CaTransitionSubtype subtype = CaTransitionSubtype::FromLeft;
  bool started = false;
};

// One open CATransaction: its settings (values retained), the latest end of the animations added
// while it or a frame inside it was innermost, its copied completion block.
struct CaTransactionFrame {
  std::vector<std::pair<std::string, GuestAddr>> values;
  double end_time = 0;
  GuestAddr completion_block = 0;
  bool never_ends = false;
};

// Core Animation's state in the Environment.
struct CaAnimationEngineState {
  std::vector<CaTransactionFrame> transaction_stack;  // innermost last
  std::map<GuestAddr, CaTransitionEntry> transitions;  // at most one per layer
  std::vector<GuestAddr> animated_layers;               // no duplicates, in order of first add
  uint64_t next_serial = 1;
  std::vector<uint64_t> tick_scratch;  // the tick's reusable list of entry serials
};

// Seconds since the emulator started: the clock of animations.
double ca_media_time(Environment& env);

// t of an entry at `now`, or none when the entry is not shown.
std::optional<float> ca_animation_fraction(const CaAnimationEntry& entry, double now);
// The cubic from (0, 0) to (1, 1) with the given inner points, solved by 40 bisections in f32.
float ca_bezier_ease(const CaTimingPoints& f, float x);
// The entry's value at t, absent values standing for `model`.
std::vector<float> ca_animation_interpolate(const CaAnimationEntry& entry, const std::vector<float>& model, float t);
// Key times spacing the values evenly by the distance between them.
std::vector<float> ca_paced_key_times(const std::vector<std::vector<float>>& values);
// The model value of the key path in the snapshot.
std::vector<float> ca_animation_current_value(Environment& env, const CaLayerProperties& snapshot, GuestAddr layer,
                                              CaKeyPath key_path);
// The floats a value object gives for the key path; none for the wrong kind.
std::optional<std::vector<float>> ca_animation_value_components(Environment& env, GuestAddr value, CaKeyPath key_path);

// The layer's model values (a view-backed layer's geometry and appearance from its view) with its
// running animations applied now: what -presentationLayer copies.
CaLayerProperties ca_layer_presentation_values(Environment& env, GuestAddr layer);
// The presentation values: the layer's animations evaluated now over the caller's copy.
void ca_animation_values(Environment& env, GuestAddr layer, CaLayerProperties& properties);
// A layer's running transition as the compositor draws it: its progress now (clamped to 0..1
// when drawn), kind and direction; none when the layer has no transition.
struct CaTransitionProgress {
  float progress = 0;
  CaTransitionKind kind = CaTransitionKind::Fade;
  CaTransitionSubtype subtype = CaTransitionSubtype::FromRight;
};
std::optional<CaTransitionProgress> ca_transition_progress(Environment& env, GuestAddr layer);

// The frame tick's step, at the media time `now`.
void ca_animations_tick(Environment& env);
// Whether any layer has a running animation or transition.
bool ca_animations_running(Environment& env);
// Whether a running animation or transition of a layer can show: `shows` answers for each such
// layer (it is asked until one answers yes).
bool ca_animations_shown(Environment& env, bool (*shows)(Environment&, GuestAddr layer));
void ca_animations_tick_at(Environment& env, double now);
void ca_remove_animation_for_key(Environment& env, GuestAddr layer, GuestAddr key);
void ca_remove_transition(Environment& env, GuestAddr layer);
// A dying layer's animations, released without callbacks (its transition's delegate is told).
void ca_layer_drop_animations(Environment& env, GuestAddr layer);

// The frame update of an added animation: the innermost open transaction learns when it ends.
void ca_transaction_note_animation(Environment& env, const CaAnimationEntry& entry);
std::span<const HostClassDescriptor> ca_transaction_classes();

// The presentation value of strokeStart or strokeEnd: the model value under the layer's running
// animations of that key path (quartz_shape.cpp).
float ca_shape_stroke_value(Environment& env, GuestAddr layer, CaKeyPath code, float model);
std::span<const HostClassDescriptor> ca_shape_layer_classes();

// CALayer's animation methods (a category) and Core Animation's C functions (_CACurrentMediaTime and
// the CATransform3D helpers); its constants stand with UIKit's (exports.h).
std::span<const HostCategoryDescriptor> ca_quartz_anim_categories();
std::span<const HostFunctionEntry> ca_quartz_anim_functions();

}  // namespace vh
