/*
 * Breaks a wall into debris that suits the level's style. Start picks one of two emitters, tints
 * the non-tropical one from Colors and detaches it from the wall; Break fires that emitter and
 * destroys the wall. An explosion reaches Break through the operation registered at the end. Start
 * has to run before Break, since it is what fills Emitter.
 */
#include "Game/Scene/Play/BreakableObject2.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/ParticleWorldCreator.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
// The debris tint entry of a style other than the tropics.
int32_t ColorEntry(Game::LevelStyle style)
{
    // Gives the index into Colors. Desert and styles not named here share entry 0.
    switch (style)
    {
        case Game::LevelStyle::Swamp:
            return 1;
        case Game::LevelStyle::Autumn:
            return 2;
        case Game::LevelStyle::Snowy:
            return 3;
        case Game::LevelStyle::Storm:
            return 4;
        default:
            return 0;
    }
}
} // namespace

void BreakableObject2::Start()
{
    const Game::Level* level = LevelLoader::LevelCurrent;
    // Without a current level the wall counts as Desert and so takes entry 0.
    const Game::LevelStyle style = level != nullptr ? level->LevelStyle : Game::LevelStyle::Desert;
    if (style == Game::LevelStyle::Tropics)
    {
        // The tropical emitter is used as it comes; Colors is not consulted for it.
        Emitter = TropicalDebris;
    }
    else
    {
        Emitter = NonTropicalDebris;
        // Storm gives entry 4, so Colors needs at least five elements for that style to be tinted.
        const int32_t entry = ColorEntry(style);
        // A prefab with too few tints keeps the emitter's own colour.
        if (Object::op_Implicit(Emitter) && Colors != nullptr && entry < Colors->Length())
        {
            Emitter->Color = (*Colors)[entry];
        }
    }
    if (Object::op_Implicit(Emitter))
    {
        // The tint is in place before the emitter starts. It is detached while the wall still
        // stands, because a child object would be destroyed together with the wall in Break.
        Emitter->Start();
        Emitter->set_enabled(true);
        Emitter->Unparent();
    }
}

// Fires first, then destroys. A wall without an emitter still goes, just without debris.
void BreakableObject2::Break()
{
    if (Object::op_Implicit(Emitter))
    {
        Emitter->Fire();
    }
    Object::Destroy(get_gameObject());
}

namespace
{
using B = BreakableObject2;

Game::LevelObject* WallRecord(LevelObject2*)
{
    return Game::NewLevelObject(Managed::ClassOf<Game::LevelBreakableObject>());
}

// The cast holds because this function is registered for BreakableObject2 alone.
void WallExplosion(LevelObject2* self)
{
    static_cast<BreakableObject2*>(self)->Break();
}

const bool s_Registered = []
{
    Managed::Class* klass = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "BreakableObject2")
                                .Parent<LevelObject2>()
                                .Constructor<&B::Construct>()
                                .Field<&B::TropicalDebris>("TropicalDebris")
                                .Field<&B::NonTropicalDebris>("NonTropicalDebris")
                                .Field<&B::Colors>("Colors")
                                .Field<&B::Emitter>("Emitter")
                                .Method<&B::Start>("Start", Managed::kMethodPrivate)
                                .Register();
    LevelObject2::Operations operations;
    operations.GenerateType = &WallRecord;
    operations.HandleExplosion = &WallExplosion;
    LevelObject2::RegisterOperations(klass, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
