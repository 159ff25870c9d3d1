#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

class AssetBundle;

// The native bundle of a script-side VorlaEngine.AssetBundle; raises System.NullReferenceException
// with an empty message for null or for a script object whose native object is gone.
AssetBundle& GetAssetBundleScriptingPtr(ScriptingObjectPtr self);
