// OpenGL ES figures, measured in one run on a private Xvfb display with Mesa's software renderer:
//   gles.call_vs_host_call               a pass-through GL call with the context loaded (glDepthMask)
//                                        against a bare leaf host call (strlen of one character)
//   gles.bind_call_vs_host_call          a call that names an object (glBindTexture of the app's own
//                                        texture, its name turned into the host's) against the same
//   gles.client_array_draw_vs_buffer_draw  a 1,000-vertex draw from a client array staged through
//                                        the streaming buffer against the same draw from a buffer
//   gles.present_ms                      a clear and presentRenderbuffer: of a 640 × 960
//                                        renderbuffer (its rows into the window, swap)
//   gles.present_vs_bare_swap            the process CPU time (the renderer's threads included) of
//                                        presentRenderbuffer: without the app's own drawing, against
//                                        a bare host clear and swap of the window, the same size
//   gles.present_vs_bare_blit_swap       the same against a bare host blit of the app's framebuffer
//                                        into the window in one call and swap, which the software
//                                        renderer draws pixel by pixel (it copies the present's
//                                        one-row blits as memory)
//   gles.turned_present_vs_upright       the process CPU time of presentRenderbuffer: of the same
//                                        full-screen picture with a landscape status bar (the window
//                                        960 × 640, the picture turned on the host) against upright;
//                                        a comment line gives both in ms and their floor in bare
//                                        host calls
//   gles.tex_upload_vs_host_upload       glTexImage2D of 512 × 512 RGBA pixels from guest code
//                                        against the same host call on host memory
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../bench_report.h"
#include "../guest_program.h"
#include "host/gl_functions.h"
#include "host/private_display.h"
#include "host/window.h"
#include "runtime/ca/compositor.h"
#include "runtime/gles/gl_entry.h"
#include "runtime/gles/tex_format.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"

int main() {
  using namespace vh;
  test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) {
    std::fprintf(stderr, "bench_gles: %s\n", error.c_str());
    return 1;
  }
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-gles-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("gles", VH_GLES_BENCH_APP, work);
  Environment& env = *p.env;
  HostWindowOpen opened = host_open_window("bench", 640, 960);
  if (!opened.window) p.fail(opened.error);
  uikit_state(env).host_window = std::move(opened.window);
  if (p.call("bench_setup", 0) != 1) p.fail("the OpenGL ES set-up did not complete");

  const uint32_t n = bench_count<uint32_t>(1'000'000);
  double pass = p.per_op("bench_pass_through", n);
  double host = p.per_op("bench_host_call", n);
  report("gles.call_vs_host_call", pass / host, "x");
  report("gles.bind_call_vs_host_call", p.per_op("bench_bind_call", n) / host, "x");

  double client = p.per_op("bench_client_draw", 2000);
  double buffer = p.per_op("bench_buffer_draw", 2000);
  report("gles.client_array_draw_vs_buffer_draw", client / buffer, "x");

  if (p.call("bench_present", 3) != 3) p.fail("presentRenderbuffer: did not present");
  report("gles.present_ms", p.per_op("bench_present", 30) * 1e3, "ms");
  {
    auto cpu_now = [] {
      timespec t{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
      return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    // The best of five alternating rounds of 30 of each, in CPU seconds per frame.
    HostGlFunctions& gl = gl_host(env);
    HostWindow& window = *uikit_state(env).host_window;
    // The app's framebuffer is the one bound for drawing when its loop returns.
    auto bare_round = [&](bool blit) {
      GLint draw = 0, read = 0;
      gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
      gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
      gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(draw));
      double t0 = cpu_now();
      for (int i = 0; i < 30; i++) {
        if (blit) {
          gl.BlitFramebuffer(0, 0, 640, 960, 0, 0, 640, 960, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else {
          gl.ClearColor(float(i % 10) / 10.0f, 0.2f, 0.4f, 1.0f);
          gl.Clear(GL_COLOR_BUFFER_BIT);
        }
        host_present(window);
      }
      double s = (cpu_now() - t0) / 30;
      gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
      gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
      return s;
    };
    auto present_round = [&] {
      double t0 = cpu_now();
      if (p.call("bench_present_only", 30) != 30) p.fail("presentRenderbuffer: did not present");
      return (cpu_now() - t0) / 30;
    };
    double present = 1e9, bare = 1e9, bare_blit = 1e9;
    for (int i = 0; i < 5; i++) {
      present = std::min(present, present_round());
      bare = std::min(bare, bare_round(false));
      bare_blit = std::min(bare_blit, bare_round(true));
    }
    report("gles.present_vs_bare_swap", present / bare, "x");
    report("gles.present_vs_bare_blit_swap", present / bare_blit, "x");
    // The window turns with the status bar and takes its new size from the window system.
    auto hold = [&](uint32_t orientation) {
      ui_set_status_bar_orientation(env, orientation);
      const uint32_t width = orientation == 1 ? 640 : 960;
      for (int i = 0; i < 400 && host_drawable_size(window).width != width; ++i) {
        host_poll_events(window);
        usleep(5000);
      }
      if (host_drawable_size(window).width != width) p.fail("the window did not turn");
    };
    // The floor of each, bare host calls on the app's framebuffer: the upright present's row
    // copies and swap, and the turned one's read, host turn, upload, blit and swap.
    std::vector<uint32_t> picture(640 * 960), rows(640 * 960);
    GLuint turned_texture = 0, turned_framebuffer = 0;
    auto bare_present_round = [&](bool turned) {
      GLint draw = 0, read = 0, texture = 0;
      gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
      gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
      gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
      if (turned && turned_texture == 0) {
        gl.GenTextures(1, &turned_texture);
        gl.BindTexture(GL_TEXTURE_2D, turned_texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(kHostGlBgra), 960, 640, 0, kHostGlBgra, GL_UNSIGNED_BYTE, nullptr);
        gl.GenFramebuffers(1, &turned_framebuffer);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, turned_framebuffer);
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, turned_texture, 0);
      }
      double t0 = cpu_now();
      for (int i = 0; i < 30; i++) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(draw));
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (turned) {
          gl.ReadPixels(0, 0, 640, 960, kHostGlBgra, GL_UNSIGNED_BYTE, picture.data());
          ca_turn_picture(picture, 640, 960, 3, rows);
          gl.BindTexture(GL_TEXTURE_2D, turned_texture);
          gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 960, 640, kHostGlBgra, GL_UNSIGNED_BYTE, rows.data());
          gl.BindFramebuffer(GL_READ_FRAMEBUFFER, turned_framebuffer);
          gl.BlitFramebuffer(0, 0, 960, 640, 0, 640, 960, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else {
          for (GLint y = 0; y < 960; ++y)
            gl.BlitFramebuffer(0, y, 640, y + 1, 0, y + 1, 640, y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        host_present(window);
      }
      double s = (cpu_now() - t0) / 30;
      gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
      gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
      gl.BindTexture(GL_TEXTURE_2D, GLuint(texture));
      return s;
    };
    double turned = 1e9, upright = 1e9, bare_turned = 1e9, bare_upright = 1e9;
    for (int i = 0; i < 5; i++) {
      hold(3);
      turned = std::min(turned, present_round());
      bare_turned = std::min(bare_turned, bare_present_round(true));
      hold(1);
      upright = std::min(upright, present_round());
      bare_upright = std::min(bare_upright, bare_present_round(false));
    }
    std::printf("# a present's CPU time: %.2f ms turned, %.2f ms upright, %.2f ms a bare clear and swap\n",
                turned * 1e3, upright * 1e3, bare * 1e3);
    std::printf("# its floor in bare host calls: %.2f ms turned, %.2f ms upright (%.2f x)\n", bare_turned * 1e3,
                bare_upright * 1e3, bare_turned / bare_upright);
    report("gles.turned_present_vs_upright", turned / upright, "x");
  }
  // The guest's upload leaves its texture bound; the host uploads into the same one. One round
  // of each first, then the best of five alternating rounds.
  std::vector<uint8_t> pixels(512 * 512 * 4, 0x5a);
  HostGlFunctions& gl = gl_host(env);
  const GlTexHostFormat f = gl_tex_host_format(GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA);  // what the guest's call uses
  auto host_round = [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < 50; i++)
      gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(f.internal_format), 512, 512, 0, f.format, f.type, pixels.data());
    gl.Finish();
    return seconds_since(t0) / 50;
  };
  p.call("bench_tex_upload", 50);
  host_round();
  double guest_upload = 1e9, host_upload = 1e9;
  for (int i = 0; i < 5; i++) {
    guest_upload = std::min(guest_upload, p.per_op("bench_tex_upload", 50));
    host_upload = std::min(host_upload, host_round());
  }
  report("gles.tex_upload_vs_host_upload", guest_upload / host_upload, "x");

  std::filesystem::remove_all(work);
  // The window is left to the process exit, as the emulator does.
  uikit_state(env).host_window.release();
  return 0;
}
