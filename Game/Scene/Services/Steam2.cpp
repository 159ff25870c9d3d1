/*
 * Publishes itself as Instance at start and then, except in an editor with DisableInEditor
 * cleared, marks the service as failed and disables itself. IsActive combines both facts, so it is
 * false before Start has run and after the component has switched itself off.
 */
#include "Game/Scene/Services/Steam2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
Steam2* Steam2::Instance = nullptr;

void Steam2::Construct(Steam2* self)
{
    // The default also keeps the component off inside the editor.
    self->DisableInEditor = true;
}

void Steam2::Start()
{
    Instance = this;
    // True in any build outside the editor, whatever the flag says; in the editor the flag alone
    // decides.
    if (!VorlaEngine::Application::get_isEditor() || DisableInEditor)
    {
        // No service is contacted on this path: the two flags are simply set, and disabling comes
        // last.
        SteamFailed = true;
        bStatsReceived = true;
        set_enabled(false);
    }
}

bool Steam2::IsActive()
{
    // The conversion rejects a component whose engine object is destroyed, so it has to come
    // before get_enabled, which needs a live one.
    return Instance != nullptr && VorlaEngine::Object::op_Implicit(Instance) && Instance->get_enabled();
}

namespace
{
using S = Steam2;

// Keeps Instance from pointing at a component of an earlier run.
const GameStaticsReset s_Reset([] { S::Instance = nullptr; });

Managed::Class* const s_Steam2 = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "Steam2")
                                     .Parent<VorlaEngine::MonoBehaviour>()
                                     .StaticField<S*>("Instance", &S::Instance)
                                     .Field<&S::DisableInEditor>("DisableInEditor")
                                     .Field<&S::DefaultCanvas>("DefaultCanvas")
                                     .Field<&S::PublisherTemplate>("PublisherTemplate")
                                     .Field<&S::SteamFailed>("SteamFailed", Managed::kFieldPrivate)
                                     .Field<&S::bStatsReceived>("bStatsReceived", Managed::kFieldPrivate)
                                     .Constructor<&S::Construct>()
                                     .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                     .Register();
} // namespace
} // namespace Game::Scene
