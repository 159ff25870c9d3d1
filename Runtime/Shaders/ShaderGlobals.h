#pragma once

// The shader system's process-wide state: what one parse shares between its driver, scanner and
// grammar, and what outlives the parse (the pass-state stack's storage, the current shader name,
// the global LOD limit). Main thread only.
#include <cstdint>
#include <deque>
#include <string>

namespace Prismark
{
class ParserErrors;
struct ParserShader;
struct ParserShaderState;

// Set only while ParseShaderText runs.
struct ParseGlobals
{
    int rendererType = 0;
    ParserErrors* errors = nullptr; // where the scanner and grammar put their messages
    ParserShader* shader = nullptr; // the tree under construction
};

ParseGlobals& GetParseGlobals();

// The grammar's render-state scopes; the bottom entry is the parse's default state.
using PassStateStack = std::deque<ParserShaderState*>;
PassStateStack& GetPassStateStack();

// The name the text gives its shader; kept after the parse for the shader asset to copy.
std::string& GetCurrentShaderName();

// The LOD limit that subshaders are held to when their shader sets none; no limit by default.
int32_t GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int32_t lod);

// Once per run (a second call does nothing until CleanupGlobals): the LOD limit to 2147483647 and
// the six default texture slots.
void InitializeGlobals();
// Engine shutdown: the default texture slots, property names, tag names, keywords, the current
// shader name and the pass-state stack's storage.
void CleanupGlobals();
} // namespace Prismark
