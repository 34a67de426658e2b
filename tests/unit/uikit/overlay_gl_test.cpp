// The modal overlay on the real host GL context (a private Xvfb display with Mesa's software
// renderer): the app's GL state survives it, a frame without a rebuild uploads nothing, nothing
// queued means no GL call, and the picture's first row is the window's top row.
#include <array>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/gl_functions.h"
#include "host/window.h"
#include "runtime/uikit/alert_dialog.h"
#include "runtime/uikit/records/overlay.h"
#include "runtime/uikit/state.h"
#include "host_window_fixture.h"
#include "uikit_fixture.h"

namespace vh {
namespace {

// Texture uploads counted through the command table.
int uploads = 0;
// Holds the table's own entry while the counting function stands in for it. It is null until the
// upload test fills it, so the save has to come before the swap.
PFNGLTEXIMAGE2DPROC real_tex_image = nullptr;
// The signature and GL_APIENTRY must match the GL entry's type, since this goes into the same
// table slot. It passes each call on, so the overlay still gets its texture.
void GL_APIENTRY counting_tex_image(GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty,
                                    const void* p) {
  ++uploads;
  real_tex_image(t, l, i, w, h, b, f, ty, p);
}

class OverlayGl : public test::UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(env);
    test::lend_window(*env);
    // Borrowed: the lent window owns the table, so this pointer is good only until the window is
    // taken back.
    gl = uikit_state(*env).host_window->gl.get();
  }
  // The context outlives the test, so state changed here would reach the next one. The resets must
  // run before the window leaves the Environment.
  void TearDown() override {
    gl->UseProgram(0);
    gl->BindVertexArray(0);
    gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->ActiveTexture(GL_TEXTURE0);
    for (GLenum cap : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE}) gl->Disable(cap);
    gl->FrontFace(GL_CCW);
    gl->Viewport(0, 0, 640, 960);
    gl->PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    test::take_window_back(*env);
  }
  void queue_alert() {
    DialogRecord d;
    d.button_titles = {"OK"};
    ui_modal_overlay_state(*env).dialog_queue.push_back(d);
    ui_modal_overlay_state(*env).redraw = true;
  }
  // For names that yield a single value; GL_VIEWPORT writes four and needs its own array.
  GLint integer(GLenum name) {
    GLint v = 0;
    gl->GetIntegerv(name, &v);
    return v;
  }
  HostGlFunctions* gl = nullptr;
};

TEST_F(OverlayGl, EverySavedItemIsPutBack) {
  HostGlFunctions& g = *gl;
  GLuint program = test::tiny_program(g);
  GLuint vao = 0, buffer = 0, texture = 0, fb = 0, target = 0;
  g.GenVertexArrays(1, &vao);
  g.GenBuffers(1, &buffer);
  g.GenTextures(1, &texture);
  g.GenTextures(1, &target);
  g.BindTexture(GL_TEXTURE_2D, target);
  g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  g.GenFramebuffers(1, &fb);
  // Only the draw binding changes, so the read framebuffer stays a different one.
  g.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
  g.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  g.UseProgram(program);
  g.BindVertexArray(vao);
  g.BindBuffer(GL_ARRAY_BUFFER, buffer);
  g.ActiveTexture(GL_TEXTURE0);
  g.BindTexture(GL_TEXTURE_2D, texture);
  // Unit 2 stays active while the texture is bound on unit 0, so putting back the active unit and
  // unit 0's binding are checked separately.
  g.ActiveTexture(GL_TEXTURE2);
  // Four different factors, so that two swapped on restoring would show.
  g.BlendFuncSeparate(GL_DST_COLOR, GL_ONE, GL_ZERO, GL_SRC_COLOR);
  g.PixelStorei(GL_UNPACK_ALIGNMENT, 8);
  g.FrontFace(GL_CW);
  g.Viewport(1, 2, 30, 40);
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST}) g.Enable(cap);
  g.Disable(GL_BLEND);

  queue_alert();
  ui_dialog_overlay_render(*env);

  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), GLint(program));
  EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), GLint(vao));
  EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), GLint(buffer));
  EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), GLint(fb));
  EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_DST_COLOR);
  EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);
  EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), GL_ZERO);
  EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), GL_SRC_COLOR);
  EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 8);
  EXPECT_EQ(integer(GL_FRONT_FACE), GL_CW);
  GLint viewport[4] = {};
  g.GetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}), (std::array<GLint, 4>{1, 2, 30, 40}));
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST}) EXPECT_TRUE(g.IsEnabled(cap)) << cap;
  EXPECT_FALSE(g.IsEnabled(GL_BLEND));
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
  // GL_TEXTURE_BINDING_2D answers for the active unit, so the switch to unit 0 comes only after
  // the active unit was checked.
  g.ActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(texture));
  // Shows that the overlay really set up its GL objects; otherwise the checks above would pass
  // with nothing drawn.
  EXPECT_NE(ui_modal_overlay_state(*env).gl.program, 0u);
}

TEST_F(OverlayGl, UploadsOnlyRebuiltPictures) {
  real_tex_image = gl->TexImage2D.fn;
  gl->TexImage2D.fn = &counting_tex_image;
  queue_alert();
  ui_dialog_overlay_render(*env);
  EXPECT_EQ(uploads, 1);
  ui_dialog_overlay_render(*env);
  EXPECT_EQ(uploads, 1);
  ui_modal_overlay_state(*env).redraw = true;
  ui_dialog_overlay_render(*env);
  EXPECT_EQ(uploads, 2);
  // A framebuffer of another size than the last picture's (a rotation) rebuilds it as well.
  ui_modal_overlay_state(*env).gl.image_width = 1;
  // The redraw flag was used up by the render before, so the width of 1 against 640 is the only
  // cause of this third upload.
  ui_dialog_overlay_render(*env);
  EXPECT_EQ(uploads, 3);
  EXPECT_EQ(ui_modal_overlay_state(*env).gl.image_width, 640u);
  // The table lives on with the shared window, so the counter must not stay in it.
  gl->TexImage2D.fn = real_tex_image;
}

TEST_F(OverlayGl, NothingQueuedMakesNoGlCall) {
  // Every entry of this table stops the emulation when called.
  auto empty = std::make_unique<HostGlFunctions>();
  // The window now holds the empty table and the local pointer owns the real one; the second swap
  // must come before TearDown, which calls through the real table.
  std::swap(uikit_state(*env).host_window->gl, empty);
  ui_dialog_overlay_render(*env);
  std::swap(uikit_state(*env).host_window->gl, empty);
  EXPECT_EQ(ui_modal_overlay_state(*env).gl.program, 0u);
}

TEST_F(OverlayGl, FirstPictureRowIsTheWindowTop) {
  gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl->ClearColor(1, 1, 1, 1);
  gl->Clear(GL_COLOR_BUFFER_BIT);
  queue_alert();
  ui_dialog_overlay_render(*env);
  std::vector<uint8_t> shot = host_read_pixels(*uikit_state(*env).host_window);
  ASSERT_EQ(shot.size(), 640u * 960 * 4);
  // Four bytes a pixel, 640 pixels a row, y counted from the top: (51, 400) is byte (400 × 640 +
  // 51) × 4 = 1024204.
  auto red = [&](uint32_t x, uint32_t y) { return int(shot[(size_t(y) * 640 + x) * 4]); };
  EXPECT_NEAR(red(5, 5), 145, 2);      // white under the dimming
  EXPECT_NEAR(red(51, 400), 242, 2);   // the box
  EXPECT_NEAR(red(51, 493), 200, 2);   // the separator, 116 points below the box's top
  // Row 493 mirrored in 960 rows is 959 - 493 = 466. Finding plain box colour here rules out the
  // flipped picture.
  EXPECT_NEAR(red(51, 466), 242, 2);   // where a picture upside down would put it
}

}  // namespace
}  // namespace vh
