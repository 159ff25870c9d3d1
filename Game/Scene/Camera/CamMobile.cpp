#include "Game/Scene/Camera/CamMobile.h"

#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

namespace Game::Scene
{
CamMobile* CamMobile::Instance = nullptr;
float CamMobile::Width = 0.0f;
float CamMobile::Height = 0.0f;
CamTransition* CamTransition::Instance = nullptr;
bool CamTransition::IsTransitioning = false;

namespace
{
constexpr float kDesignWidth = 1280.0f;

Managed::Coroutine FlingCanvas(CamTransition* self, VorlaEngine::Canvas* canvas)
{
    CamTransition::IsTransitioning = true;
    auto* wait = reinterpret_cast<VorlaEngine::WaitForSeconds*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForSeconds>()));
    VorlaEngine::WaitForSeconds::Construct(wait, 0.1f + self->ShrinkTime + self->PauseTime + self->FlingTime);
    co_yield wait;
    if (VorlaEngine::Object::op_Implicit(canvas))
    {
        canvas->set_enabled(false);
    }
    CamTransition::IsTransitioning = false;
}
} // namespace

void CamMobile::Awake()
{
    Instance = this;
    if (Camera == nullptr)
    {
        Camera = GetComponent<VorlaEngine::Camera>();
    }
    if (!VorlaEngine::Object::op_Implicit(Camera))
    {
        return;
    }
    Width = kDesignWidth;
    const float aspect = Camera->get_aspect();
    const float size = aspect > 0.0f ? Width / aspect * 0.5f : Width * 0.5f;
    Camera->set_orthographicSize(size);
    Height = size * 2.0f;
    VorlaEngine::Transform* transform = get_transform();
    VorlaEngine::Vector3 at = transform->get_position();
    at.x += Width * 0.5f;
    at.y += size;
    transform->set_position(at);
}

bool CamMobile::IsSmallScreen()
{
    return Instance != nullptr && Width < Instance->ReferenceWidth;
}

void CamMobile::TogglePostProcess(bool) {}

void CamTransition::Construct(CamTransition* self)
{
    self->ShrinkTime = 0.25f;
    self->PauseTime = 0.1f;
    self->FlingTime = 0.25f;
}

void CamTransition::Start()
{
    Instance = this;
}

void CamTransition::Fling(VorlaEngine::Canvas* canvas)
{
    CamTransition* target = VorlaEngine::Object::op_Implicit(Instance) ? Instance : this;
    if (!VorlaEngine::Object::op_Implicit(canvas))
    {
        canvas = GetComponent<VorlaEngine::Canvas>();
    }
    target->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(FlingCanvas(target, canvas).ToObject()));
}

namespace
{
using C = CamMobile;
using T = CamTransition;

const GameStaticsReset s_Reset(
    []
    {
        C::Instance = nullptr;
        C::Width = 0.0f;
        C::Height = 0.0f;
        T::Instance = nullptr;
        T::IsTransitioning = false;
    });

// The campaign's calls into the cameras.
const bool s_Linked = []
{
    GetSceneLinks().IsSmallScreen = &CamMobile::IsSmallScreen;
    GetSceneLinks().IsTransitioning = []
    {
        return CamTransition::IsTransitioning;
    };
    return true;
}();

Managed::Class* const s_CamMobile = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CamMobile")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .StaticField<C*>("Instance", &C::Instance)
                                        .StaticField<float>("Width", &C::Width)
                                        .StaticField<float>("Height", &C::Height)
                                        .Field<&C::ReferenceWidth>("ReferenceWidth")
                                        .Field<&C::Camera>("Camera")
                                        .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
                                        .Method<&C::TogglePostProcess>("TogglePostProcess")
                                        .Register();

Managed::Class* const s_CamTransition = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "CamTransition")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .StaticField<T*>("Instance", &T::Instance)
                                            .StaticField<bool>("IsTransitioning", &T::IsTransitioning)
                                            .Field<&T::ShrinkTime>("ShrinkTime")
                                            .Field<&T::PauseTime>("PauseTime")
                                            .Field<&T::FlingTime>("FlingTime")
                                            .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                            .Method<&T::Fling>("Fling")
                                            .Register();
} // namespace
} // namespace Game::Scene
