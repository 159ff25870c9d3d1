#include "Game/SpriteBatch/Shell/Transition.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
Transition* Transition::Instance = nullptr;
bool Transition::IsTransitioning = false;

namespace
{
Managed::Class* const s_Transition = Managed::ClassBuilder<Transition>(kGameImage, "Game", "Transition")
                                         .StaticField<Transition*>("Instance", &Transition::Instance)
                                         .StaticField<bool>("IsTransitioning", &Transition::IsTransitioning)
                                         .Field<&Transition::bLevelRetrieved>("bLevelRetrieved", Managed::kFieldPrivate)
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

Managed::Coroutine Transition::TransitionFull()
{
    co_return;
}

Managed::Coroutine Transition::TransitionEndCustomLevel(MenuSystem*)
{
    co_return;
}
} // namespace Game
