#include "webview/window_event_forwarder.h"

#include <cmath>
#include <limits>

#include "base/physical_pixels.h"
#include "bridge/script_template.h"
#include "webview/listener_rule.h"
#include "webview_scripts.h"

namespace tolvane::webview {
namespace {

using json::Value;

// Merges the handler lambdas into one visitor for std::visit.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

Value size_json(PixelSize size) { return Value{{"width", size.width}, {"height", size.height}}; }

}  // namespace

WindowEventForwarder::WindowEventForwarder(const shell::Shell& shell, std::shared_ptr<bridge::PageChannel> window,
                                           std::shared_ptr<const bridge::EventChannel> events)
    : shell_(shell), window_(std::move(window)), events_(std::move(events)) {
  // Without window state, the defaults 1.0 and light remain, so the first real change is compared
  // against them.
  if (auto state = shell_.window_state(window_->window())) {
    scale_factor_ = state->scale_factor;
    theme_ = state->theme;
  }
}

void WindowEventForwarder::emit(std::string_view event, const Value& payload) const {
  // A failed delivery ends this one event; nobody is told.
  (void)events_->emit(event, window_->label(), payload, listens_for(event, window_->label()));
}

void WindowEventForwarder::examine_position() {
  auto state = shell_.window_state(window_->window());
  if (!state) return;
  std::pair<double, double> position{state->outer.x, state->outer.y};
  // last_position_ starts empty, so the first check always emits; positions are compared before
  // conversion to physical pixels.
  if (last_position_ == position) return;
  last_position_ = position;
  PixelPosition physical = physical_position(position.first, position.second, state->scale_factor);
  emit("bridge://move", Value{{"x", physical.x}, {"y", physical.y}});
}

void WindowEventForwarder::operator()(const shell::WindowEvent& event) {
  std::visit(
      Overloaded{
          [&](const shell::CloseRequested& close) {
            // Only the window's own page, listening under its own label, keeps it open.
            if (window_->listeners().has({window_->label(), std::string(kCloseRequested)})) close.signal.prevent();
            // prevent() runs before the event goes out, so the decision rests on listeners already
            // registered.
            emit(kCloseRequested, nullptr);
          },
          [&](const shell::Destroyed&) {
            // The window has already left the set of open windows: it hears nothing.
            emit("bridge://destroyed", nullptr);
            const std::string forget = bridge::fill_template(scripts::forget_window_js, {{"label", window_->label()}});
            // The first failed send ends the loop; windows after it do not get the forget script.
            for (const auto& other : events_->windows())
              if (!other->send(forget)) return;
          },
          [&](const shell::Resized&) {
            if (auto state = shell_.window_state(window_->window()))
              emit("bridge://resize", size_json(physical_size(state->inner.width, state->inner.height,
                                                              state->scale_factor)));
            examine_position();
          },
          [&](const shell::Moved&) { examine_position(); },
          [&](const shell::Focused& focus) { emit(focus.focused ? "bridge://focus" : "bridge://blur", nullptr); },
          [&](const shell::ScaleFactorChanged& change) {
            // Changes smaller than machine epsilon count as none.
            if (std::fabs(change.scale_factor - scale_factor_) < std::numeric_limits<double>::epsilon()) return;
            // The new factor is stored before the state lookup, so it is kept even when the state
            // is gone and nothing is emitted.
            scale_factor_ = change.scale_factor;
            auto state = shell_.window_state(window_->window());
            if (!state) return;
            emit("bridge://scale-change",
                 Value{{"scaleFactor", change.scale_factor},
                       {"size", size_json(physical_size(state->inner.width, state->inner.height, change.scale_factor))}});
          },
          [&](const shell::ThemeChanged& change) {
            if (change.theme == theme_) return;
            theme_ = change.theme;
            emit("bridge://theme-changed", change.theme == shell::Theme::dark ? "dark" : "light");
          },
          [&](const shell::FileDrop& drop) {
            switch (drop.phase) {
              case shell::FileDrop::Phase::hovered: emit("bridge://file-drop-hover", drop.paths); break;
              case shell::FileDrop::Phase::dropped: emit("bridge://file-drop", drop.paths); break;
              case shell::FileDrop::Phase::cancelled: emit("bridge://file-drop-cancelled", nullptr); break;
            }
          },
      },
      event);
}

}  // namespace tolvane::webview
