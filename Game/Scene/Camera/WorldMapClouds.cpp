#include "Game/Scene/Camera/WorldMapClouds.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/ScenePresence.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Plane.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace Game::Scene
{
namespace
{
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

constexpr float kCloudDepthPastNear = 10.0f;

VorlaEngine::Camera* MainCamera()
{
    return Present(Present(CamMobile::Instance)->Camera);
}
} // namespace

void WorldMapClouds::Construct(WorldMapClouds* self)
{
    self->SizeVariance = 0.25f;
    self->Density = 5;
    self->SpinupTime = 30.0f;
    self->Timescale = 1.0f;
}

void WorldMapClouds::Start()
{
    VorlaEngine::Camera* camera = MainCamera();
    lbound = camera->ViewportToWorldPoint(Vector3(0.0f, SpawnHeightRange.x, 0.0f)).y;
    ubound = camera->ViewportToWorldPoint(Vector3(0.0f, SpawnHeightRange.y, 0.0f)).y;
    // The whole view volume, so a cloud counts as gone only once no part of it can be seen.
    camPlanes = VorlaEngine::GeometryUtility::CalculateFrustumPlanes(camera->get_projectionMatrix() *
                                                                     camera->get_worldToCameraMatrix());
    const int32_t slots = std::max(Density, 0);
    Instances =
        reinterpret_cast<Managed::ArrayOf<GameObject*>*>(Managed::NewArray(Managed::ClassOf<GameObject>(), slots));
    for (int32_t i = 0; i < slots; ++i)
    {
        SpawnCloud(i, true);
    }
    // Each run counts at least one frame's worth, so a frame time of 0 cannot hold the start forever.
    for (float counted = 0.0f; counted < SpinupTime;
         counted += std::max(VorlaEngine::Time::get_deltaTime(), kSpinupStep))
    {
        Update();
    }
}

float WorldMapClouds::Lerp(GameObject* go, Vector2 options)
{
    const float span = ubound - lbound;
    const float y = Present(go)->get_transform()->get_position().y;
    // Spawn lines that coincide give the lowest line's value rather than 0/0.
    const float t = span != 0.0f ? (y - lbound) / span : 0.0f;
    return VorlaEngine::Mathf::Lerp(options.x, options.y, t);
}

float WorldMapClouds::FindInitOffset(int32_t choice, float fallback)
{
    if (Prefabs == nullptr || choice < 0 || choice >= Prefabs->Length() ||
        !VorlaEngine::Object::op_Implicit((*Prefabs)[choice]))
    {
        return fallback;
    }
    return (*Prefabs)[choice]->get_transform()->get_position().x;
}

void WorldMapClouds::SpawnCloud(int32_t index, bool randomX)
{
    if (Instances == nullptr || index < 0 || index >= Instances->Length())
    {
        Managed::RaiseIndexOutOfRange();
    }
    if (VorlaEngine::Object::op_Implicit((*Instances)[index]))
    {
        VorlaEngine::Object::Destroy((*Instances)[index]);
    }
    (*Instances)[index] = nullptr;
    const int32_t templates = Prefabs != nullptr ? Prefabs->Length() : 0;
    if (templates == 0)
    {
        Managed::RaiseIndexOutOfRange();
    }
    const int32_t choice = VorlaEngine::Random::Range(0, templates);
    GameObject* cloud = VorlaEngine::Object::Instantiate(Present((*Prefabs)[choice]));
    (*Instances)[index] = Present(cloud);
    VorlaEngine::Transform* transform = cloud->get_transform();
    transform->SetParent(Present(child)->get_transform());

    const float x = randomX ? VorlaEngine::Random::Range(0.0f, kDesignWidth) : FindInitOffset(choice, 0.0f);
    const float y =
        VorlaEngine::Random::Range(CamMobile::Height * SpawnHeightRange.x, CamMobile::Height * SpawnHeightRange.y);
    const float z = MainCamera()->get_nearClipPlane() + kCloudDepthPastNear;
    transform->set_position(Vector3(x, y, z));

    const float variance = 1.0f - SizeVariance + 2.0f * SizeVariance * VorlaEngine::Random::get_value();
    Vector3 scale = transform->get_localScale();
    scale.x *= variance;
    scale.y *= variance;
    const float size = Lerp(cloud, SizeRange);
    scale.x *= size;
    scale.y *= size;
    transform->set_localScale(scale);

    if (VorlaEngine::SpriteRenderer* renderer = cloud->GetComponent<VorlaEngine::SpriteRenderer>())
    {
        // Lower clouds are drawn over higher ones.
        renderer->set_sortingOrder(int32_t(kDesignWidth) - int32_t(y));
    }
}

void WorldMapClouds::Update()
{
    GameObject* holder = Present(child);
    if (!Present(ParentCanvas)->get_enabled())
    {
        holder->SetActive(false);
        return;
    }
    holder->SetActive(true);
    const float dt = VorlaEngine::Time::get_deltaTime();
    for (int32_t i = 0; Instances != nullptr && i < Instances->Length(); ++i)
    {
        GameObject* cloud = (*Instances)[i];
        if (!VorlaEngine::Object::op_Implicit(cloud))
        {
            continue;
        }
        VorlaEngine::Transform* transform = cloud->get_transform();
        Vector3 position = transform->get_position();
        position.x += Lerp(cloud, SpeedRange) * dt * Timescale;
        transform->set_position(position);
        if (position.x <= kDesignWidth)
        {
            continue;
        }
        // Without a collider the cloud has no extent to keep in view.
        VorlaEngine::Collider2D* collider = cloud->GetComponent<VorlaEngine::Collider2D>();
        const bool seen = VorlaEngine::Object::op_Implicit(collider) &&
                          VorlaEngine::GeometryUtility::TestPlanesAABB(camPlanes, collider->get_bounds());
        if (!seen)
        {
            SpawnCloud(i, false);
        }
    }
}

void WorldMapClouds::ResetPos()
{
    get_transform()->set_position(Vector3(0.0f, 0.0f, 0.0f));
}

namespace
{
using W = WorldMapClouds;

Managed::Class* const s_WorldMapClouds = Managed::ClassBuilder<W>(kGameImage, "Game.Scene", "WorldMapClouds")
                                             .Parent<VorlaEngine::MonoBehaviour>()
                                             .Field<&W::Prefabs>("Prefabs")
                                             .Field<&W::SpeedRange>("SpeedRange")
                                             .Field<&W::SizeRange>("SizeRange")
                                             .Field<&W::SpawnHeightRange>("SpawnHeightRange")
                                             .Field<&W::SizeVariance>("SizeVariance")
                                             .Field<&W::Density>("Density")
                                             .Field<&W::SpinupTime>("SpinupTime")
                                             .Field<&W::Timescale>("Timescale")
                                             .Field<&W::Instances>("Instances", Managed::kFieldPrivate)
                                             .Field<&W::lbound>("lbound", Managed::kFieldPrivate)
                                             .Field<&W::ubound>("ubound", Managed::kFieldPrivate)
                                             .Field<&W::camPlanes>("camPlanes", Managed::kFieldPrivate)
                                             .Field<&W::ParentCanvas>("ParentCanvas")
                                             .Field<&W::child>("child")
                                             .Constructor<&W::Construct>()
                                             .Method<&W::Start>("Start", Managed::kMethodPrivate)
                                             .Method<&W::Update>("Update", Managed::kMethodPrivate)
                                             .Method<&W::SpawnCloud>("SpawnCloud")
                                             .Method<&W::Lerp>("Lerp")
                                             .Method<&W::FindInitOffset>("FindInitOffset")
                                             .Method<&W::ResetPos>("ResetPos")
                                             .Register();
} // namespace
} // namespace Game::Scene
