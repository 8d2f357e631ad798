// Each program's uniform struct against its linked shaders: every uniform the struct names is
// one the shaders use, and the shaders use no uniform the struct leaves out (which would stay
// unset, at zero, without any error).
#include "frontend/sdl/gl_programs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frontend/sdl/gl_shaders.hpp"
#include "frontend/sdl/gl_window.hpp"
#include "support/cases.hpp"

namespace crowdhop::sdl {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

struct ApiCase {
  const char* name;
  GlWindow::Api api;
};

class GlProgramsTest : public ::testing::TestWithParam<ApiCase> {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

  // Checks both directions: each location the struct holds must exist in the linked program, and
  // the number of uniforms it names must equal the linker's own count.
  template <class P>
  void check(const GlApi& gl, const char* name, const char* vs, const char* fs) {
    SCOPED_TRACE(name);
    std::string log;
    P p;
    p.id = buildProgram(gl, vs, fs, log);
    // A fatal failure returns from this helper only, so the calls for the programs after it still
    // run.
    ASSERT_NE(p.id, 0u) << log;
    locate(gl, p);
    int named = 0;
    p.uniforms([&](GLint location, const char* uniform) {
      ++named;
      // GL gives location -1 for a name the linked program does not use, and setting a uniform at
      // -1 is silently ignored.
      EXPECT_GE(location, 0) << uniform << " is not a uniform the shaders use";
    });
    GLint active = 0;
    gl.GetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &active);
    // Catches what the locations cannot: with five names in the struct and six uniforms in use,
    // all five locations are valid and only 6 against 5 shows the gap.
    EXPECT_EQ(active, named) << "the shaders use a uniform the struct does not name";
    gl.DeleteProgram(p.id);
  }
};

TEST_P(GlProgramsTest, EachStructNamesExactlyTheUniformsOfItsShaders) {
  GlWindow window;
  GlWindow::Config c;
  c.hidden = true;
  c.vsync = false;
  c.api = GetParam().api;
  std::string error;
  // A driver that cannot give this kind of context skips the case instead of failing it.
  if (!window.open(c, error)) GTEST_SKIP() << error;
  const GlApi& gl = window.gl();
  using namespace shaders;
  check<SkyProgram>(gl, "sky", kSkyVs, kSkyFs);
  check<BoxProgram>(gl, "box", kBoxVs, kBoxFs);
  check<ShadowProgram>(gl, "shadow", kShadowVs, kShadowFs);
  check<SphereProgram>(gl, "sphere", kSphereVs, kSphereFs);
  check<ParticleProgram>(gl, "particle", kParticleVs, kParticleFs);
  check<TexturedProgram>(gl, "textured", kTexturedVs, kTexturedFs);
  check<ShapeProgram>(gl, "shape", kShapeVs, kShapeFs);
}

INSTANTIATE_TEST_SUITE_P(Api, GlProgramsTest,
                         ::testing::Values(ApiCase{"Gles", GlWindow::Api::Gles},
                                           ApiCase{"Desktop", GlWindow::Api::Desktop}),
                         CaseName());

}  // namespace
}  // namespace crowdhop::sdl
