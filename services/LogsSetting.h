#pragma once

// Installs the diagnostics overlay once the first scene has loaded, while the services' log
// switch is on: the frame-rate label and the debug console.
class LogsSetting {
public:
    static void OnAfterSceneLoadRuntimeMethod();
};
