// The compositor: every window's view tree, the standalone layers hanging in it, the app's
// OpenGL ES pictures and movie frames drawn as textured quads on the one host GL context, which
// it shares with the app. It saves a fixed list of host GL state before it draws and puts exactly
// that back afterwards, keeps a copy of each frame for transitions, hands the frame to the
// screenshot and swaps the window's buffers.
//
// Texture conventions: textures uploaded from pixels hold RGBA bytes premultiplied by alpha, first
// row at the top; textures copied from framebuffers (the frame copy, the OpenGL ES copies) keep
// the framebuffer's bottom-up rows and are drawn with flipped texture coordinates.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/ca/quartz_anim.h"
#include "runtime/cg/geometry.h"

namespace vh {

struct Environment;
struct HostGlFunctions;

// The texture of a view's or standalone layer's image or drawn content.
struct CaContentTexture {
  float bounds_width = 0, bounds_height = 0;  // the bounds size in points it was made for
  uint32_t texture = 0;
  uint32_t pixel_width = 0, pixel_height = 0;
  GuestAddr source = 0;  // the image the pixels came from; 0 for drawn content
};
// The tiled texture of a pattern colour used as a background.
struct CaPatternTexture {
  uint32_t texture = 0;
  float tile_width = 0, tile_height = 0;  // one tile in points
};
struct CaMovieTexture {
  uint32_t texture = 0;
  uint32_t width = 0, height = 0;
  uint32_t content_mode = 0;
};
struct CaGradientTexture {
  uint32_t texture = 0;
  uint32_t version = 0;
  uint32_t width = 0, height = 0;
};
// The copy of an OpenGL ES renderbuffer: a texture and the framebuffer that has it as colour 0.
struct CaEaglTexture {
  uint32_t texture = 0;
  uint32_t framebuffer = 0;
  uint32_t width = 0, height = 0;
  // A present drawn straight into the window leaves the texture behind: the app's framebuffer
  // holding the picture, which the next composed frame that draws the layer copies first; 0 when
  // the texture is current.
  uint32_t pending_framebuffer = 0;
  bool window_order = false;  // the texture has the window's byte order, as its renderbuffer
};
// The picture a running transition moves or fades away from: a whole earlier frame and the
// layer's box in it (framebuffer pixels, origin bottom left).
struct CaTransitionSnapshot {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint32_t texture = 0;
  uint32_t width = 0, height = 0;
};

// The in-flight values of a view's running UIView animations; each present only while an
// animation of that property runs (what ui_view_animation_presentation answers).
struct UiViewPresentation {
  std::optional<CGPoint> center;
  std::optional<CGSize> bounds_size;
  std::optional<float> alpha;
  std::optional<CGAffineTransform> transform;
  std::optional<std::array<float, 4>> background_color;  // red, green, blue, alpha
};

// A clip in framebuffer pixels (origin bottom left, x1 and y1 exclusive), handed down the walks.
struct CaClipRect {
  uint32_t present = 0;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What a picture that fills a turned window pixel for pixel is turned through on the host: a
// framebuffer that reads the picture, the window-sized texture of its turned rows and the
// framebuffer over it, and the two host copies, kept from one present to the next.
struct CaTurnedFrame {
  uint32_t read_framebuffer = 0, texture = 0, framebuffer = 0;
  uint32_t width = 0, height = 0;  // the texture's size, 0 before its first picture
  std::vector<uint32_t> picture, rows;
};

struct CaPixelBox {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const CaPixelBox&) const = default;
};

struct CompositorState {
  std::map<GuestAddr, CaContentTexture> content_textures;  // by view or standalone layer
  std::map<GuestAddr, CaPatternTexture> pattern_textures;  // by colour
  std::map<GuestAddr, CaMovieTexture> movie_textures;      // by view
  std::map<GuestAddr, CaGradientTexture> gradient_textures;  // by layer
  std::set<GuestAddr> redraw_layers;  // standalone layers whose drawn content is stale
  std::map<GuestAddr, CaEaglTexture> eagl_textures;  // by layer
  std::map<uint32_t, GuestAddr> renderbuffer_layers;  // host renderbuffer -> CAEAGLLayer
  std::map<GuestAddr, CaTransitionSnapshot> transition_snapshots;  // by layer
  double last_compose_time = 0;  // seconds since start
  double last_present_time = 0;
  // The display slot (ca_display_slot) of each layer's last present; a layer without one has not
  // presented yet. Each layer shows one picture a slot.
  std::map<GuestAddr, uint64_t> present_slots;
  // The slot and layer of the last present that composed a frame. A present of another layer in
  // the same slot leaves its picture for the next composition (present_pending), so that many
  // layers presenting at once compose the screen once a slot.
  std::optional<uint64_t> present_composed_slot;
  GuestAddr present_composed_layer = 0;
  bool present_pending = false;
  uint32_t last_frame_width = 0, last_frame_height = 0;
  uint32_t quad_program = 0;
  uint32_t quad_vertex_array = 0;
  uint32_t quad_vertex_buffer = 0;
  uint32_t white_texture = 0;
  CaTurnedFrame turned_frame;
  int32_t u_color_location = -1, u_opaque_location = -1, u_tex_location = -1;
  GuestAddr view_draw_rect_imp = 0;  // UIView's own drawRect:
  uint32_t last_frame_texture = 0;
  // The internal format of the frame copy: GL_RGBA, or GL_RGB when the window's framebuffer has
  // no alpha bits (the copy would fail otherwise); 0 until the first copy asks.
  uint32_t frame_copy_format = 0;
  // What the last composed frame showed: the screen version after it (ui_screen_version), the
  // framebuffer size and the orientation. A slot that finds them all unchanged draws nothing.
  uint64_t composed_version = 0;
  uint32_t composed_width = 0, composed_height = 0, composed_orientation = 0;
  bool composed_any = false;
  uint32_t same_size_frames = 0;  // composed frames in a row at the last one's size
  // The app's setNeedsDisplay calls: one made while a frame is drawn (a drawRect: asking to be
  // drawn again) is the next frame's change.
  uint64_t display_requests = 0;
  // The last frame drew a picture that moves by the clock alone (an image view's animation), so
  // the next slot composes whatever else changed.
  bool clock_driven = false;
  // A change of the screen confined to a rectangle (a caret's blink), in portrait screen points,
  // with the screen version just after it; it stays only while the screen changed nowhere else
  // since the last composed frame. A slot that finds it alone, with the window keeping its last
  // frame, composes and shows that part only (`frame_part`, framebuffer pixels, while it draws).
  std::optional<CGRect> confined_change;
  uint64_t confined_version = 0;
  std::optional<CaPixelBox> frame_part;
  // Counts of what the compositor made, for the counted tests and the benchmarks.
  uint64_t gl_objects_made = 0;
  uint64_t texture_uploads = 0;
  uint64_t part_frames = 0;  // frames that redrew only a confined change
};

CompositorState& compositor_state(Environment& env);

// What ca_save_gl_state records: integer queries (GL name, four values), capabilities (GL name,
// enabled) and the clear colour.
struct CaSavedGlState {
  std::vector<std::pair<uint32_t, std::array<int32_t, 4>>> queries;
  std::vector<std::pair<uint32_t, bool>> capabilities;
  std::array<float, 4> clear_color{};
};
CaSavedGlState ca_save_gl_state(const HostGlFunctions& gl);
void ca_restore_gl_state(const HostGlFunctions& gl, const CaSavedGlState& saved);

// Composes and presents one frame (the frame tick and the OpenGL ES present call it). Without a
// host GL context: the fatal "OpenGL ES call without a host GL context".
void ca_compose_frame(Environment& env);
// One frame slot of the frame tick (its time gates passed): composes when anything shown changed
// since the last composed frame or when the slot is the screenshot's; otherwise the slot is
// counted as skipped and the window keeps its picture. Answers whether it composed.
bool ca_frame_slot(Environment& env);
// The screen changed inside `rect` alone (portrait screen points): a change like any other, which
// a slot that finds nothing else changed may compose as that part of the frame only.
void ca_note_confined_change(Environment& env, CGRect rect);
// The part of the framebuffer the frame being composed draws; none while a whole frame is drawn.
// The overlay, drawn over the frame, keeps to it too.
std::optional<CaPixelBox> ca_frame_part(Environment& env);
// A textured-quad program from its two sources, with the inputs a_pos at location 0 and a_uv at 1
// bound before the link; the shaders are deleted after it, no status is queried.
uint32_t ca_build_quad_program(HostGlFunctions& gl, std::string_view vertex, std::string_view fragment);

// The app presented host renderbuffer rb, read from host framebuffer fb, width × height pixels:
// copies it into its layer's texture and composes a frame at once. False when rb is bound to no
// layer (nothing happens then). `window_order`: rb has the window's byte order
// (host_store_window_order_renderbuffer), so the picture moves into the window and its texture
// as plain row copies. `picture_texture`: a texture over rb's storage (0: none), from which a
// picture that fills a turned frame is drawn into the window without a copy.
bool ca_present_eagl_renderbuffer(Environment& env, uint32_t renderbuffer, uint32_t framebuffer, uint32_t width,
                                  uint32_t height, bool window_order = false, uint32_t picture_texture = 0);
// The display's frame slots: 60 a second on the emulator's monotonic clock, slot n beginning at
// n / 60 seconds after the start.
uint64_t ca_display_slot(double seconds);
// When a present of the renderbuffer that began at `began` (monotonic seconds) may show: nullopt
// when its layer showed no present yet in began's slot (at once), else the start of the next
// slot, so no layer shows more than one picture a slot whatever its app's pace; a slower app
// keeps its own, and each layer has slots of its own.
std::optional<double> ca_present_due(Environment& env, uint32_t renderbuffer, double began);
// renderbufferStorage:fromDrawable: binds rb to the layer: every earlier binding naming the layer
// goes first, so a layer is named by at most one renderbuffer.
void ca_bind_renderbuffer_layer(Environment& env, uint32_t renderbuffer, GuestAddr layer);
// The app's host framebuffers and renderbuffers are about to be deleted (their share group went):
// a picture a present left in one of the framebuffers moves into its layer's texture now, so the
// layer keeps showing it, and the renderbuffers' layer bindings go.
void ca_forget_gl_objects(Environment& env, std::span<const uint32_t> framebuffers,
                          std::span<const uint32_t> renderbuffers);
// A movie frame for the view: RGBA bytes (not premultiplied), placed by the content mode. A frame
// shorter than width × height × 4 bytes is ignored.
void ca_set_layer_video_frame(Environment& env, GuestAddr view, std::span<const uint8_t> pixels, uint32_t width,
                              uint32_t height, uint32_t content_mode);
// Drops every picture and record the compositor keeps under the object: the end of a view, a
// layer or a pattern colour (its dealloc), and of a view's movie picture (a movie's unload: the
// view shows its own background again). What is still shown is drawn again from its owner.
void ca_invalidate(Environment& env, GuestAddr object);
// Drops the snapshot of a layer's transition and its texture (the transition's end).
void ca_forget_transition_snapshot(Environment& env, GuestAddr layer);

// ---- primitives of the tree walks ----

// The screen that the orientation mapping works in: the portrait size in points and the
// interface orientation.
struct CaScreen {
  float width = 320, height = 480;
  uint32_t orientation = 1;
};
CaScreen ca_screen(Environment& env);
// A portrait screen point to the oriented screen, divided by its size (0..1 on the screen; y down).
CGPoint ca_orient_normalised(const CaScreen& screen, CGPoint p);
// T(p) through the orientation mapping, in framebuffer pixels with the origin at the bottom left.
CGPoint ca_framebuffer_point(const CaScreen& screen, const CGAffineTransform& t, CGPoint p, float fw, float fh);

// The pixel box around the rectangle's four corners through T and the orientation: floor of the
// smallest, ceiling of the largest; NaN coordinates skipped, values beyond i32 saturated.
CaPixelBox ca_layer_scissor_rect(const CaScreen& screen, const CGAffineTransform& t, CGRect rect, float fw, float fh);
// A float to i32 by truncation: NaN gives 0, values beyond the range the nearest end of it.
int32_t ca_saturate_i32(float v);
// The width × height picture `in` (bottom row first, one 32-bit pixel each) as a window turned by
// `orientation` (2 upside down, 3 and 4 the landscapes, as ca_orient_normalised turns the screen)
// shows it pixel for pixel, into `out` top row first: height × width pixels for 3 and 4, width ×
// height for 2. Nothing is written for another orientation or when a span is too short.
void ca_turn_picture(std::span<const uint32_t> in, uint32_t width, uint32_t height, uint32_t orientation,
                     std::span<uint32_t> out);

// The rectangle for content of size (cw, ch) in the bounds by UIViewContentMode.
CGRect ca_content_rect(uint32_t content_mode, CGRect bounds, float cw, float ch);
// RGBA bytes premultiplied: C' = (C·A + 127) / 255; A is 255 for an image without alpha. An
// incomplete last group of 4 bytes is ignored.
std::vector<uint8_t> ca_premultiply_pixels(std::span<const uint8_t> pixels, bool has_alpha);
// The stable order of drawing sublayers by zPosition, IEEE total order (-0 before +0).
bool ca_z_less(float a, float b);
// The pixel size of drawn content or a stretchable image for `points` at `scale`: ceil, and
// 0 (not drawable) when it is not finite, below 1 or above 4096.
uint32_t ca_drawable_pixels(float points, float scale);

// Draws one quad of rect (in T's source space, points) with the texture, premultiplied colour
// and texture rectangle (s0, t0 at the rect's top-left corner).
void ca_draw_quad(Environment& env, const CGAffineTransform& t, CGRect rect, uint32_t texture,
                  const std::array<float, 4>& color, const std::array<float, 4>& tex_rect, bool opaque);
void ca_draw_snapshot_quad(Environment& env, const CaTransitionSnapshot& s, float dx, float dy, float opacity,
                           float fw, float fh);
void ca_apply_clip(Environment& env, const CaClipRect& clip);
uint32_t ca_upload_content_texture(Environment& env, GuestAddr key, std::span<const uint8_t> pixels,
                                   uint32_t pixel_width, uint32_t pixel_height, GuestAddr source,
                                   float bounds_width, float bounds_height);

// The walks: one view and its subtree, one standalone layer and its sublayers.
void ca_composite_layer(Environment& env, GuestAddr view, const CGAffineTransform& parent, float parent_opacity,
                        CaClipRect clip, float fw, float fh);
void ca_draw_sublayers(Environment& env, GuestAddr layer, const CGAffineTransform& parent, float parent_opacity,
                       CaClipRect& clip, float fw, float fh, uint32_t depth);
void ca_draw_border(Environment& env, const CGAffineTransform& w, CGRect bounds, float border_width,
                    GuestAddr border_color, float opacity);

}  // namespace vh
