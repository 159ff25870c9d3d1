#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct PhysicsCollision;

// The script-side VorlaEngine.Collision of a 3D collision report, seen from the party it is
// delivered to. Null while the scripts define no VorlaEngine.Collision or VorlaEngine.ContactPoint.
// At most the record's contact count of contacts is written, however long the list is.
ScriptingObjectPtr ConvertCollisionToScript(const PhysicsCollision& collision);
