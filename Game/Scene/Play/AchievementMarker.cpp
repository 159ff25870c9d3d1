/*
 * Makes a game object that carries an AchievementMarker and counts elapsed frame time on it while
 * a flag is set. Create builds the object, hands it to LevelLoader, adds the component and sets
 * the flag; Update then adds to Timer frame by frame. The static at the end registers the class,
 * its fields and its methods with the managed runtime under their string names.
 */
#include "Game/Scene/Play/AchievementMarker.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Time.h"

namespace Game::Scene
{
AchievementMarker* AchievementMarker::Create(Managed::String* name, bool isTimer)
{
    // NewObject is followed by Construct before anything else touches the object, because Grab and
    // AddComponent both work on a constructed, named GameObject.
    auto* object =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(object, name);
    LevelLoader::Grab(object);
    AchievementMarker* marker = object->AddComponent<AchievementMarker>();
    // The marker exists only once AddComponent has returned, so the flag is written last. A marker
    // made with false leaves Timer alone until SetTimer(true).
    marker->isTimer = isTimer;
    return marker;
}

void AchievementMarker::Update()
{
    if (isTimer)
    {
        // Clearing the flag pauses the count and does not reset it: 2 seconds on, 3 off and 1 on
        // add 3 seconds to Timer.
        Timer += VorlaEngine::Time::get_deltaTime();
    }
}

namespace
{
using A = AchievementMarker;

Managed::Class* const s_AchievementMarker = Managed::ClassBuilder<A>(kGameImage, "Game.Scene", "AchievementMarker")
                                                .Parent<VorlaEngine::MonoBehaviour>()
                                                .Field<&A::Timer>("Timer")
                                                .Field<&A::isTimer>("isTimer")
                                                .Field<&A::Int>("Int")
                                                .Field<&A::Float>("Float")
                                                .Field<&A::Bool>("Bool")
                                                .Field<&A::LevelObject2>("LevelObject2")
                                                .Field<&A::Critter2>("Critter2")
                                                .Field<&A::Generic>("Generic")
                                                .Method<&A::Create>("Create")
                                                .Method<&A::SetTimer>("SetTimer")
                                                .Method<&A::Update>("Update", Managed::kMethodPrivate)
                                                .Register();
} // namespace
} // namespace Game::Scene
