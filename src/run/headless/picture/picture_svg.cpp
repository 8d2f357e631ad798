// The picture as SVG text: one element per item, in order, numbers with at most two decimals.
#include <cmath>
#include <cstdio>

#include "run/headless/picture/picture.hpp"

namespace crowdhop::picture {
namespace {

// Builds the SVG document by appending strings: svgText writes the header, the title if there is
// one and a background rectangle, then visits the items, each going to the write overload for its
// type. The helpers turn numbers, colours and text into attribute values; paint and stroke start
// their output with a space, so they can follow another attribute directly. Numbers lose trailing
// zeros only down to the decimal point, so 1.50 becomes 1.5 and 100.00 becomes 100, and a rounded
// -0 becomes 0.
std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(std::round(v * 100.0f) / 100.0f));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string colour(Rgba c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

// Works character by character, so the ampersands it inserts are not escaped again.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// fill="..." (and its opacity), or none.
std::string paint(const char* what, Rgba c) {
  // Written out because SVG fills a shape black when no fill is given.
  if (c.a == 0) return std::string(" ") + what + "=\"none\"";
  std::string s = std::string(" ") + what + "=\"" + colour(c) + "\"";
  if (c.a < 255) s += std::string(" ") + what + "-opacity=\"" + num(c.a / 255.0f) + "\"";
  return s;
}

std::string stroke(Rgba c, float width) {
  // Leaving the attributes out is enough here, as SVG draws no stroke by default.
  if (c.a == 0 || width <= 0.0f) return "";
  return paint("stroke", c) + " stroke-width=\"" + num(width) + "\"";
}

void write(std::string& out, const Rect& r) {
  out += "<rect x=\"" + num(r.x) + "\" y=\"" + num(r.y) + "\" width=\"" + num(r.width) +
         "\" height=\"" + num(r.height) + "\"";
  if (r.radius > 0.0f) out += " rx=\"" + num(r.radius) + "\"";
  out += paint("fill", r.fill) + stroke(r.stroke, r.strokeWidth) + "/>\n";
}

void write(std::string& out, const Line& l) {
  out += "<polyline points=\"";
  for (size_t i = 0; i < l.points.size(); ++i)
    out += (i ? " " : "") + num(l.points[i].x) + "," + num(l.points[i].y);
  // Without fill none, the area enclosed by the polyline would be painted.
  out += "\" fill=\"none\"" + stroke(l.stroke, l.width) +
         " stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
}

void write(std::string& out, const Circle& c) {
  out += "<circle cx=\"" + num(c.cx) + "\" cy=\"" + num(c.cy) + "\" r=\"" + num(c.r) + "\"" +
         paint("fill", c.fill) + stroke(c.stroke, c.strokeWidth) + "/>\n";
}

void write(std::string& out, const Text& t) {
  const char* anchor = t.anchor == Anchor::Middle ? "middle"
                       : t.anchor == Anchor::End  ? "end"
                                                  : "start";
  out += "<text x=\"" + num(t.x) + "\" y=\"" + num(t.y) + "\" font-size=\"" + num(t.size) +
         "\" text-anchor=\"" + anchor + "\"" + paint("fill", t.fill);
  // SVG centres a stroke on the letter's edge, so half of it falls inside. Doubling the width
  // leaves outlineWidth visible outside, and paint-order puts the stroke beneath the fill.
  if (t.outline.a != 0 && t.outlineWidth > 0.0f)
    out += stroke(t.outline, t.outlineWidth * 2.0f) +
           " stroke-linejoin=\"round\" paint-order=\"stroke\"";
  out += ">" + escaped(t.text) + "</text>\n";
}

}  // namespace

std::string svgText(const Picture& p) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(p.width) +
                    "\" height=\"" + std::to_string(p.height) + "\" viewBox=\"0 0 " +
                    std::to_string(p.width) + " " + std::to_string(p.height) +
                    "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" "
                    "font-weight=\"bold\" xml:space=\"preserve\">\n";
  if (!p.title.empty()) out += "<title>" + escaped(p.title) + "</title>\n";
  // The background comes before the items because SVG paints in document order.
  out += "<rect width=\"" + std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) +
         "\"" + paint("fill", p.background) + "/>\n";
  for (const Item& item : p.items) std::visit([&out](const auto& i) { write(out, i); }, item);
  out += "</svg>\n";
  return out;
}

}  // namespace crowdhop::picture
