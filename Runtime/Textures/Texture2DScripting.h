#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

class Texture2D;

// The native Texture2D behind a script object, for the Texture2D internal calls. A null, destroyed or
// foreign script object raises System.NullReferenceException with an empty message: the call does
// not return.
Texture2D* GetTexture2DScriptingPtr(ScriptingObjectPtr self);
