#include "Game/Scene/Services/Options2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"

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

Managed::Class* const s_Options2 = Managed::ClassBuilder<O>(kGameImage, "Game.Scene", "Options2")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .StaticField<O*>("Instance", &O::Instance)
                                       .Field<&O::Inverted>("Inverted")
                                       .Field<&O::Sensitivity>("Sensitivity")
                                       .Field<&O::ShowTrajectory>("ShowTrajectory")
                                       .Constructor<&O::Construct>()
                                       .Method<&O::Awake>("Awake", Managed::kMethodPrivate)
                                       .Register();
} // namespace
} // namespace Game::Scene
