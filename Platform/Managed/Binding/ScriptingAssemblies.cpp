// Assemblies are compiled into the runtime; they are found by name, never loaded from a file.
#include "Platform/Managed/Objects.h"
#include "Runtime/Scripting/MonoManager.h"

ScriptingImagePtr FindScriptingImageByAssemblyName(const char* assemblyName)
{
    return assemblyName ? reinterpret_cast<ScriptingImagePtr>(Managed::FindImage(assemblyName)) : nullptr;
}
