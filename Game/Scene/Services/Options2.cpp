#include "Game/Scene/Services/Options2.h"

#include "Game/Scene/Services/PlayState.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Toggle.h"

namespace Game::Scene
{
Options2* Options2::Instance = nullptr;

void Options2::Construct(Options2* self)
{
    self->Inverted = kInverted;
    self->Sensitivity = kSensitivity;
    self->ShowTrajectory = kShowTrajectory;
}

void Options2::Awake()
{
    Instance = this;
}

void Options2::SaveUponLevelCompletion()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(saveUponLevelCompletion().ToObject()));
}

Managed::Coroutine Options2::saveUponLevelCompletion()
{
    while (PlayState::LevelInPlay())
    {
        co_yield nullptr;
    }
    bUpdatedValues = true;
    Store();
}

void Options2::Store()
{
    using VorlaEngine::PlayerPrefs;
    PlayerPrefs::SetFloat(Managed::InternString(ServiceNames::kOptionsSensitivityKey), Sensitivity);
    PlayerPrefs::SetInt(Managed::InternString(ServiceNames::kOptionsTrajectoryKey), ShowTrajectory ? 1 : 0);
    PlayerPrefs::SetInt(Managed::InternString(ServiceNames::kOptionsInvertKey), Inverted ? 1 : 0);
    PlayerPrefs::Save();
    bUpdatedValues = false;
}

bool Options2::CurrentInverted()
{
    return VorlaEngine::Object::op_Implicit(Instance) ? Instance->Inverted : kInverted;
}

float Options2::CurrentSensitivity()
{
    return VorlaEngine::Object::op_Implicit(Instance) ? Instance->Sensitivity : kSensitivity;
}

namespace
{
using O = Options2;

const GameStaticsReset s_Reset([] { O::Instance = nullptr; });

Managed::Class* const s_Options2 =
    Managed::ClassBuilder<O>(kGameImage, "Game.Scene", "Options2")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<O*>("Instance", &O::Instance)
        .Field<&O::Inverted>("Inverted")
        .Field<&O::Sensitivity>("Sensitivity")
        .Field<&O::ShowTrajectory>("ShowTrajectory")
        .Field<&O::Invert>("Invert")
        .Field<&O::SensitivityBar>("SensitivityBar")
        .Field<&O::bUpdatedElsewhere>("bUpdatedElsewhere")
        .Field<&O::bUpdatedValues>("bUpdatedValues")
        .Constructor<&O::Construct>()
        .Method<&O::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&O::SaveUponLevelCompletion>("SaveUponLevelCompletion")
        .Method<&O::saveUponLevelCompletion>("saveUponLevelCompletion", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
