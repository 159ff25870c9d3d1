#pragma once

#include <cstdint>
#include <span>

// Which engine components need, exclude or may repeat others on one game object. The tables are
// built from the engine's rule list on the first look-up, after every engine class is registered.
// Main thread only.

// Required classes in ascending class id; empty for a class without rules.
std::span<const int32_t> GetRequiredClasses(int32_t classID);

// A component of the class may not share its game object with one derived from any of these.
std::span<const int32_t> GetConflictingClasses(int32_t classID);

// True for the classes of which a game object may carry several components.
bool AllowsMultipleInstances(int32_t classID);

// Frees the tables; the next look-up builds them again.
void CleanupComponentRequirements();
