#include "Game/Scene/Front/OptionsNavigation.h"

#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Canvas.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void OptionsNavigation::Open()
{
    if (Object::op_Implicit(MainMenu))
    {
        MainMenu->set_enabled(false);
    }
    if (Object::op_Implicit(OptionsCanvas))
    {
        OptionsCanvas->set_enabled(true);
    }
}

void OptionsNavigation::Back()
{
    if (Object::op_Implicit(Screen))
    {
        Screen->StartCoroutine(Managed::InternString("SaveCoroutine"));
    }
    if (Object::op_Implicit(OptionsCanvas))
    {
        OptionsCanvas->set_enabled(false);
    }
    if (Object::op_Implicit(MainMenu))
    {
        MainMenu->set_enabled(true);
    }
}

void OptionsNavigation::SliderMoved(float)
{
    if (Object::op_Implicit(Screen))
    {
        Screen->HasBeenUpdated();
    }
}

void OptionsNavigation::ToggleMoved(bool)
{
    if (!Object::op_Implicit(Screen))
    {
        return;
    }
    Screen->HasBeenUpdated();
    // The swearing switch rebuilds the voices' active lines.
    if (Object::op_Implicit(VoiceManager::Instance))
    {
        VoiceManager::Instance->UpdateSwearingSettings(Screen->Swearing);
    }
}

namespace
{
using O = OptionsNavigation;

Managed::Class* const s_OptionsNavigation = Managed::ClassBuilder<O>(kGameImage, "Game.Scene", "OptionsNavigation")
                                                .Parent<VorlaEngine::MonoBehaviour>()
                                                .Field<&O::MainMenu>("MainMenu")
                                                .Field<&O::OptionsCanvas>("OptionsCanvas")
                                                .Field<&O::Screen>("Screen")
                                                .Method<&O::Open>("Open")
                                                .Method<&O::Back>("Back")
                                                .Method<&O::SliderMoved>("SliderMoved")
                                                .Method<&O::ToggleMoved>("ToggleMoved")
                                                .Register();
} // namespace
} // namespace Game::Scene
