#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct Collision2DReport;

// The script-side VorlaEngine.Collision2D of a collision report, seen from the side the report's side
// flag names: the collider and body are the other side's, the normal points from the other side
// towards the receiver's and the relative velocity is the receiver side's minus the other side's.
// Null while the scripts define no VorlaEngine.Collision2D or VorlaEngine.ContactPoint2D.
ScriptingObjectPtr CreateManagedCollision2D(const Collision2DReport& report);
