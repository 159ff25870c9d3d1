/*
 * Update runs once a frame and passes through three gates before it asks for a scene: Q held, a
 * delay still in force, and a load already running. The three static hooks replace the engine's
 * answers one by one, so a test can set some and leave the others null.
 */
#include "Game/Scene/Front/TestLaunch.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Input.h"

namespace Game::Scene
{
int32_t (*TestLaunch::PlatformForTests)() = nullptr;
bool (*TestLaunch::LoadingForTests)() = nullptr;
void (*TestLaunch::LoadForTests)(int32_t) = nullptr;

namespace
{
// The phone players: iPhone, Android and Windows Phone 8.
bool IsPhone(int32_t platform)
{
    return platform == 8 || platform == 11 || platform == 21;
}
} // namespace

void TestLaunch::Update()
{
    if (VorlaEngine::Input::GetKey(VorlaEngine::KeyCode::Q))
    {
        // The flag is not cleared here again, so the delay outlasts the release of Q.
        bDelayLoad = true;
        return;
    }
    // Without a delay the load goes ahead with no key at all; with one, a key must go down in this
    // very frame.
    if (!VorlaEngine::Input::get_anyKeyDown() && bDelayLoad)
    {
        return;
    }
    // Update keeps running until the new scene takes over, and without this test it would request
    // the load again.
    if (LoadingForTests != nullptr ? LoadingForTests() : VorlaEngine::Application::get_isLoadingLevel())
    {
        return;
    }
    const int32_t platform =
        PlatformForTests != nullptr ? PlatformForTests() : int32_t(VorlaEngine::Application::get_platform());
    const int32_t index = IsPhone(platform) ? 2 : 1;
    if (LoadForTests != nullptr)
    {
        LoadForTests(index);
        return;
    }
    VorlaEngine::Application::LoadLevel(index);
}

namespace
{
using T = TestLaunch;

const GameStaticsReset s_Reset(
    []
    {
        T::PlatformForTests = nullptr;
        T::LoadingForTests = nullptr;
        T::LoadForTests = nullptr;
    });

Managed::Class* const s_TestLaunch = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TestLaunch")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&T::bDelayLoad>("bDelayLoad")
                                         .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                         .Register();
} // namespace
} // namespace Game::Scene
