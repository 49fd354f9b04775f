/*
 * Connects the hub's console for as long as one component lives. The component that finds it
 * unattached attaches it and notes this in `attachedHere_`, so a later duplicate neither changes
 * its visibility nor detaches it on destruction.
 */
#include "services/IngameDebugConsole.h"

#include "platform/resources/Resources.h"
#include "services/ServiceSdks.h"

engine::Prefab IngameDebugConsole::Template() {
    return {kTemplateName,
            [](engine::GameObject& root) { root.AddComponent<IngameDebugConsole>(); }};
}

const engine::Prefab& IngameDebugConsole::Ensure(engine::Resources& resources) {
    if (!resources.FindPrefab(kTemplateName)) resources.AddPrefab(Template());
    return *resources.FindPrefab(kTemplateName);
}

void IngameDebugConsole::Awake() {
    // The console keeps itself across scene loads, as such consoles do.
    engine().DontDestroyOnLoad(gameObject());
    auto& console = ServiceSdks::Hub().console();
    if (console.attached()) return;
    console.Attach();
    console.SetVisible(showOnStart);
    attachedHere_ = true;
}

void IngameDebugConsole::OnDestroy() {
    if (!attachedHere_) return;
    // Asks Current, not Hub, so that teardown cannot create a new hub.
    if (auto* hub = ServiceSdks::Current()) hub->console().Detach();
}
