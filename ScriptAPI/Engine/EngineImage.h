#pragma once

// The image every class of the script-side engine API registers in: the assembly the scripting
// bridge looks the engine classes up in.
namespace VorlaEngine
{
inline constexpr const char* kEngineImage = "VorlaEngine.dll";
} // namespace VorlaEngine
