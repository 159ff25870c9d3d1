/*
 * Packs achievement flags into one integer, and puts counters that stand at exactly 1 back to 0.
 */
#include "Game/SpriteBatch/AchievementManager.h"

#include "Game/SpriteBatch/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/MKMain.h"

namespace Game
{
int32_t AchievementManager::BoolArrayToInt(Managed::ArrayOf<bool>* array)
{
    int32_t packed = 0;
    // Stopping before bit 31 keeps the sum non-negative; {true, false, true} packs to 1 + 4 = 5.
    for (int32_t k = 0; array != nullptr && k < array->Length() && k < 31; ++k)
    {
        if ((*array)[k])
        {
            packed += int32_t(1) << k;
        }
    }
    return packed;
}

void AchievementManager::CheckResetAchievements()
{
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    if (info == nullptr)
    {
        return;
    }
    if (info->Ac_Despair01 == 1)
    {
        info->Ac_Despair01 = 0;
    }
    if (info->Ac_Despair02 == 1)
    {
        info->Ac_Despair02 = 0;
    }
}
} // namespace Game
