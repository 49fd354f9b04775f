#pragma once
#include "platform/resources/Resources.h"

namespace engine {
class Engine;
}

// Every key of the persisted store, as one JSON object.
engine::Json DumpStore(engine::Engine& engine);
// The public fields of the managers that exist, keyed by class name.
engine::Json DumpState(engine::Engine& engine);
