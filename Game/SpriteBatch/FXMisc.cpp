#include "Game/SpriteBatch/FXMisc.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
FXMisc* FXMisc::Instance = nullptr;

void FXMisc::CreateFX_SpecialLevelAlert(Message*, float, float, float, int32_t)
{
    // The alert's particle effect comes with the main menu's effects.
}

namespace
{
Managed::Class* const s_FXMisc = Managed::ClassBuilder<FXMisc>(kGameImage, "Game", "FXMisc")
                                     .StaticField<FXMisc*>("Instance", &FXMisc::Instance)
                                     .Method<&FXMisc::CreateFX_SpecialLevelAlert>("CreateFX_SpecialLevelAlert")
                                     .Register();
} // namespace
} // namespace Game
