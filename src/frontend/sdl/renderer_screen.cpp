// The screen pass of the renderer: the UI's elements (panels, glossy buttons, the tutorial hand
// with its track and ripple) drawn as signed-distance shapes in pixels, and their text.
#include "frontend/sdl/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui.hpp"
#include "frontend/core/screen_symbols.hpp"

namespace crowdhop::sdl {

using engine::Color;

void Renderer::drawShape(const frontend::FrameScene& s, float cx, float cy, float hw, float hh,
                         int style, const Color& color, float radius, float pad, float uiScale) {
  const GlApi& g = *gl_;
  g.UseProgram(shape_.id);
  const frontend::Mat4 ortho =
      frontend::pixelOrtho(static_cast<float>(s.width), static_cast<float>(s.height));
  g.UniformMatrix4fv(shape_.viewProj, 1, GL_FALSE, ortho.m);
  g.Uniform4f(shape_.rect, cx, cy, hw, hh);
  g.Uniform1f(shape_.pad, pad);
  g.Uniform4f(shape_.color, color.r, color.g, color.b, color.a);
  g.Uniform1i(shape_.style, style);
  g.Uniform1f(shape_.radius, std::min(radius, std::min(hw, hh)));
  g.Uniform1f(shape_.scale, uiScale);
  g.BindVertexArray(quadVao_);
  g.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++stats_.drawCalls;
}

void Renderer::drawTextQuad(const frontend::FrameScene& s, const LabelTexture& t, float x, float y,
                            float w, float h, float alpha) {
  const GlApi& g = *gl_;
  g.UseProgram(textured_.id);
  const frontend::Mat4 ortho =
      frontend::pixelOrtho(static_cast<float>(s.width), static_cast<float>(s.height));
  g.UniformMatrix4fv(textured_.viewProj, 1, GL_FALSE, ortho.m);
  g.Uniform1i(textured_.mode, 1);
  g.Uniform1i(textured_.tex, 0);
  g.Uniform4f(textured_.tint, 1, 1, 1, alpha);
  g.Uniform3f(textured_.origin, x, y, 0);
  g.Uniform3f(textured_.right, w, 0, 0);
  g.Uniform3f(textured_.upAxis, 0, h, 0);
  g.ActiveTexture(GL_TEXTURE0);
  g.BindTexture(GL_TEXTURE_2D, t.texture);
  g.BindVertexArray(quadVao_);
  g.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++stats_.drawCalls;
}

float Renderer::drawVibrationIcon(const frontend::FrameScene& s, const engine::ScreenRect& r,
                                  float hw, float hh, const Color& button, float uiScale) {
  // A phone (a white body around a screen of the button's colour) between two pairs of short
  // strokes, in the left part of the button.
  const float u = hh * 0.45f;  // the phone's half height
  const float x = r.centre.x - hw + hh * 0.3f + 1.15f * u;
  const float y = r.centre.y;
  const Color white{1, 1, 1, 1};
  const Color screen{button.r * 0.8f, button.g * 0.8f, button.b * 0.8f, 1};
  drawShape(s, x, y, 0.46f * u, u, 4, white, 0.22f * u, 2, uiScale);
  drawShape(s, x, y + 0.06f * u, 0.30f * u, 0.70f * u, 4, screen, 0.06f * u, 2, uiScale);
  for (const float side : {-1.0f, 1.0f}) {
    drawShape(s, x + side * 0.78f * u, y, 0.085f * u, 0.52f * u, 3, white, 0, 2, uiScale);
    drawShape(s, x + side * 1.06f * u, y, 0.085f * u, 0.32f * u, 3, white, 0, 2, uiScale);
  }
  // The text's centre moves right by half the room the icon takes.
  return (hh * 0.3f + 2.3f * u) * 0.5f;
}

void Renderer::drawScreen(const frontend::FrameScene& s, const engine::Ui& ui, double t) {
  const float scale = ui.scaleFor(s.width, s.height);
  const float ft = static_cast<float>(std::fmod(t, 3600.0));
  for (const frontend::ScreenDraw& d : s.screen) {
    const engine::ScreenElement& e = *d.element;
    const engine::ScreenRect r = ui.rectOf(e, s.width, s.height);
    float hw = r.size.x * 0.5f, hh = r.size.y * 0.5f;
    float textScale = 1.0f;
    float textShift = 0.0f;  // the text's move to the right, past an icon
    if (e.image.empty()) {
      if (e.color.a > 0.0f) drawShape(s, r.centre.x, r.centre.y, hw, hh, 0, e.color, 0, 1, scale);
    } else if (e.image == "button") {
      // Buttons breathe gently to invite a tap.
      textScale = 1.0f + 0.03f * std::sin(ft * 4.0f);
      hw *= textScale;
      hh *= textScale;
      drawShape(s, r.centre.x, r.centre.y, hw, hh, 2, e.color, hh * 0.5f, 40.0f * scale, scale);
    } else if (e.image == "hand") {
      // The tutorial: a pill track with arrows at both ends and a pointing hand swinging along.
      const float w = r.size.x, h = r.size.y;
      const float swing = std::sin(ft * 6.2831853f / 1.6f);
      const float trackY = r.centre.y + h * 0.30f;
      Color track{1, 1, 1, 0.5f * e.color.a};
      drawShape(s, r.centre.x, trackY, w * 1.25f, h * 0.065f, 3, track, 0, 2, scale);
      const engine::FontAsset arrowFont{"hand", {1, 1, 1, e.color.a}, {0.15f, 0.25f, 0.45f, 1}, 1};
      const int arrowPx = std::max(8, static_cast<int>(h * 0.28f));
      const int arrowLine = std::max(1, static_cast<int>(h * 0.02f));
      const char* arrows[2] = {frontend::kLeftArrowSymbol, frontend::kRightArrowSymbol};
      for (int i = 0; i < 2; ++i) {
        const LabelTexture* at = labelTexture(arrows[i], &arrowFont, arrowPx, arrowLine, false);
        if (!at) continue;
        const float ax = r.centre.x + (i == 0 ? -1.0f : 1.0f) * (w * 1.25f + h * 0.12f);
        const float ay =
            trackY - static_cast<float>(at->height) + at->capTop + at->capHeight * 0.5f;
        drawTextQuad(s, *at, std::round(ax - static_cast<float>(at->width) * 0.5f), std::round(ay),
                     static_cast<float>(at->width), static_cast<float>(at->height), 1.0f);
      }
      const int handPx = std::max(8, static_cast<int>(h * 0.95f));
      const int handLine = std::max(1, static_cast<int>(h * 0.035f));
      const LabelTexture* ht =
          labelTexture(frontend::kPointingHandSymbol, &arrowFont, handPx, handLine, false);
      if (ht) {
        const float hx = r.centre.x + swing * w * 1.0f;
        // A ripple where the fingertip touches, fading as it grows.
        const float phase = std::fmod(ft * 1.25f, 1.0f);
        const float ripple = h * (0.08f + 0.16f * phase);
        const float tipX = hx + h * 0.2f;  // the index finger is right of the glyph's middle
        drawShape(s, tipX, trackY, ripple, ripple, 3,
                  Color{1, 1, 1, 0.85f * (1.0f - phase) * e.color.a}, 0, 2, scale);
        // The fingertip (top of the glyph) rests on the track.
        const float top = trackY + h * 0.1f;
        drawTextQuad(s, *ht, std::round(hx - static_cast<float>(ht->width) * 0.42f),
                     std::round(top - static_cast<float>(ht->height) + ht->capTop * 0.6f),
                     static_cast<float>(ht->width), static_cast<float>(ht->height), 1.0f);
      }
    } else {
      drawShape(s, r.centre.x, r.centre.y, hw, hh, 1, e.color, 48.0f * scale, 40.0f * scale, scale);
    }
    if (e.icon == "vibration") textShift = drawVibrationIcon(s, r, hw, hh, e.color, scale);
    ++stats_.screenItems;

    if (!d.label) continue;
    const engine::TextLabel& l = *d.label;
    const int px = std::max(4, static_cast<int>(std::lround(l.size * scale)));
    const int outline =
        l.font ? std::max(1, static_cast<int>(std::lround(l.font->outlineWidth * scale))) : 0;
    const LabelTexture* tex = labelTexture(l.text, l.font, px, outline, false);
    if (!tex) continue;
    float tw = static_cast<float>(tex->width) * textScale;
    float th = static_cast<float>(tex->height) * textScale;
    float k = textScale;
    // Text wider than its box (less the icon's room) shrinks to fit.
    const float room = r.size.x * textScale - 2.0f * textShift;
    if (tw > room && tw > 0) {
      const float fit = room / tw;
      tw *= fit;
      th *= fit;
      k *= fit;
    }
    float x = r.centre.x + textShift - tw * 0.5f;
    float y = r.centre.y - th + (tex->capTop + tex->capHeight * 0.5f) * k;
    if (k == 1.0f) {
      x = std::round(x);
      y = std::round(y);
    }
    drawTextQuad(s, *tex, x, y, tw, th, 1.0f);
    ++stats_.labels;
  }
}

}  // namespace crowdhop::sdl
