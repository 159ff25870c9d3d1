#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerSlots.h"

namespace
{
ManagerSlotRelease g_ManagerSlotRelease = nullptr;
} // namespace

void SetManagerSlotRelease(ManagerSlotRelease release)
{
    g_ManagerSlotRelease = release;
}

void GameManager::CleanupBeforeDelete()
{
    if (g_ManagerSlotRelease != nullptr)
    {
        g_ManagerSlotRelease(*this);
    }
}

namespace
{
// Constant-initialised, so every slot is empty before any static initialiser runs.
constinit ManagerTable g_ManagerTable;
} // namespace

ManagerTable& GetManagerTable()
{
    return g_ManagerTable;
}
