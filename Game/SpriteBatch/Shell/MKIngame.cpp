#include "Game/SpriteBatch/Shell/MKIngame.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
VorlaEngine::Vector2 MKIngame::ShakeOffset{0.0f, 0.0f};
Level* MKIngame::LevelCurrent = nullptr;

namespace
{
Managed::Class* const s_MKIngame = Managed::ClassBuilder<MKIngame>(kGameImage, "Game", "MKIngame")
                                       .StaticField<VorlaEngine::Vector2>("ShakeOffset", &MKIngame::ShakeOffset)
                                       .Register();
} // namespace

MKIngame* MKIngame::New()
{
    return reinterpret_cast<MKIngame*>(Managed::NewObject(Managed::ClassOf<MKIngame>()));
}
} // namespace Game
