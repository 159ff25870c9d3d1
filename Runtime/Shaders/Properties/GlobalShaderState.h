#pragma once

struct ShaderKeywordState;

namespace Prismark
{
class PropertySheet;

// The engine-wide shader state: the global keyword state and the global property sheet that
// scripts and the renderer write for every shader. Made by a start-up callback and destroyed by
// its clean-up callback.
struct GlobalShaderState
{
    // The registry keeps the word count in it from the first registration on, so it outlives this record.
    ShaderKeywordState* keywords = nullptr;
    PropertySheet* sheet = nullptr; // empty at start, no owner
};

// None outside start-up and shutdown.
GlobalShaderState* GetGlobalShaderState();
// The global sheet, or none.
PropertySheet* GetGlobalPropertySheet();
} // namespace Prismark
