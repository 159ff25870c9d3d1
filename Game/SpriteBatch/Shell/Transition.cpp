#include "Game/SpriteBatch/Shell/Transition.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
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

void Transition::TransitionLevelEditorPreview(Level* level)
{
    MKIngame::LevelCurrent = level;
    MKMain::set_GameState(GameState::Preview);
}
} // namespace Game
