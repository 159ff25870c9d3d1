/*
 * Keeps one process-wide pointer to the installed kit, stored and returned without ownership.
 */
#include "Runtime/Terrain/Wind/TreeWindKit.h"

namespace
{
const TreeWindKit* g_TreeWindKit = nullptr;
} // namespace

const TreeWindKit* GetTreeWindKit()
{
    return g_TreeWindKit;
}

void SetTreeWindKit(const TreeWindKit* kit)
{
    g_TreeWindKit = kit;
}
