// The compositor on the real host GL context: a private Xvfb display with Mesa's software renderer,
// one window for the whole process (as the emulator has), views made through their host methods.
#include <array>
#include <chrono>
#include <limits>
#include <span>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/gl_functions.h"
#include "host/window.h"
#include "runtime/cg/color.h"
#include "runtime/cg/image.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/core/env.h"
#include "runtime/uikit/color.h"
#include "runtime/ca/compositor.h"
#include "runtime/uikit/image.h"
#include "runtime/ca/layer_state.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"
#include "uikit/host_window_fixture.h"
#include "uikit/uikit_fixture.h"

namespace vh {
namespace {

class CompositorGl : public test::UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(env);
    env->cpu->set_sp(0x3FF80000);  // host-side sends run on the main stack
    test::lend_window(*env);
    gl = uikit_state(*env).host_window->gl.get();
  }
  void TearDown() override {
    // Whatever the test left bound goes, so the next test starts from the defaults it expects.
    gl->UseProgram(0);
    gl->BindVertexArray(0);
    gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
    for (GLenum cap : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE}) gl->Disable(cap);
    gl->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    test::take_window_back(*env);
  }

  GuestAddr view(CGRect frame) { return UiKitFixture::view("UIView", frame); }
  GuestAddr color(float r, float g, float b, float a) {
    GuestAddr c = objc_alloc_instance(*env, objc_class_by_name(*env, "UIColor"));
    objc_host_object_insert_uicolor(objc_runtime(*env), c, CgColorValue{r, g, b, a});
    return c;
  }
  std::array<uint8_t, 4> pixel(const std::vector<uint8_t>& top_down, uint32_t x, uint32_t y) {
    size_t i = (size_t(y) * 640 + x) * 4;
    return {top_down[i], top_down[i + 1], top_down[i + 2], top_down[i + 3]};
  }

  HostGlFunctions* gl = nullptr;
};

TEST_F(CompositorGl, EverySavedItemIsPutBack) {
  HostGlFunctions& g = *gl;
  uikit_state(*env).windows = {view({{0, 0}, {320, 480}})};
  GLuint program = test::tiny_program(g);
  GLuint vao = 0, buffer = 0, textures[2] = {}, framebuffers[2] = {};
  g.GenVertexArrays(1, &vao);
  g.GenBuffers(1, &buffer);
  g.GenTextures(2, textures);
  g.GenFramebuffers(2, framebuffers);
  for (int i = 0; i < 2; ++i) {
    g.BindTexture(GL_TEXTURE_2D, textures[i]);
    g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  g.BindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
  g.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
  g.UseProgram(program);
  g.BindVertexArray(vao);
  g.BindBuffer(GL_ARRAY_BUFFER, buffer);
  g.ActiveTexture(GL_TEXTURE0);
  g.BindTexture(GL_TEXTURE_2D, textures[0]);
  g.ActiveTexture(GL_TEXTURE3);
  g.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
  g.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
  g.Viewport(1, 2, 30, 40);
  g.Scissor(3, 4, 50, 60);
  g.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_DST_COLOR, GL_ZERO);
  g.BlendEquationSeparate(GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT);
  g.ColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
  g.PixelStorei(GL_UNPACK_ALIGNMENT, 8);
  for (GLenum cap : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE}) g.Enable(cap);
  g.Disable(GL_BLEND);
  g.Disable(GL_DITHER);
  g.ClearColor(0.25f, 0.5f, 0.75f, 0.125f);

  const GLenum queries[] = {GL_CURRENT_PROGRAM, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,
                            GL_ACTIVE_TEXTURE, GL_DRAW_FRAMEBUFFER_BINDING, GL_READ_FRAMEBUFFER_BINDING,
                            GL_VIEWPORT, GL_SCISSOR_BOX, GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA,
                            GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA, GL_COLOR_WRITEMASK,
                            GL_UNPACK_ALIGNMENT};
  const GLenum caps[] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_DITHER};
  auto snapshot = [&] {
    std::vector<GLint> v;
    for (GLenum q : queries) {
      GLint four[4] = {};
      g.GetIntegerv(q, four);
      v.insert(v.end(), four, four + 4);
    }
    GLint active = 0, unit0 = 0;
    g.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    g.ActiveTexture(GL_TEXTURE0);
    g.GetIntegerv(GL_TEXTURE_BINDING_2D, &unit0);
    g.ActiveTexture(GLenum(active));
    v.push_back(unit0);
    for (GLenum c : caps) v.push_back(g.IsEnabled(c));
    GLfloat clear[4] = {};
    g.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (float f : clear) v.push_back(GLint(f * 1000));
    return v;
  };
  std::vector<GLint> before = snapshot();
  EXPECT_EQ(before[3 * 4], GLint(GL_TEXTURE3));
  ca_compose_frame(*env);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(g.GetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(env->stats.frames, 1u);
  g.DeleteProgram(program);
  g.DeleteVertexArrays(1, &vao);
  g.DeleteBuffers(1, &buffer);
  g.DeleteFramebuffers(2, framebuffers);
  g.DeleteTextures(2, textures);
}

TEST_F(CompositorGl, PresentedRenderbufferIsShownUprightThroughOneTexture) {
  HostGlFunctions& g = *gl;
  GuestAddr v = view({{0, 0}, {320, 480}});
  uikit_state(*env).windows = {v};
  GuestAddr layer = ui_view_state(*env, v).layer;
  GLuint rb = 0, fb = 0;
  g.GenRenderbuffers(1, &rb);
  g.GenFramebuffers(1, &fb);
  g.BindRenderbuffer(GL_RENDERBUFFER, rb);
  g.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 32);
  g.BindFramebuffer(GL_FRAMEBUFFER, fb);
  g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
  // GL rows count from the bottom: rows 16..31 are the picture's top half.
  g.ClearColor(0, 1, 0, 1);
  g.Clear(GL_COLOR_BUFFER_BIT);
  g.Enable(GL_SCISSOR_TEST);
  g.Scissor(0, 16, 64, 16);
  g.ClearColor(1, 0, 0, 1);
  g.Clear(GL_COLOR_BUFFER_BIT);
  g.Disable(GL_SCISSOR_TEST);

  EXPECT_FALSE(ca_present_eagl_renderbuffer(*env, rb, fb, 64, 32));  // not bound to a layer yet
  EXPECT_EQ(env->stats.frames, 0u);
  ca_bind_renderbuffer_layer(*env, rb, layer);
  ASSERT_TRUE(ca_present_eagl_renderbuffer(*env, rb, fb, 64, 32));
  CompositorState& c = compositor_state(*env);
  CaEaglTexture first = c.eagl_textures.at(layer);
  uint64_t made = c.gl_objects_made;
  ASSERT_TRUE(ca_present_eagl_renderbuffer(*env, rb, fb, 64, 32));
  EXPECT_EQ(c.eagl_textures.at(layer).texture, first.texture);
  EXPECT_EQ(c.eagl_textures.at(layer).framebuffer, first.framebuffer);
  EXPECT_EQ(c.gl_objects_made, made);
  EXPECT_EQ(env->stats.frames, 2u);
  EXPECT_GT(c.last_present_time, 0.0);
  // The composed frame is still in the back buffer: the top of the window is red.
  std::vector<uint8_t> px = host_read_pixels(*uikit_state(*env).host_window);
  ASSERT_EQ(px.size(), size_t(640) * 960 * 4);
  EXPECT_EQ(pixel(px, 320, 100), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(px, 320, 860), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  // The app's framebuffer binding is as it left it.
  GLint bound = 0;
  g.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), fb);

  // Freeing the layer's records unbinds the renderbuffer: a later present answers false.
  ca_invalidate(*env, layer);
  EXPECT_FALSE(ca_present_eagl_renderbuffer(*env, rb, fb, 64, 32));
  EXPECT_TRUE(c.eagl_textures.empty());
  g.DeleteFramebuffers(1, &fb);
  g.DeleteRenderbuffers(1, &rb);
}

// A full-screen opaque GL layer presented from a renderbuffer in the window's byte order goes into
// the window row by row: the frame must equal the one a plain RGBA8 renderbuffer gives, also when
// a later full frame draws the layer from its texture.
TEST_F(CompositorGl, WindowOrderRenderbufferShowsTheSamePictureAsAPlainOne) {
  HostGlFunctions& g = *gl;
  HostWindow& window = *uikit_state(*env).host_window;
  ASSERT_TRUE(host_window_takes_row_copies(window));
  GuestAddr v = view({{0, 0}, {320, 480}});
  uikit_state(*env).windows = {v};
  GuestAddr layer = ui_view_state(*env, v).layer;
  objc_host_object_get_calayer(objc_runtime(*env), layer)->opaque = true;
  // Bands of one row and of many, each its own colour, and a left third unlike the rest: a row
  // out of place, turned over or shifted changes the frame. The renderer draws scissored clears,
  // with colours that round, so a drawing that depends on the byte order changes it too.
  auto draw = [&] {
    g.Enable(GL_SCISSOR_TEST);
    const std::array<std::array<GLint, 4>, 6> boxes{{
        {0, 0, 640, 960}, {0, 0, 640, 1}, {0, 959, 640, 1}, {0, 300, 640, 7}, {0, 600, 213, 360}, {400, 17, 1, 900}}};
    for (size_t i = 0; i < boxes.size(); ++i) {
      g.Scissor(boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3]);
      g.ClearColor(float(i) / 6.0f, 1.0f - float(i) / 7.0f, float(i % 2), 1.0f);
      g.Clear(GL_COLOR_BUFFER_BIT);
    }
    g.Disable(GL_SCISSOR_TEST);
  };
  auto frame_of = [&](bool window_order) {
    GLuint rb = 0, fb = 0;
    g.GenRenderbuffers(1, &rb);
    g.BindRenderbuffer(GL_RENDERBUFFER, rb);
    if (window_order)
      EXPECT_TRUE(host_store_window_order_renderbuffer(window, 640, 960));
    else
      g.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 640, 960);
    g.GenFramebuffers(1, &fb);
    g.BindFramebuffer(GL_FRAMEBUFFER, fb);
    g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    EXPECT_EQ(g.CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    draw();
    ca_bind_renderbuffer_layer(*env, rb, layer);
    EXPECT_TRUE(ca_present_eagl_renderbuffer(*env, rb, fb, 640, 960, window_order));
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> frames;
    frames.first = host_read_pixels(window);
    ca_compose_frame(*env);  // the layer's texture takes the picture first
    frames.second = host_read_pixels(window);
    ca_invalidate(*env, layer);
    g.BindFramebuffer(GL_FRAMEBUFFER, 0);
    g.DeleteFramebuffers(1, &fb);
    g.DeleteRenderbuffers(1, &rb);
    return frames;
  };
  auto plain = frame_of(false);
  auto rows = frame_of(true);
  ASSERT_EQ(plain.first.size(), size_t(640) * 960 * 4);
  EXPECT_EQ(pixel(plain.first, 300, 0), pixel(plain.first, 639, 0));  // the top row: one band
  EXPECT_NE(pixel(plain.first, 300, 0), pixel(plain.first, 300, 1));
  EXPECT_TRUE(rows.first == plain.first);
  EXPECT_TRUE(rows.second == plain.second);
  EXPECT_TRUE(rows.second == plain.first);
}

// A landscape status bar turns the window: a full-screen picture turned on the host
// from the texture over its renderbuffer's storage, with no copy into the layer's texture, shows
// what that copy drawn as a quad shows, on the present's own frame and on a later full frame that
// takes the copy.
TEST_F(CompositorGl, TurnedPresentFromTheRenderbuffersTextureShowsTheCopiedPicture) {
  HostGlFunctions& g = *gl;
  HostWindow& window = *uikit_state(*env).host_window;
  ASSERT_TRUE(host_window_takes_row_copies(window));
  auto turn = [&](uint32_t orientation, uint32_t width) {
    ui_set_status_bar_orientation(*env, orientation);
    for (int i = 0; i < 400 && host_drawable_size(window).width != width; ++i) {
      host_poll_events(window);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(host_drawable_size(window).width, width);
    host_present(window);  // the window's buffers take the new size at a swap
  };
  GuestAddr v = view({{0, 0}, {320, 480}});
  uikit_state(*env).windows = {v};
  GuestAddr layer = ui_view_state(*env, v).layer;
  objc_host_object_get_calayer(objc_runtime(*env), layer)->opaque = true;
  auto frames_of = [&](bool in_place) {
    GLuint rb = 0, fb = 0, texture = 0;
    g.GenRenderbuffers(1, &rb);
    g.BindRenderbuffer(GL_RENDERBUFFER, rb);
    EXPECT_TRUE(host_store_window_order_renderbuffer(window, 640, 960, in_place ? &texture : nullptr));
    EXPECT_EQ(texture != 0, in_place);
    g.GenFramebuffers(1, &fb);
    g.BindFramebuffer(GL_FRAMEBUFFER, fb);
    g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    // A picture unlike itself turned or mirrored: four quarters of their own colours.
    g.Enable(GL_SCISSOR_TEST);
    for (int i = 0; i < 4; ++i) {
      g.Scissor((i % 2) * 320, (i / 2) * 480, 320, 480);
      g.ClearColor(float(i) / 4.0f, 1.0f - float(i) / 4.0f, float(i % 2), 1.0f);
      g.Clear(GL_COLOR_BUFFER_BIT);
    }
    g.Disable(GL_SCISSOR_TEST);
    ca_bind_renderbuffer_layer(*env, rb, layer);
    EXPECT_TRUE(ca_present_eagl_renderbuffer(*env, rb, fb, 640, 960, true, texture));
    // Drawn in place, the layer's texture has not taken the picture yet; the host turned it.
    EXPECT_EQ(compositor_state(*env).eagl_textures.at(layer).pending_framebuffer != 0, in_place);
    if (in_place) {
      EXPECT_EQ(compositor_state(*env).turned_frame.width, host_drawable_size(window).width);
    }
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> frames;
    frames.first = host_read_pixels(window);
    ca_compose_frame(*env);
    frames.second = host_read_pixels(window);
    ca_invalidate(*env, layer);
    g.BindFramebuffer(GL_FRAMEBUFFER, 0);
    g.DeleteFramebuffers(1, &fb);
    g.DeleteRenderbuffers(1, &rb);
    if (texture) g.DeleteTextures(1, &texture);
    return frames;
  };
  for (uint32_t orientation : {3u, 4u}) {
    turn(orientation, 960);
    auto copied = frames_of(false);
    auto in_place = frames_of(true);
    ASSERT_EQ(copied.first.size(), size_t(960) * 640 * 4);
    EXPECT_TRUE(in_place.first == copied.first) << orientation;
    EXPECT_TRUE(in_place.second == copied.second) << orientation;
    EXPECT_TRUE(copied.second == copied.first) << orientation;
  }
  turn(1, 640);
}

TEST_F(CompositorGl, UnchangedTreeMakesNoGlObjectAndUploadsNothing) {
  GuestAddr root = view({{0, 0}, {320, 480}});
  ui_view_state(*env, root).background_color = color(0, 0, 1, 1);
  GuestAddr child = view({{10, 10}, {100, 100}});
  CgImageState img;
  img.width = img.height = 2;
  img.pixels = std::vector<uint8_t>(16, 200);
  img.has_alpha = true;
  GuestAddr image = cg_image_new(*env, img);
  objc_host_object_get_calayer(objc_runtime(*env), ui_view_state(*env, child).layer)->contents = image;
  ui_view_add_subview(*env, root, child);
  uikit_state(*env).windows = {root};
  CompositorState& c = compositor_state(*env);
  ca_compose_frame(*env);
  EXPECT_EQ(c.texture_uploads, 1u);
  uint64_t made = c.gl_objects_made;
  ca_compose_frame(*env);
  ca_compose_frame(*env);
  EXPECT_EQ(c.gl_objects_made, made);
  EXPECT_EQ(c.texture_uploads, 1u);
  // A new image is uploaded into the same texture.
  GLuint texture = c.content_textures.at(child).texture;
  GuestAddr other = cg_image_new(*env, img);
  objc_host_object_get_calayer(objc_runtime(*env), ui_view_state(*env, child).layer)->contents = other;
  ca_compose_frame(*env);
  EXPECT_EQ(c.texture_uploads, 2u);
  EXPECT_EQ(c.content_textures.at(child).texture, texture);
  EXPECT_EQ(c.gl_objects_made, made);
  // Blue background over the whole window, premultiplied blending of the opaque image.
  std::vector<uint8_t> px = host_read_pixels(*uikit_state(*env).host_window);
  ASSERT_EQ(px.size(), size_t(640) * 960 * 4);
  EXPECT_EQ(pixel(px, 600, 900), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  // The 2 × 2 image of (200, 200, 200, 200) premultiplied is 157 per channel over blue.
  std::array<uint8_t, 4> p = pixel(px, 100, 100);
  EXPECT_NEAR(p[0], 157, 1);
  EXPECT_NEAR(p[2], 157 + (255 * 55 + 127) / 255, 1);
}

TEST_F(CompositorGl, MovieFrameIsPlacedByItsContentModeAndTheAppBindingStays) {
  HostGlFunctions& g = *gl;
  GuestAddr v = view({{0, 0}, {320, 480}});
  uikit_state(*env).windows = {v};
  std::vector<uint8_t> frame(size_t(160) * 120 * 4, 0);
  for (size_t i = 0; i < frame.size(); i += 4) frame[i] = frame[i + 3] = 255;  // red, opaque
  GLuint app_texture = 0;
  g.GenTextures(1, &app_texture);
  g.BindTexture(GL_TEXTURE_2D, app_texture);
  ca_set_layer_video_frame(*env, v, std::span(frame).first(frame.size() - 1), 160, 120, 4);  // short: ignored
  EXPECT_TRUE(compositor_state(*env).movie_textures.empty());
  ca_set_layer_video_frame(*env, v, frame, 160, 120, 4);  // centred, 160 x 120 points
  GLint bound = 0;
  g.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLuint(bound), app_texture);
  ca_compose_frame(*env);
  std::vector<uint8_t> px = host_read_pixels(*uikit_state(*env).host_window);
  ASSERT_EQ(px.size(), size_t(640) * 960 * 4);
  EXPECT_EQ(pixel(px, 320, 480), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(px, 150, 480), (std::array<uint8_t, 4>{0, 0, 0, 255}));  // x 75 points: left of 80..240
  EXPECT_EQ(pixel(px, 170, 480), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  ca_invalidate(*env, v);
  EXPECT_TRUE(compositor_state(*env).movie_textures.empty());
  g.DeleteTextures(1, &app_texture);
}

TEST_F(CompositorGl, PatternBackgroundTilesFromTheBoundsOrigin) {
  // A 2 × 2 pixel tile at scale 2 (1 × 1 point): red, green on the first row, blue, white below.
  CgImageState tile;
  tile.width = tile.height = 2;
  tile.has_alpha = true;
  tile.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  GuestAddr image = objc_alloc_instance(*env, objc_class_by_name(*env, "UIImage"));
  objc_host_object_insert_uiimage(objc_runtime(*env), image, UiImageState{cg_image_new(*env, tile), 2.0f});
  GuestAddr pattern = objc_alloc_instance(*env, objc_class_by_name(*env, "UIColor"));
  objc_host_object_insert_uicolor_pattern(objc_runtime(*env), pattern, UiColorPatternState{image});
  GuestAddr v = view({{0, 0}, {320, 480}});
  ui_view_state(*env, v).background_color = pattern;
  uikit_state(*env).windows = {v};
  ca_compose_frame(*env);
  std::vector<uint8_t> px = host_read_pixels(*uikit_state(*env).host_window);
  ASSERT_EQ(px.size(), size_t(640) * 960 * 4);
  // One point is one tile of 2 × 2 framebuffer pixels; texel centres sit on pixel centres.
  EXPECT_EQ(pixel(px, 0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(px, 1, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(px, 2, 1), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(px, 103, 301), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  CompositorState& c = compositor_state(*env);
  ASSERT_EQ(c.pattern_textures.size(), 1u);
  ca_invalidate(*env, pattern);
  EXPECT_TRUE(c.pattern_textures.empty());
}

TEST_F(CompositorGl, BadGeometryAndContentsLeaveThatPieceUndrawn) {
  float nan = std::numeric_limits<float>::quiet_NaN(), huge = 1e30f;
  GuestAddr root = view({{0, 0}, {320, 480}});
  const CGRect frames[] = {{{0, 0}, {nan, 10}}, {{nan, nan}, {10, 10}}, {{-huge, 0}, {2 * huge, huge}},
                           {{0, 0}, {huge, huge}}, {{0, 0}, {-50, -50}}};
  for (const CGRect& f : frames) {
    GuestAddr v = view({{0, 0}, {10, 10}});
    ui_view_set_geometry(*env, v, {{0, 0}, f.size}, f.origin, {});
    ui_view_state(*env, v).background_color = color(1, 0, 0, 1);
    ui_view_state(*env, v).clips_to_bounds = true;
    ui_view_add_subview(*env, root, v);
  }
  // Contents that are no image, and an image whose pixels are short.
  GuestAddr not_image = view({{0, 0}, {10, 10}});
  objc_host_object_get_calayer(objc_runtime(*env), ui_view_state(*env, not_image).layer)->contents = root;
  ui_view_add_subview(*env, root, not_image);
  CgImageState short_image;
  short_image.width = short_image.height = 4;
  short_image.pixels.assign(10, 255);
  GuestAddr shorter = view({{0, 0}, {10, 10}});
  GuestAddr image = objc_alloc_instance(*env, objc_class_by_name(*env, "NSObject"));
  objc_host_object_insert_cgimage(objc_runtime(*env), image, short_image);
  objc_host_object_get_calayer(objc_runtime(*env), ui_view_state(*env, shorter).layer)->contents = image;
  ui_view_add_subview(*env, root, shorter);
  // A view whose background is no colour object, and a subview entry without a record.
  GuestAddr odd = view({{0, 0}, {10, 10}});
  ui_view_state(*env, odd).background_color = root;
  ui_view_add_subview(*env, root, odd);
  ui_view_state(*env, root).subviews.push_back(objc_alloc_instance(*env, objc_class_by_name(*env, "NSObject")));
  uikit_state(*env).windows = {root};
  ca_compose_frame(*env);
  EXPECT_EQ(gl->GetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(compositor_state(*env).texture_uploads, 0u);
  EXPECT_EQ(env->stats.frames, 1u);
}

TEST_F(CompositorGl, PushFromTheRightAtHalfwayMovesBothPictures) {
  GuestAddr v = view({{0, 0}, {320, 480}});
  ui_view_state(*env, v).background_color = color(1, 0, 0, 1);
  uikit_state(*env).windows = {v};
  ca_compose_frame(*env);  // the old picture: red
  ui_view_state(*env, v).background_color = color(0, 1, 0, 1);
  const GuestAddr moving = ui_view_state(*env, v).layer;
  CaTransitionEntry push;
  push.start_progress = push.end_progress = 0.5f;
  push.duration = 1000;
  push.begin = ca_media_time(*env);
  push.kind = CaTransitionKind::Push;
  push.subtype = CaTransitionSubtype::FromRight;
  env_state<CaAnimationEngineState>(*env).transitions[moving] = push;
  CompositorState& c = compositor_state(*env);
  uint32_t old_frame = c.last_frame_texture;
  ca_compose_frame(*env);
  ASSERT_EQ(c.transition_snapshots.count(moving), 1u);
  EXPECT_EQ(c.transition_snapshots.at(moving).texture, old_frame);
  EXPECT_EQ(c.transition_snapshots.at(moving).x1, 640);
  EXPECT_NE(c.last_frame_texture, old_frame);  // the frame copy made a texture of its own again
  // The old picture moved left by half the layer's width in pixels, the new one right by half its
  // width in points.
  std::vector<uint8_t> px = host_read_pixels(*uikit_state(*env).host_window);
  ASSERT_EQ(px.size(), size_t(640) * 960 * 4);
  EXPECT_EQ(pixel(px, 310, 480), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(px, 330, 480), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  // Removing the transition takes its snapshot with it, and so does the tick at its end.
  ca_remove_transition(*env, moving);
  EXPECT_TRUE(c.transition_snapshots.empty());
  push.begin = ca_media_time(*env) - 2000;
  env_state<CaAnimationEngineState>(*env).transitions[moving] = push;
  ca_compose_frame(*env);
  ASSERT_EQ(c.transition_snapshots.count(moving), 1u);
  ca_animations_tick(*env);
  EXPECT_TRUE(c.transition_snapshots.empty());
  EXPECT_TRUE(env_state<CaAnimationEngineState>(*env).transitions.empty());
}

}  // namespace
}  // namespace vh
