/*
 * Adds up frame time in timer and publishes the sum to shaders under ShaderVariableName. Update
 * decides anew each frame whether the clock may run, and records a refusal in fail; with both
 * options off it always runs.
 */
#include "Game/Scene/Play/TimeGlobal.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Services/PlayState.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Time.h"

namespace Game::Scene
{
void TimeGlobal::Construct(TimeGlobal* self)
{
    // Sets the default variable name; the two options are left untouched.
    self->ShaderVariableName = Managed::NewString(SceneNames::kTimeGlobalShaderVariable);
}

void TimeGlobal::Update()
{
    // Cleared first, so a refusal from the last frame does not carry over.
    fail = false;
    if (IngameOnly && LevelLoader::LevelCurrent == nullptr)
    {
        fail = true;
    }
    if (DisableDuringPause && PlayState::Paused())
    {
        fail = true;
        return;
    }
    // The sum and the shader value move together. When this is skipped, shaders keep the last
    // value sent: a clock stopped at 12.5 goes on from 12.5, without a jump for the time in
    // between.
    if (!fail)
    {
        timer += VorlaEngine::Time::get_deltaTime();
        VorlaEngine::Shader::SetGlobalFloat(ShaderVariableName, timer);
    }
}

namespace
{
using T = TimeGlobal;

Managed::Class* const s_TimeGlobal = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TimeGlobal")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&T::ShaderVariableName>("ShaderVariableName")
                                         .Field<&T::IngameOnly>("IngameOnly")
                                         .Field<&T::DisableDuringPause>("DisableDuringPause")
                                         .Field<&T::timer>("timer", Managed::kFieldPrivate)
                                         .Field<&T::fail>("fail", Managed::kFieldPrivate)
                                         .Constructor<&T::Construct>()
                                         .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                         .Register();
} // namespace
} // namespace Game::Scene
