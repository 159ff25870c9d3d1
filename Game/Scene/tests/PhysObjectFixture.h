#pragma once

// The play fixture with a few hand-placed bodies: crates that are physics objects, static floors
// on the solid layer, an aiming target with its arrow, and the player's options.
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace SceneTesting
{
class PhysObjectScene : public ScenePlayFixture
{
protected:
    static constexpr int32_t kSolidLayer = 16;

    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        RunFrames(2);
        VorlaEngine::Physics2D::set_gravity(VorlaEngine::Vector2(0.0f, -900.0f));
        // The tests write the held object themselves; touch input would end a selection no finger holds.
        m_Scene.input->set_enabled(false);
    }

    static VorlaEngine::GameObject* NewObject(const char* name)
    {
        auto* object =
            reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
        VorlaEngine::GameObject::Construct(object, Managed::NewString(name));
        return object;
    }

    // A crate (40 x 40 unless told) centred at (x, y) whose physics object, of class T, has woken.
    template <class T = Game::Scene::PhysObject2>
    static T* Crate(float x, float y, float w = 40.0f, float h = 40.0f)
    {
        VorlaEngine::GameObject* object = NewObject("Crate");
        object->get_transform()->set_position(VorlaEngine::Vector3(x, y, 0.0f));
        object->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(VorlaEngine::Vector2(w, h));
        object->AddComponent<VorlaEngine::Rigidbody2D>();
        return object->AddComponent<T>();
    }

    // A static block of `w` x `h` centred at (x, y) on the solid layer.
    static VorlaEngine::GameObject* Floor(float x, float y, float w, float h)
    {
        VorlaEngine::GameObject* object = NewObject("Floor");
        object->set_layer(kSolidLayer);
        object->get_transform()->set_position(VorlaEngine::Vector3(x, y, 0.0f));
        object->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(VorlaEngine::Vector2(w, h));
        return object;
    }

    // Runs frames of a 60th of a second for `seconds`.
    void StepFor(float seconds) { RunFrames(int32_t(std::lround(seconds * 60.0f))); }

    // A started aiming target with a sprite and an arrow.
    Game::Scene::Target2* Target()
    {
        VorlaEngine::GameObject* object = NewObject("Target");
        object->AddComponent<VorlaEngine::SpriteRenderer>();
        auto* target = object->AddComponent<Game::Scene::Target2>();
        VorlaEngine::GameObject* arrow = NewObject("Arrow");
        arrow->AddComponent<VorlaEngine::SpriteRenderer>();
        target->TargetArrowPrefab = arrow;
        RunFrames(1);
        return target;
    }

    static Game::Scene::Options2* Options() { return Game::Scene::Options2::Instance; }

    // Ten columns whose red is the column's tenth.
    static VorlaEngine::Texture2D* Strip()
    {
        auto* texture =
            reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
        VorlaEngine::Texture2D::Construct(texture, 10, 1);
        for (int32_t x = 0; x < 10; ++x)
        {
            texture->SetPixel(x, 0, VorlaEngine::Color(float(x) / 10.0f, 0.0f, 0.0f, 1.0f));
        }
        texture->Apply();
        return texture;
    }
};
} // namespace SceneTesting
