/*
 * Keeps a borrowed pointer to the installed capabilities source and answers with an all-defaults
 * record while none is set.
 */
#include "Runtime/Scripting/Bindings/GraphicsCapsSource.h"

namespace
{
const GraphicsCapsSource* g_Source = nullptr;
} // namespace

void SetGraphicsCapsSource(const GraphicsCapsSource* source)
{
    g_Source = source;
}

const ScriptGraphicsCaps& GetScriptGraphicsCaps()
{
    static const ScriptGraphicsCaps none;
    return g_Source != nullptr ? g_Source->GetCaps() : none;
}
