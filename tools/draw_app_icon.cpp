// Draws the web app's home-screen icon as a PNG of any size:
//   crowdhop_draw_app_icon SIZE OUT.png [maskable]
// A sky-coloured rounded square with a platform and a leader ball in front of its crowd, drawn
// 4x4 supersampled so the edges are smooth at every size. The maskable icon is for launchers that
// cut their own shape out of it (a circle, a squircle): the sky fills the whole square and the
// picture keeps inside the middle circle of four fifths of its width, which every shape keeps.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

struct Rgba {
  float r, g, b, a;
};

// Inside tests in unit coordinates (0..1, y down).
bool inRoundedSquare(float x, float y) {
  const float r = 0.19f;
  const float cx = std::clamp(x, r, 1 - r), cy = std::clamp(y, r, 1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}
bool inCircle(float x, float y, float cx, float cy, float r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}
// The platform: a trapezoid seen from behind the crowd.
bool inPlatform(float x, float y) {
  if (y < 0.58f || y > 0.80f) return false;
  const float t = (y - 0.58f) / 0.22f;
  const float half = 0.28f + 0.14f * t;
  return std::fabs(x - 0.5f) <= half;
}
bool inPlatformSide(float x, float y) {
  return y > 0.80f && y <= 0.86f && std::fabs(x - 0.5f) <= 0.42f;
}

Rgba sky(float y) {
  return {0.49f + 0.3f * (1 - y) * 0.5f, 0.78f + 0.1f * (1 - y), 0.94f, 1};
}

// The picture's parts reach from the platform's side (0.08..0.92 across) to the leader's top
// (0.31) and the side's bottom (0.86): its farthest corner lies 0.55 from the middle of the
// picture (0.5, 0.585), so 0.4 / 0.55 of its size keeps it inside the safe circle.
constexpr float kMaskableScale = 0.72f;
constexpr float kPictureMiddleY = 0.585f;

// The platform, the crowd and the leader over a background, in the picture's unit coordinates.
Rgba picture(float x, float y, Rgba c) {
  if (inPlatformSide(x, y)) c = {0.55f, 0.62f, 0.85f, 1};
  if (inPlatform(x, y)) c = {0.97f, 0.93f, 0.86f, 1};
  const float crowd[][2] = {{0.33f, 0.58f}, {0.67f, 0.58f}, {0.42f, 0.68f}, {0.58f, 0.68f}};
  for (const auto& p : crowd)
    if (inCircle(x, y, p[0], p[1], 0.075f)) c = {0.25f, 0.60f, 1.00f, 1};
  if (inCircle(x, y, 0.5f, 0.44f, 0.13f)) {
    // The leader, lit from the upper left.
    const float l = 1.0f - 0.9f * std::hypot(x - 0.46f, y - 0.40f);
    c = {1.0f * l + 0.1f, 0.55f * l, 0.15f * l, 1};
  }
  return c;
}

Rgba shade(float x, float y, bool maskable) {
  if (maskable)
    return picture(0.5f + (x - 0.5f) / kMaskableScale,
                   kPictureMiddleY + (y - 0.5f) / kMaskableScale, sky(y));
  if (!inRoundedSquare(x, y)) return {0, 0, 0, 0};
  return picture(x, y, sky(y));
}

}  // namespace

int main(int argc, char** argv) {
  const bool maskable = argc == 4 && std::strcmp(argv[3], "maskable") == 0;
  if ((argc != 3 && !maskable) || std::atoi(argv[1]) < 16 || std::atoi(argv[1]) > 4096) {
    std::cerr << "usage: crowdhop_draw_app_icon SIZE(16..4096) OUT.png [maskable]\n";
    return 2;
  }
  const int size = std::atoi(argv[1]);
  constexpr int kSub = 4;
  std::vector<std::uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const Rgba c = shade((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub) /
                                   static_cast<float>(size),
                               (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub) /
                                   static_cast<float>(size),
                               maskable);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      std::uint8_t* p =
          &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      const float n = kSub * kSub;
      const float alpha = a / n;
      auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      };
      p[0] = byte(alpha > 0 ? r / a : 0);
      p[1] = byte(alpha > 0 ? g / a : 0);
      p[2] = byte(alpha > 0 ? b / a : 0);
      p[3] = byte(alpha);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr)) {
    std::cerr << "crowdhop_draw_app_icon: cannot write " << argv[2] << ": " << image.message
              << "\n";
    return 1;
  }
  return 0;
}
