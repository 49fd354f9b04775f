#include "platform/web/Page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace {

std::function<void(bool)> visibilityChanged;

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (visibilityChanged) visibilityChanged(event->hidden != 0);
    return EM_FALSE;
}

// clang-format off
// emscripten's own resume listens to touchstart once, and a touchstart is not a gesture
// that may start sound (touchend is): on a phone the first touch would leave it silent.
EM_JS(void, loopway_start_sound_on_touch, (), {
    var start = function() {
        var context = Module["SDL2"] && Module["SDL2"].audioContext;
        if (context && context.state === "suspended" && !document.hidden) context.resume();
    };
    ["touchend", "pointerup", "mousedown", "keydown"].forEach(function(type) {
        document.addEventListener(type, start, {capture: true, passive: true});
    });
});

EM_JS(void, loopway_suspend_sound, (int suspended), {
    var context = Module["SDL2"] && Module["SDL2"].audioContext;
    if (!context) return;
    if (suspended) {
        context.suspend();
    } else if (context.state === "suspended") {
        context.resume();
    }
});

EM_JS(void, loopway_show_problem, (const char* text), {
    var message = UTF8ToString(text);
    console.error(message);
    if (Module["showProblem"]) Module["showProblem"](message);
});
// clang-format on

}  // namespace

namespace engine::web {

void WatchVisibility(std::function<void(bool hidden)> changed) {
    visibilityChanged = std::move(changed);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
}

bool PageHidden() {
    EmscriptenVisibilityChangeEvent status;
    return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS &&
           status.hidden != 0;
}

void StartSoundOnTouch() {
    loopway_start_sound_on_touch();
}

void SuspendSound(bool suspended) {
    loopway_suspend_sound(suspended ? 1 : 0);
}

void ShowProblem(const std::string& text) {
    loopway_show_problem(text.c_str());
}

}  // namespace engine::web
