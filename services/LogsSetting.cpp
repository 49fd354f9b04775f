/*
 * Creates the frame-rate label and the debug console when logging is on and an engine exists. Each
 * is added only if none is found, so a repeated call makes no duplicates.
 */
#include "services/LogsSetting.h"

#include "platform/core/Engine.h"
#include "platform/resources/Resources.h"
#include "services/FPSLabel.h"
#include "services/IngameDebugConsole.h"
#include "services/ZorbelSdkManager.h"

void LogsSetting::OnAfterSceneLoadRuntimeMethod() {
    if (!ZorbelSdkManager::LogsEnabled()) return;
    engine::Engine* current = engine::Engine::Current();
    if (!current) return;
    if (!current->FindObjectOfType<FPSLabel>()) {
        current->CreateObject("FPS Label").AddComponent<FPSLabel>();
        // Set only together with a new label.
        current->time().SetTargetFrameRate(60);
    }
    if (!current->FindObjectOfType<IngameDebugConsole>())
        current->Instantiate(IngameDebugConsole::Ensure(current->resources()));
}
