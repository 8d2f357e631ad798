// Label text as pixels: a bold sans font found through fontconfig, rendered with SDL_ttf into
// premultiplied RGBA with the font asset's outline around the fill; and a bounded
// least-recently-used cache, because some labels (the finish counter) change every few frames.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/visuals.hpp"

typedef struct _TTF_Font TTF_Font;

namespace crowdhop::sdl {

// The file of a bold sans-serif font (DejaVu Sans Bold where installed); empty, with `error`
// filled, when fontconfig finds none.
std::string findBoldSansFont(std::string& error);

struct TextRaster {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // premultiplied, rows top to bottom
  float capTop = 0.0f;             // pixels from the top row to the top of a capital letter
  float capHeight = 0.0f;          // height of a capital letter in pixels
};

class TextRasterizer {
 public:
  TextRasterizer() = default;
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;
  ~TextRasterizer();

  bool open(const std::string& fontPath, std::string& error);
  bool isOpen() const { return !path_.empty(); }
  // `pixelSize` is the font's em size in pixels; the outline is drawn outside the glyphs.
  // False for text that draws nothing (empty or blank) or that the font cannot render.
  bool render(const std::string& text, int pixelSize, int outlinePx, const engine::Color& fill,
              const engine::Color& outline, TextRaster& out);

 private:
  TTF_Font* font(int pixelSize, int outlinePx);

  std::string path_;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  bool initedTtf_ = false;
};

// Least-recently-used map from a string key to a value; the evict function runs on every value
// that leaves (by eviction or clear).
template <class V>
class LruCache {
 public:
  using Evict = void (*)(V&, void*);
  explicit LruCache(std::size_t capacity, Evict evict = nullptr, void* context = nullptr)
      : capacity_(capacity), evict_(evict), context_(context) {}
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;
  ~LruCache() { clear(); }

  V* find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    items_.splice(items_.begin(), items_, it->second);
    return &it->second->second;
  }
  V& insert(const std::string& key, V value) {
    if (V* old = find(key)) {
      if (evict_) evict_(*old, context_);
      *old = std::move(value);
      return *old;
    }
    items_.emplace_front(key, std::move(value));
    index_[key] = items_.begin();
    while (items_.size() > capacity_) {
      auto& last = items_.back();
      if (evict_) evict_(last.second, context_);
      index_.erase(last.first);
      items_.pop_back();
    }
    return items_.front().second;
  }
  void clear() {
    if (evict_)
      for (auto& item : items_) evict_(item.second, context_);
    items_.clear();
    index_.clear();
  }
  std::size_t size() const { return items_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  std::size_t capacity_;
  Evict evict_;
  void* context_;
  std::list<std::pair<std::string, V>> items_;
  std::unordered_map<std::string, typename std::list<std::pair<std::string, V>>::iterator> index_;
};

}  // namespace crowdhop::sdl
