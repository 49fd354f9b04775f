/*
 * Gives the shared hook its storage, null until something is assigned.
 */
#include "game/traffic/MergeBookkeeping.h"

MergeBookkeeping* MergeBookkeeping::Current = nullptr;
