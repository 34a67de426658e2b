// Bitmap contexts, their graphics state and colours, as host records.
#include <cmath>
#include <string>

#include "cg/cg_env.h"
#include "cpu/panic_text.h"
#include "runtime/cg/color.h"
#include "runtime/cg/state.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh::test {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each case writes one pixel in the memory order of its layout and expects RGBA with the colour
// scaled by alpha. For straight alpha 128 that means 200 × 128 / 255 = 100, 100 becomes 50 and 50
// becomes 25.
TEST_F(CgTest, PixelsArePremultipliedRgbaPerAlphaInfo) {
  struct Case {
    uint32_t info;
    uint8_t memory[4];
    uint8_t rgba[4];
  };
  const Case cases[] = {
      {3, {200, 100, 50, 128}, {100, 50, 25, 128}},           // straight alpha last
      {1, {200, 100, 50, 128}, {200, 100, 50, 128}},          // premultiplied: copied
      {2, {128, 200, 100, 50}, {200, 100, 50, 128}},          // premultiplied first
      {4, {128, 200, 100, 50}, {100, 50, 25, 128}},           // straight first
      {5, {200, 100, 50, 7}, {200, 100, 50, 255}},            // skipped byte: opaque
      {6, {7, 200, 100, 50}, {200, 100, 50, 255}},
      {0x2002, {50, 100, 200, 128}, {200, 100, 50, 128}},     // little-endian premultiplied first: BGRA
      {0x2003, {128, 50, 100, 200}, {100, 50, 25, 128}},      // little-endian straight last: ABGR
  };
  GuestAddr space = rgb_space();
  for (const Case& c : cases) {
    GuestAddr ctx = context(1, 2, space, c.info);
    ASSERT_NE(ctx, 0u) << c.info;
    // Memory row 0 is the picture's top row and comes first.
    GuestAddr data = state(ctx).data;
    for (int i = 0; i < 4; i++) env->mem().write_u8(data + i, c.memory[i]);
    auto px = cg_bitmap_context_pixels(*env, ctx);
    ASSERT_TRUE(px);
    EXPECT_EQ(px->width, 1u);
    EXPECT_EQ(px->height, 2u);
    ASSERT_EQ(px->rgba.size(), 8u);
    for (int i = 0; i < 4; i++) EXPECT_EQ(px->rgba[i], c.rgba[i]) << "info " << c.info << " byte " << i;
    // The second row was not written, so its colours must be zero. Its alpha byte is left out of
    // the sum because the layouts that skip alpha report opaque pixels.
    EXPECT_EQ(px->rgba[4] + px->rgba[5] + px->rgba[6], 0) << c.info;
  }
  // A gray context and an object that is no context at all both give no pixels instead of a panic.
  EXPECT_FALSE(cg_bitmap_context_pixels(*env, context(2, 2, call("_CGColorSpaceCreateDeviceGray", {}), 0)));
  EXPECT_FALSE(cg_bitmap_context_pixels(*env, space));
}

TEST_F(CgTest, InternalContextsAndTheirLifecycle) {
  // 4097 × 4096 is 16,781,312 pixels, 4096 more than 2^24.
  EXPECT_EQ(cg_bitmap_context_new(*env, 4097, 4096), 0u);
  // At 4 bytes a pixel this row needs 2^32 bytes, which wraps to 0 in 32 bits, so the width must
  // be refused even with no rows.
  EXPECT_EQ(cg_bitmap_context_new(*env, 0x40000000, 0), 0u);
  GuestAddr empty = cg_bitmap_context_new(*env, 0, 0);
  ASSERT_NE(empty, 0u);
  // A context without pixels still gets a data address, so a null address cannot be used to
  // recognise an empty one.
  EXPECT_NE(state(empty).data, 0u);
  EXPECT_EQ(state(empty).color_space, 0u);

  GuestAddr space = rgb_space();
  // Internal contexts take their colour space from this field, which is why the context made
  // before it was set has none. The new context retains the space, taking its count from 1 to 2.
  env_cg(*env).image_rgb_color_space = space;
  GuestAddr ctx = cg_bitmap_context_new(*env, 3, 2);
  // This reference points into the context's record, so everything read through it has to come
  // before the release below.
  const CgContextState& st = state(ctx);
  EXPECT_EQ(st.bytes_per_row, 12u);
  EXPECT_TRUE(st.owns_data);
  EXPECT_EQ(st.alpha_info, 1u);
  EXPECT_EQ(st.gstate().fill_components, 3u);
  EXPECT_EQ(st.color_space, space);
  EXPECT_EQ(objc_retain_count(*env, space), 2u);
  objc_release(*env, ctx);
  EXPECT_EQ(objc_retain_count(*env, space), 1u);
  EXPECT_FALSE(objc_host_objects(objc_runtime(*env)).contains(ctx));

  // A context over the app's memory leaves that memory alone when it goes.
  GuestAddr own = env->heap.alloc(64);
  GuestAddr over = call("_CGBitmapContextCreate", {own, 4, 4, 8, 16, space, 1});
  EXPECT_EQ(state(over).data, own);
  EXPECT_FALSE(state(over).owns_data);
  objc_release(*env, over);
  // The free succeeding is the evidence that releasing the context did not already free the block.
  EXPECT_TRUE(env->heap.free(own));
}

TEST_F(CgTest, CreationLayoutsAndRefusals) {
  GuestAddr rgb = rgb_space(), gray = call("_CGColorSpaceCreateDeviceGray", {});
  GuestAddr ctx = call("_CGBitmapContextCreate", {0, 10, 10, 8, 0, rgb, 0x2002});
  EXPECT_TRUE(state(ctx).little_endian);
  EXPECT_EQ(state(ctx).color_model, 3u);
  EXPECT_EQ(state(ctx).alpha_info, 2u);
  EXPECT_EQ(state(ctx).gstate().stroke_components, 3u);
  // Same alpha info 2, but byte order 0x1000 instead of 0x2000 must not set little_endian.
  EXPECT_FALSE(state(call("_CGBitmapContextCreate", {0, 10, 10, 8, 0, rgb, 0x1002})).little_endian);
  GuestAddr g = call("_CGBitmapContextCreate", {0, 3, 1, 8, 0, gray, 1});
  EXPECT_EQ(state(g).gstate().fill_components, 1u);
  // Gray with alpha takes 2 bytes a pixel, so a bytes-per-row argument of 0 gives 3 × 2 = 6.
  EXPECT_EQ(state(g).bytes_per_row, 6u);
  GuestAddr a = call("_CGBitmapContextCreate", {0, 3, 1, 8, 0, 0, 1});
  EXPECT_EQ(state(a).color_model, 0u);
  EXPECT_EQ(state(a).gstate().fill_components, 0u);
  // A row count whose bytes pass 32 bits, and a pixel count past the limit, make no context.
  EXPECT_EQ(call("_CGBitmapContextCreate", {0, 1, 0x100000, 8, 0x10000, 0, 7}), 0u);
  // 2^16 × 2^16 is 2^32 pixels, which is 0 in 32 bits; a limit check on a 32-bit product would let
  // this through.
  EXPECT_EQ(call("_CGBitmapContextCreate", {0x10000, 0x10000, 0x10000, 8, 0, rgb, 1}), 0u);
  EXPECT_EQ(call("_CGBitmapContextCreate", {0, 0xFFFFFFFF, 1, 8, 0, rgb, 1}), 0u);
  EXPECT_EQ(call("_CGBitmapContextCreate", {0, 0x40000000, 0, 8, 0, rgb, 1}), 0u);  // no rows, but a row too wide
  // The colour space is retained by the context and released with it.
  EXPECT_EQ(objc_retain_count(*env, rgb), 3u);
  // The three references are the creator's, this context's and that of the 0x1002 context above.
  // The refused creations in between must not have kept one, so releasing one context leaves 2.
  objc_release(*env, ctx);
  EXPECT_EQ(objc_retain_count(*env, rgb), 2u);
  EXPECT_TRUE(has(panic_text([&] { call("_CGBitmapContextCreate", {0, 1, 1, 5, 0, 0, 0}); }),
                  "CGBitmapContextCreate with 5 bits per component is not supported"));
}

TEST_F(CgTest, GraphicsStateSettersAndTheStack) {
  GuestAddr ctx = context(2, 2, rgb_space(), 1);
  const CgGraphicsState& fresh = state(ctx).gstate();
  EXPECT_EQ(fresh.fill_color, (CgColorValue{0, 0, 0, 1}));
  EXPECT_EQ(fresh.line_width, 1.0f);
  EXPECT_EQ(fresh.alpha, 1.0f);
  EXPECT_FALSE(fresh.shadow);
  EXPECT_FALSE(fresh.clip);

  struct AlphaCase {
    float in, stored;
  };
  for (AlphaCase c : {AlphaCase{2, 1}, AlphaCase{-1, 0}, AlphaCase{0.25f, 0.25f}}) {
    call("_CGContextSetAlpha", {ctx, w(c.in)});
    EXPECT_EQ(state(ctx).gstate().alpha, c.stored);
  }
  // NaN fails every ordered comparison, so it must pass the clamp unchanged and not turn into 0 or
  // 1. It needs isnan because NaN does not equal itself.
  call("_CGContextSetAlpha", {ctx, w(NAN)});
  EXPECT_TRUE(std::isnan(state(ctx).gstate().alpha));

  GuestAddr gray = call("_CGColorSpaceCreateDeviceGray", {});
  call("_CGContextSetFillColorSpace", {ctx, gray});
  EXPECT_EQ(state(ctx).gstate().fill_color, (CgColorValue{0, 0, 0, 1}));  // the colour stays
  // The current space decides how many floats are read. Gray takes two, the level and the alpha,
  // and the level is spread over red, green and blue.
  call("_CGContextSetFillColor", {ctx, floats({0.5f, 0.25f})});
  EXPECT_EQ(state(ctx).gstate().fill_color, (CgColorValue{0.5f, 0.5f, 0.5f, 0.25f}));
  call("_CGContextSetStrokeColorSpace", {ctx, 0});  // not a space: three components
  call("_CGContextSetStrokeColor", {ctx, floats({1, 2, 3, 4})});
  EXPECT_EQ(state(ctx).gstate().stroke_color, (CgColorValue{1, 2, 3, 4}));
  GuestAddr alpha_only = call("_CGBitmapContextCreate", {0, 2, 2, 8, 0, 0, 7});
  // Without a colour space the array holds nothing but alpha, so 0.75 is the alpha and the colour
  // is black.
  call("_CGContextSetFillColor", {alpha_only, floats({0.75f})});
  EXPECT_EQ(state(alpha_only).gstate().fill_color, (CgColorValue{0, 0, 0, 0.75f}));

  call("_CGContextSetRGBStrokeColor", {ctx, w(2), w(-1), w(0.5f), w(1)});
  EXPECT_EQ(state(ctx).gstate().stroke_color, (CgColorValue{2, -1, 0.5f, 1}));  // unclamped
  call("_CGContextSetGrayFillColor", {ctx, w(0.5f), w(1)});
  EXPECT_EQ(state(ctx).gstate().fill_color, (CgColorValue{0.5f, 0.5f, 0.5f, 1}));
  GuestAddr color = call("_CGColorCreate", {0, floats({0.1f, 0.2f, 0.3f, 0.4f})});
  call("_CGContextSetFillColorWithColor", {ctx, color});
  EXPECT_EQ(state(ctx).gstate().fill_color, (CgColorValue{0.1f, 0.2f, 0.3f, 0.4f}));
  // An object of the wrong kind stores transparent black, whereas the null colour further down
  // leaves the state as it was.
  call("_CGContextSetStrokeColorWithColor", {ctx, gray});  // not a colour
  EXPECT_EQ(state(ctx).gstate().stroke_color, (CgColorValue{0, 0, 0, 0}));
  call("_CGContextSetFillColorWithColor", {ctx, 0});
  EXPECT_EQ(state(ctx).gstate().fill_color, (CgColorValue{0.1f, 0.2f, 0.3f, 0.4f}));

  // Unlike alpha, the width is stored without a clamp, negative values included.
  call("_CGContextSetLineWidth", {ctx, w(-3)});
  call("_CGContextSetLineCap", {ctx, 1});
  call("_CGContextSetLineJoin", {ctx, 2});
  call("_CGContextSetFontSize", {ctx, w(12)});
  call("_CGContextSetCharacterSpacing", {ctx, w(1.5f)});
  call("_CGContextSetTextDrawingMode", {ctx, 3});
  const CgGraphicsState& g = state(ctx).gstate();
  EXPECT_EQ(g.line_width, -3.0f);
  EXPECT_EQ(g.line_cap, 1u);
  EXPECT_EQ(g.line_join, 2u);
  EXPECT_EQ(g.font_size, 12.0f);
  EXPECT_EQ(g.character_spacing, 1.5f);
  EXPECT_EQ(g.text_drawing_mode, 3u);

  // Saving copies the state and shares its clip; restoring pops it; the last state stays.
  state(ctx).gstate().clip = std::shared_ptr<const CgClipMask>(reinterpret_cast<const CgClipMask*>(&g), [](auto*) {});
  // The clip set above is only an address with a deleter that does nothing, so it may be compared
  // but not read through, and nothing may draw with this context. The push may also move the
  // states, so g is not used after this call.
  call("_CGContextSaveGState", {ctx});
  ASSERT_EQ(state(ctx).gstates.size(), 2u);
  EXPECT_EQ(state(ctx).gstates[0].clip, state(ctx).gstates[1].clip);
  call("_CGContextSetLineWidth", {ctx, w(9)});
  call("_CGContextRestoreGState", {ctx});
  // The second restore finds a single state left and must do nothing. The width is then -3 from
  // before the save, not the 9 set on the popped state.
  call("_CGContextRestoreGState", {ctx});
  ASSERT_EQ(state(ctx).gstates.size(), 1u);
  EXPECT_EQ(state(ctx).gstate().line_width, -3.0f);
}

TEST_F(CgTest, FatalTextsAndTheirOrder) {
  GuestAddr ctx = context(2, 2, rgb_space(), 1);
  struct Case {
    const char* name;
    // The words live as long as the array because the braces initialise it directly. A Case built
    // in a function and returned would hold a list whose words are gone.
    std::initializer_list<uint32_t> words;
    const char* text;
  };
  const Case cases[] = {
      {"_CGContextSaveGState", {0x1234}, "CGContext function on invalid context 0x1234"},
      // Range checks come before the context lookup.
      {"_CGContextSetLineCap", {0, 3}, "CGContextSetLineCap with invalid cap 3"},
      {"_CGContextSetLineJoin", {0, 0xFFFFFFFF}, "CGContextSetLineJoin with invalid join 4294967295"},
      {"_CGContextSetTextDrawingMode", {0, 7}, "CGContextSetTextDrawingMode(7): text clipping modes are not"},
      {"_CGContextSetInterpolationQuality", {0, 5}, "CGContextSetInterpolationQuality with invalid quality 5"},
      {"_CGContextSetInterpolationQuality", {0, 4}, "CGContext function on invalid context 0x0"},
      {"_CGContextSetShouldAntialias", {ctx, 0x100}, "CGContextSetShouldAntialias: aliased"},  // low byte
      {"_CGContextSetFillColorWithColor", {0, 1}, "CGContext function on invalid context 0x0"},
      {"_CGContextFlush", {0}, "CGContext function on invalid context 0x0"},
  };
  for (const Case& c : cases) EXPECT_TRUE(has(panic_text([&] { call(c.name, c.words); }), c.text)) << c.name;
  // An empty text means no panic. The null colour is dealt with before the context lookup, so even
  // an invalid context passes, while colour 1 in the table above gets as far as the lookup.
  EXPECT_EQ(panic_text([&] { call("_CGContextSetFillColorWithColor", {0x1234, 0}); }), "");
  EXPECT_EQ(panic_text([&] { call("_CGContextSetAllowsAntialiasing", {ctx, 1}); }), "");
  // The getter answers 0 for an invalid context where the setters and the state calls panic.
  EXPECT_EQ(call("_CGBitmapContextGetWidth", {0x1234}), 0u);
}

TEST_F(CgTest, ColoursReadTheirComponentsByTheSpace) {
  GuestAddr gray = call("_CGColorSpaceCreateDeviceGray", {});
  GuestAddr c = call("_CGColorCreate", {gray, floats({0.5f, 0.25f})});
  ASSERT_TRUE(cg_color_value(*env, c));
  EXPECT_EQ(*cg_color_value(*env, c), (CgColorValue{0.5f, 0.5f, 0.5f, 0.25f}));
  EXPECT_TRUE(objc_is_kind_of_class_named(*env, c, "UIColor"));
  EXPECT_EQ(objc_retain_count(*env, c), 1u);
  GuestAddr unclamped = call("_CGColorCreate", {0, floats({-1, 2, 0.5f, 3})});
  // Without a space the four floats are taken as red, green, blue and alpha, and none of them is
  // clamped.
  EXPECT_EQ(*cg_color_value(*env, unclamped), (CgColorValue{-1, 2, 0.5f, 3}));

  struct ModelCase {
    uint32_t components;
    int32_t model;
  };
  for (ModelCase m : {ModelCase{1, 0}, ModelCase{2, -1}, ModelCase{3, 1}, ModelCase{4, 2}, ModelCase{5, -1}}) {
    GuestAddr s = cg_color_space_new(*env, m.components);
    // The model comes back in r0 as an unsigned word, so the cast is needed to see -1 for
    // component counts that have no model.
    EXPECT_EQ(int32_t(call("_CGColorSpaceGetModel", {s})), m.model) << m.components;
  }
  // CMYK converts as the device does: each colour is what its ink and the black leave of the light.
  GuestAddr cmyk = cg_color_space_new(*env, 4);
  GuestAddr white = call("_CGColorCreate", {cmyk, floats({0, 0, 0, 0, 1})});
  EXPECT_EQ(*cg_color_value(*env, white), (CgColorValue{1, 1, 1, 1}));
  // Each channel is (1 - ink) × (1 - black): red is 1 × 0.5 = 0.5, green and blue are 0 × 0.5 = 0.
  // The fifth float is the alpha.
  GuestAddr dim_red = call("_CGColorCreate", {cmyk, floats({0, 1, 1, 0.5f, 0.25f})});
  EXPECT_EQ(*cg_color_value(*env, dim_red), (CgColorValue{0.5f, 0, 0, 0.25f}));
  GuestAddr odd = cg_color_space_new(*env, 5);
  // All six floats are supplied, so the panic comes from the component count and not from reading
  // past the array.
  EXPECT_TRUE(has(panic_text([&] { call("_CGColorCreate", {odd, floats({0, 0, 0, 0, 0, 1})}); }),
                  "CGColorCreate with a 5-component color space is not implemented"));
  // Gray needs two floats, 8 bytes, but only the 4 bytes up to 0x40000000 are left at this
  // address.
  EXPECT_NE(panic_text([&] { call("_CGColorCreate", {gray, 0x3FFFFFFC}); }), "");  // components off the end
}

}  // namespace
}  // namespace vh::test
