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
Managed::Class* const s_Transition =
    Managed::ClassBuilder<Transition>(kGameImage, "Game", "Transition")
        .StaticField<Transition*>("Instance", &Transition::Instance)
        .StaticField<bool>("IsTransitioning", &Transition::IsTransitioning)
        .Field<&Transition::bLevelRetrieved>("bLevelRetrieved", Managed::kFieldPrivate)
        .Field<&Transition::RequestedLevel>("RequestedLevel", Managed::kFieldPrivate)
        .Field<&Transition::RequestedPath>("RequestedPath", Managed::kFieldPrivate)
        .Field<&Transition::RequestedName>("RequestedName", Managed::kFieldPrivate)
        .Field<&Transition::RequestedResourcePath>("RequestedResourcePath", Managed::kFieldPrivate)
        .Field<&Transition::RequestedState>("RequestedState", Managed::kFieldPrivate)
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
} // namespace Game

namespace Game
{
void Transition::TransitionWaitForLevelLoad(Level* level, int32_t state)
{
    RequestedLevel = level;
    RequestedPath = nullptr;
    RequestedName = nullptr;
    RequestedResourcePath = false;
    RequestedState = state;
    IsTransitioning = true;
}

void Transition::TransitionWaitForLevelLoad(Managed::String* path, Managed::String* name, bool isResourcePath,
                                            int32_t state)
{
    RequestedLevel = nullptr;
    RequestedPath = path;
    RequestedName = name;
    RequestedResourcePath = isResourcePath;
    RequestedState = state;
    IsTransitioning = true;
}
} // namespace Game
