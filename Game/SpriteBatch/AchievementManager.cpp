#include "Game/SpriteBatch/AchievementManager.h"

namespace Game
{
int32_t AchievementManager::BoolArrayToInt(Managed::ArrayOf<bool>* array)
{
    int32_t packed = 0;
    for (int32_t k = 0; array != nullptr && k < array->Length() && k < 31; ++k)
    {
        if ((*array)[k])
        {
            packed += int32_t(1) << k;
        }
    }
    return packed;
}
} // namespace Game
