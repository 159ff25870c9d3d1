#include "Game/SpriteBatch/Shell/Transition.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
Transition* Transition::Instance = nullptr;
bool Transition::IsTransitioning = false;
VorlaEngine::Vector2 Transition::vecInterLevelOffset{0.0f, 0.0f};

namespace
{
Managed::Class* const s_Transition =
    Managed::ClassBuilder<Transition>(kGameImage, "Game", "Transition")
        .StaticField<Transition*>("Instance", &Transition::Instance)
        .StaticField<bool>("IsTransitioning", &Transition::IsTransitioning)
        .Field<&Transition::bLevelRetrieved>("bLevelRetrieved", Managed::kFieldPrivate)
        .Field<&Transition::TransitionRenderer>("TransitionRenderer")
        .StaticField<VorlaEngine::Vector2>("vecInterLevelOffset", &Transition::vecInterLevelOffset)
        .Register();
} // namespace

Transition* Transition::New()
{
    return reinterpret_cast<Transition*>(Managed::NewObject(s_Transition));
}

void Transition::TransitionCredits(bool)
{
    IsTransitioning = true;
}

void Transition::TransitionEndCustomLevel(MenuSystem*)
{
    IsTransitioning = true;
}

void MKMain::SetupLevelNameTransition(Managed::String* str, SpriteFont*, float)
{
    // The name card holds the name on one line; laying it out and loading the level come with the
    // transitions.
    ShowLevelNameTransition = true;
    strLevelNameTransition = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), 1));
    (*strLevelNameTransition)[0] = str;
}
} // namespace Game
