#include "Runtime/BaseClasses/GameManager.h"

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
