/*
 * Keeps two tables indexed by texture dimension: fallback slots on the heap and a plain array of
 * device texture ids. The slots exist only between creation and destruction, while the ids can be
 * read and set at any time and are not touched by either call. Out-of-range dimensions are
 * answered with none or 0, and writes to them are dropped.
 */
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"

#include "Runtime/Shaders/Properties/TexEnv.h"

#include <memory>

namespace Prismark
{
namespace
{
// kTexDimAny is the highest dimension that has a slot, hence the extra one.
constexpr int kDefaultTextureSlotCount = kTexDimAny + 1;

std::unique_ptr<TexEnv[]> g_DefaultTextureSlots;
int32_t g_DefaultTextureIDs[kDefaultTextureSlotCount] = {};
} // namespace

void CreateDefaultTextureSlots()
{
    if (g_DefaultTextureSlots != nullptr)
    {
        return;
    }
    g_DefaultTextureSlots = std::make_unique<TexEnv[]>(kDefaultTextureSlotCount);
    for (int dimension = 0; dimension < kDefaultTextureSlotCount; ++dimension)
    {
        TexEnv& slot = g_DefaultTextureSlots[dimension];
        slot.m_AssignedDimension = dimension;
        slot.m_DeclaredDimension = dimension;
        slot.m_DefaultTextureNameID = -1;
    }
}

void DestroyDefaultTextureSlots()
{
    // A slot's destructor takes it off its texture's user list.
    g_DefaultTextureSlots.reset();
}

TexEnv* GetDefaultTextureSlot(int dimension)
{
    // Callers must expect none before creation and after destruction.
    if (g_DefaultTextureSlots == nullptr || dimension < 0 || dimension >= kDefaultTextureSlotCount)
    {
        return nullptr;
    }
    return &g_DefaultTextureSlots[dimension];
}

int32_t GetDefaultTextureIDForDimension(int dimension)
{
    return dimension >= 0 && dimension < kDefaultTextureSlotCount ? g_DefaultTextureIDs[dimension] : 0;
}

void SetDefaultTextureIDForDimension(int dimension, int32_t textureID)
{
    if (dimension >= 0 && dimension < kDefaultTextureSlotCount)
    {
        g_DefaultTextureIDs[dimension] = textureID;
    }
}
} // namespace Prismark
