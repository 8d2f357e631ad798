// World labels placed, faded and kept apart.
#include "frontend/core/label_layout.hpp"

#include <algorithm>

namespace crowdhop::frontend {

using engine::Vec3;

// Decides which world labels are drawn, and where. Each label is culled by depth and fade, sized
// from its measured text, turned into a camera-facing quad and projected to a screen box. The
// boxes then go through a greedy pass in priority order, where a box that is already shown is
// never given up for a later one. That pass keeps pointers into `boxes`, so the vector must not be
// resized while it runs. Overlays skip the pass and are appended at the end.
void layoutLabels(std::vector<LabelBox>& boxes, const std::vector<LabelBox>& reserved) {
  std::vector<const LabelBox*> taken;
  taken.reserve(boxes.size());
  for (LabelBox& b : boxes) {
    b.shown = true;
    for (const LabelBox& r : reserved)
      if (b.overlaps(r)) b.shown = false;
    for (const LabelBox* t : taken)
      if (b.shown && b.overlaps(*t)) b.shown = false;
    if (b.shown) taken.push_back(&b);
  }
}

float nearFade(const CameraView& camera, const engine::TextLabel& label, float depth) {
  if (!label.fadesNear) return 1.0f;
  const float start = camera.labelFadeStart, end = camera.labelFadeEnd;
  // Without a proper range the fade becomes a hard switch at `end`, which also keeps the division
  // below from being by zero or a negative number.
  if (start <= end) return depth > end ? 1.0f : 0.0f;
  // With start 10 and end 6, a depth of 8 gives 0.5.
  return std::clamp((depth - end) / (start - end), 0.0f, 1.0f);
}

void placeWorldLabels(const FrameScene& frame,
                      const std::function<bool(std::size_t, LabelMetrics&)>& measure,
                      const std::vector<LabelBox>& reserved, std::vector<PlacedLabel>& out) {
  out.clear();
  const CameraView& c = frame.camera;
  const Vec3 right = c.rotation.rotate(Vec3::right());
  const Vec3 up = c.rotation.rotate(Vec3::up());
  const float width = static_cast<float>(frame.width), height = static_cast<float>(frame.height);

  std::vector<PlacedLabel> placed;
  for (std::size_t i = 0; i < frame.worldLabels.size(); ++i) {
    const WorldLabelDraw& d = frame.worldLabels[i];
    const engine::TextLabel& l = *d.label;
    if (d.depth <= c.nearPlane) continue;
    const float alpha = nearFade(c, l, d.depth);
    if (alpha <= 0.0f) continue;
    LabelMetrics m;
    // Measured only after the depth and fade tests, so hidden labels cost no text work. The
    // capital height must be positive because it divides below.
    if (!measure(i, m) || m.capHeight <= 0 || m.width <= 0) continue;
    // World units per texture pixel, chosen so that a capital is size * scale tall: size 0.5,
    // scale 2 and 40-pixel capitals give 0.025.
    float perPx = l.size * d.scale / m.capHeight;
    // A label wider than its limit is drawn smaller, so it never reaches past what it names.
    const float limit = l.maxWidth * d.scale;
    // At 0.025 a 200-pixel text is 5 wide; a limit of 4 lowers perPx to 0.02, which shrinks the
    // height too. A limit of zero or less means none.
    if (limit > 0 && m.width * perPx > limit) perPx = limit / m.width;
    const float w = m.width * perPx, h = m.height * perPx;
    // The middle of the capitals sits at the label's position.
    const float below = (m.height - m.capTop - m.capHeight * 0.5f) * perPx;
    PlacedLabel p;
    p.index = i;
    p.origin = d.position - right * (w * 0.5f) - up * below;
    p.right = right * w;
    p.up = up * h;
    p.alpha = alpha;
    LabelBox& box = p.box;
    // Starts inside out, so the first corner sets all four sides.
    box = {1e30f, 1e30f, -1e30f, -1e30f};
    bool inFront = true;
    for (const Vec3 corner :
         {p.origin, p.origin + p.right, p.origin + p.up, p.origin + p.right + p.up}) {
      const Vec4 q = transform(c.viewProjection, corner);
      // A corner at or behind the eye has no usable perspective division, so the whole label is
      // dropped if even one corner is there.
      if (q.w <= 1e-4f) {
        inFront = false;
        break;
      }
      // Maps -1..1 to 0..width: 0.5 on an 800-pixel screen lands at 600. Reserved boxes must use
      // these same axes, as they are compared directly.
      const float px = (q.x / q.w * 0.5f + 0.5f) * width;
      const float py = (q.y / q.w * 0.5f + 0.5f) * height;
      box.minX = std::min(box.minX, px);
      box.maxX = std::max(box.maxX, px);
      box.minY = std::min(box.minY, py);
      box.maxY = std::max(box.maxY, py);
    }
    if (inFront) placed.push_back(p);
  }
  // Whole labels first, then fading ones; nearest first within each (frame.worldLabels runs far
  // to near).
  std::stable_sort(placed.begin(), placed.end(), [&](const PlacedLabel& a, const PlacedLabel& b) {
    const bool wa = a.alpha >= 1.0f, wb = b.alpha >= 1.0f;
    if (wa != wb) return wa;
    return frame.worldLabels[a.index].depth < frame.worldLabels[b.index].depth;
  });
  std::vector<LabelBox> boxes;
  boxes.reserve(placed.size());
  for (const PlacedLabel& p : placed) boxes.push_back(p.box);
  std::vector<PlacedLabel> overlays;
  std::vector<LabelBox> laidOut;
  std::vector<std::size_t> which;
  for (std::size_t k = 0; k < placed.size(); ++k) {
    // Overlays are set aside here, so they neither hide other labels nor get hidden.
    if (frame.worldLabels[placed[k].index].label->overlay) {
      overlays.push_back(placed[k]);
    } else {
      laidOut.push_back(boxes[k]);
      // Remembers the place in `placed`, since leaving out overlays shifts the indices of
      // `laidOut`.
      which.push_back(k);
    }
  }
  layoutLabels(laidOut, reserved);
  for (std::size_t k = 0; k < laidOut.size(); ++k)
    if (laidOut[k].shown) out.push_back(placed[which[k]]);
  // Drawn far to near, so nearer labels lie over farther ones; overlays last of all.
  std::sort(out.begin(), out.end(), [&](const PlacedLabel& a, const PlacedLabel& b) {
    return frame.worldLabels[a.index].depth > frame.worldLabels[b.index].depth;
  });
  std::sort(overlays.begin(), overlays.end(), [&](const PlacedLabel& a, const PlacedLabel& b) {
    return frame.worldLabels[a.index].depth > frame.worldLabels[b.index].depth;
  });
  out.insert(out.end(), overlays.begin(), overlays.end());
}

}  // namespace crowdhop::frontend
