#include "Game/SpriteBatch/Shell/MKIngame.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/PhysObject.h"
#include "Game/SpriteBatch/Shell/Message.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
VorlaEngine::Vector2 MKIngame::ShakeOffset{0.0f, 0.0f};
Level* MKIngame::LevelCurrent = nullptr;
PhysObject* MKIngame::lvlGhostObject = nullptr;
bool MKIngame::LoggingCollisions = false;
Managed::List<VorlaEngine::Color>* MKIngame::ColorList = nullptr;
bool MKIngame::UseMouseToMove = false;
bool MKIngame::SwitchToNextLevel = false;
bool MKIngame::IgnoreRecentMouseMovement = false;

namespace
{
Managed::Class* const s_MKIngame =
    Managed::ClassBuilder<MKIngame>(kGameImage, "Game", "MKIngame")
        .StaticField<VorlaEngine::Vector2>("ShakeOffset", &MKIngame::ShakeOffset)
        .StaticField<Level*>("LevelCurrent", &MKIngame::LevelCurrent)
        .StaticField<PhysObject*>("lvlGhostObject", &MKIngame::lvlGhostObject)
        .StaticField<bool>("LoggingCollisions", &MKIngame::LoggingCollisions)
        .StaticField<Managed::List<VorlaEngine::Color>*>("ColorList", &MKIngame::ColorList)
        .StaticField<bool>("UseMouseToMove", &MKIngame::UseMouseToMove)
        .StaticField<bool>("IgnoreRecentMouseMovement", &MKIngame::IgnoreRecentMouseMovement)
        .StaticField<bool>("SwitchToNextLevel", &MKIngame::SwitchToNextLevel)
        .Field<&MKIngame::msgEverythingDied>("msgEverythingDied")
        .Field<&MKIngame::msgSpecialComplete>("msgSpecialComplete")
        .Register();
} // namespace

uint64_t MKIngame::SessionStateHash()
{
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    };
    const int32_t objects =
        LevelCurrent != nullptr && LevelCurrent->ListAllObjects != nullptr ? LevelCurrent->ListAllObjects->Count() : -1;
    mix(&objects, sizeof(objects));
    mix(&ShakeOffset.x, sizeof(float));
    mix(&ShakeOffset.y, sizeof(float));
    return hash;
}

MKIngame* MKIngame::New()
{
    return reinterpret_cast<MKIngame*>(Managed::NewObject(Managed::ClassOf<MKIngame>()));
}
} // namespace Game
