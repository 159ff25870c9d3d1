/*
 * Creates the marks on a level and keeps them in one shared list. AddDecal plays the blood effect,
 * turns away crowded oil and calls Decal::New, which fills the decal and appends it to the list
 * itself. AddDecal then brings TotalDecals in line with the list, a step that a direct caller of
 * Decal::New has to do on its own.
 */
#include "Game/SpriteBatch/DecalManager.h"

#include "Game/SpriteBatch/Fire.h"
#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/ParticleManager.h"
#include "Game/SpriteBatch/Shell/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Random.h"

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
    auto* decal = reinterpret_cast<Decal*>(Managed::NewObject(Managed::ClassOf<Decal>()));
    if (decal == nullptr)
    {
        return nullptr;
    }
    decal->Position = position;
    // A whole number of degrees turned into radians: a draw of 90 gives about 1.571.
    decal->Rotation = float(VorlaEngine::Random::Range(0, 360)) * 0.017453292f;
    decal->Scale = 1.0f;
    decal->Color = VorlaEngine::Color(1, 1, 1, 1);
    decal->Alpha = 1.0f;
    // Both choices test only for Explosion, so Blood, Oil and BloodLarge share the front order and
    // the (32, 32) origin, as would a newly added type. The origin is not taken from the texture's
    // size.
    decal->DrawOrder = type == DecalType::Explosion ? MKIngame::sortDecalsBack : MKIngame::sortDecalsFront;
    decal->Origin = type == DecalType::Explosion ? VorlaEngine::Vector2(128, 128) : VorlaEngine::Vector2(32, 32);
    decal->Texture = texture;
    decal->DecalType = type;
    // The decal joins the list only once its fields are set. A caller must not add it again, or
    // the list would hold it twice.
    DecalManager::get_Decals()->Add(decal);
    return decal;
}

void DecalManager::AddDecal(VorlaEngine::Vector2 position, VorlaEngine::Texture2D* texture, Game::DecalType type)
{
    // BloodLarge does not play the effect. Without a particle manager only the effect is skipped;
    // the decal is still added.
    if (type == DecalType::Blood && MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_BloodImpact(position);
    }
    Managed::List<Decal*>* decals = get_Decals();
    if (type == DecalType::Oil)
    {
        // Only oil is compared with oil. The test is strict: a mark 15.9 away from another is
        // dropped, one exactly 16 away is kept. The early return leaves the list, TotalDecals and
        // UpdateBloodFX untouched.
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
    if (decal == nullptr)
    {
        return;
    }
    // Taken from the list rather than incremented, so an earlier mismatch is corrected here too.
    TotalDecals = decals->Count();
    if (type == DecalType::Explosion)
    {
        // Replaces the full alpha set by Decal::New, so scorch marks differ in strength: a draw of
        // 37 gives 0.37, and a draw of 0 gives an invisible mark.
        decal->Alpha = float(VorlaEngine::Random::Range(0, 101)) / 100.0f;
    }
}

namespace
{
Managed::Class* const s_Decal = Managed::ClassBuilder<Decal>(kGameImage, "Game", "Decal")
                                    .Field<&Decal::Position>("Position")
                                    .Field<&Decal::Rotation>("Rotation")
                                    .Field<&Decal::Scale>("Scale")
                                    .Field<&Decal::Color>("Color")
                                    .Field<&Decal::Alpha>("Alpha")
                                    .Field<&Decal::DrawOrder>("DrawOrder")
                                    .Field<&Decal::Origin>("Origin")
                                    .Field<&Decal::Texture>("Texture")
                                    .Field<&Decal::DecalType>("DecalType")
                                    .Field<&Decal::Fire>("Fire")
                                    .Field<&Decal::ScheduleRemoval>("ScheduleRemoval")
                                    .Register();
} // namespace
} // namespace Game
