/*
 * Creates the marks that lie on a level, keeps them in one shared list and takes them off again.
 * AddDecal makes its checks first, then Decal::New fills in the mark and appends it, and only then
 * does AddDecal raise TotalDecals. Code that calls New directly therefore has to raise the count
 * itself. RemoveScheduled and Clear lower the count together with the list.
 */
#include "Game/SpriteBatch/Particles/DecalManager.h"

#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>

namespace Game
{
Managed::List<Decal*>* DecalManager::Decals = nullptr;
int32_t DecalManager::TotalDecals = 0;

Managed::List<Decal*>* DecalManager::get_Decals()
{
    if (Decals == nullptr)
    {
        Decals = Managed::NewList<Decal*>();
    }
    return Decals;
}

Decal* Decal::New(VorlaEngine::Vector2 position, VorlaEngine::Texture2D* texture, Game::DecalType type)
{
    // DrawnBlood, Fire, ScheduleRemoval and point are not assigned below, so they start as
    // NewObject leaves them.
    auto* decal = reinterpret_cast<Decal*>(Managed::NewObject(Managed::ClassOf<Decal>()));
    if (decal == nullptr)
    {
        return nullptr;
    }
    decal->Position = position;
    // Whole degrees turned into radians: a draw of 90 gives about 1.571.
    decal->Rotation = float(VorlaEngine::Random::Range(0, 360)) * 0.017453292f;
    decal->Scale = 1.0f;
    decal->Color = VorlaEngine::Color(1, 1, 1, 1);
    decal->Alpha = 1.0f;
    decal->DrawOrder = type == DecalType::Explosion ? MKIngame::sortDecalsBack : MKIngame::sortDecalsFront;
    decal->DrawOrderModifier = float(VorlaEngine::Random::Range(1, 128)) * 0.0001f;
    // Chosen by type, not read from the texture: (128, 128) is the centre of a 256 by 256 image,
    // (32, 32) that of a 64 by 64 one.
    decal->Origin = type == DecalType::Explosion ? VorlaEngine::Vector2(128, 128) : VorlaEngine::Vector2(32, 32);
    decal->Type = Managed::GetSystemType(Managed::ClassOf<Decal>());
    decal->Texture = texture;
    decal->DecalType = type;
    DecalManager::get_Decals()->Add(decal);
    return decal;
}

void DecalManager::AddDecal(VorlaEngine::Vector2 position, VorlaEngine::Texture2D* texture, Game::DecalType type)
{
    // BloodLarge does not play the effect.
    if (type == DecalType::Blood && MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_BloodImpact(position);
    }
    Managed::List<Decal*>* decals = get_Decals();
    if (type == DecalType::Oil)
    {
        // Only oil is compared with oil, and the test is strict: at a distance of 15.9 the new
        // mark is dropped, at exactly 16 it is added. The early return leaves UpdateBloodFX and
        // the count untouched.
        for (int32_t i = decals->Count() - 1; i >= 0; --i)
        {
            Decal* other = (*decals)[i];
            if (other->DecalType == DecalType::Oil &&
                VorlaEngine::Vector2::Distance(other->Position, position) < kOilSpacing)
            {
                return;
            }
        }
    }
    MKIngame::UpdateBloodFX = true;
    Decal* decal = Decal::New(position, texture, type);
    // New appends nothing when it returns null, so the count must not rise.
    if (decal == nullptr)
    {
        return;
    }
    ++TotalDecals;
    if (type == DecalType::Explosion)
    {
        // Replaces the full alpha set by New; a draw of 50 gives 0.5.
        decal->Alpha = float(VorlaEngine::Random::Range(0, 101)) / 100.0f;
    }
}

Point Decal::get_Point()
{
    point = Point(int32_t(Position.x), int32_t(Position.y));
    return point;
}

// Ignores Rotation, and truncates corner and size separately. A 64 by 64 texture at scale 1 and
// Position (100.5, 50) gives corner (68, 18) and size 64 by 64.
VorlaEngine::Rect Decal::get_BoundingRect()
{
    if (Texture == nullptr)
    {
        return VorlaEngine::Rect();
    }
    const float w = float(Texture->get_width()) * Scale;
    const float h = float(Texture->get_height()) * Scale;
    return VorlaEngine::Rect(float(int32_t(Position.x - w * 0.5f)), float(int32_t(Position.y - h * 0.5f)),
                             float(int32_t(w)), float(int32_t(h)));
}

void DecalManager::RemoveScheduled()
{
    Managed::List<Decal*>* decals = get_Decals();
    // Walking backwards matters because RemoveAt shifts the later entries down, and those have
    // already been checked. The smaller of the two counts keeps the index inside the list; when
    // either is 0 the loop does not run.
    for (int32_t k = std::min(TotalDecals, decals->Count()) - 1; k >= 0; --k)
    {
        if ((*decals)[k]->ScheduleRemoval)
        {
            decals->RemoveAt(k);
            --TotalDecals;
        }
    }
}

void DecalManager::Clear()
{
    get_Decals()->Clear();
    TotalDecals = 0;
}

namespace
{
Managed::Class* const s_Decal = Managed::ClassBuilder<Decal>(kGameImage, "Game", "Decal")
                                    .Field<&Decal::Position>("Position")
                                    .Field<&Decal::point>("point", Managed::kFieldPrivate)
                                    .Field<&Decal::Rotation>("Rotation")
                                    .Field<&Decal::Scale>("Scale")
                                    .Field<&Decal::Color>("Color")
                                    .Field<&Decal::Alpha>("Alpha")
                                    .Field<&Decal::DrawOrder>("DrawOrder")
                                    .Field<&Decal::DrawOrderModifier>("DrawOrderModifier")
                                    .Field<&Decal::Origin>("Origin")
                                    .Field<&Decal::Type>("Type")
                                    .Field<&Decal::Texture>("Texture")
                                    .Field<&Decal::DecalType>("DecalType")
                                    .Field<&Decal::DrawnBlood>("DrawnBlood")
                                    .Field<&Decal::Fire>("Fire")
                                    .Field<&Decal::ScheduleRemoval>("ScheduleRemoval")
                                    .Method<&Decal::get_Point>("get_Point")
                                    .Method<&Decal::get_BoundingRect>("get_BoundingRect")
                                    .Register();
} // namespace
} // namespace Game
