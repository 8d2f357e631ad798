// The page's pause from the browser's visibilitychange, blur and focus events.
#include "run/web/page_focus.hpp"

#include <emscripten/html5.h>

#include <utility>

namespace crowdhop::web {
namespace {

// Folds two browser signals, hidden and blurred, into one pause. Each setter notes paused() before
// changing its flag, and changed() reports only a different combined result: blur then hide
// reports one pause, and it ends once both flags are clear. The handlers receive the PageFocus as
// a raw pointer, so it must outlive their registration.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  static_cast<PageFocus*>(self)->setHidden(e->hidden != 0);
  return EM_FALSE;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* self) {
  static_cast<PageFocus*>(self)->setBlurred(type == EMSCRIPTEN_EVENT_BLUR);
  return EM_FALSE;
}

}  // namespace

void PageFocus::watch(std::function<void(bool)> onChange, std::function<void()> onBlur) {
  onChange_ = std::move(onChange);
  onBlur_ = std::move(onBlur);
  EmscriptenVisibilityChangeEvent now{};
  // Events tell only of changes, so a page already hidden is caught here, after onChange_ is
  // stored to hear of it.
  if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS) setHidden(now.hidden);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onFocus);
}

void PageFocus::setHidden(bool hidden) {
  const bool was = paused();
  hidden_ = hidden;
  changed(was);
}

void PageFocus::setBlurred(bool blurred) {
  const bool was = paused();
  blurred_ = blurred;
  if (blurred && onBlur_) onBlur_();
  changed(was);
}

void PageFocus::changed(bool wasPaused) {
  if (paused() != wasPaused && onChange_) onChange_(paused());
}

}  // namespace crowdhop::web
