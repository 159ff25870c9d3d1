#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class BoxCollider2D;
class Collider2D;
class GameObject;
class Material;
class Transform;
} // namespace VorlaEngine

namespace Game
{
struct LevelObject;
}

namespace Game::Scene
{
// The exit elevator: a cabin with two sliding doors. While open (Enabled) it captures every living
// critter that enters its trigger: the critter is no longer grabbable, draws inside the cabin
// through its own copy of the mask material and counts as saved. The doors follow the linked
// button's signal; the rules close them at the level's end and carry the cabin away.
class Elevator2 : public LevelObject2
{
public:
    static constexpr float kDoorTravel = 48.0f;
    static constexpr float kDoorSpeed = 64.0f;
    static constexpr int32_t kCaptureLayer = 12;
    static constexpr int32_t kCapturedLayer = 14;
    static constexpr int32_t kDoorLOrder = 100;
    static constexpr int32_t kDoorROrder = 99;
    // Captured critters draw at the cabin's order plus [0, kCapturedOrderSpan).
    static constexpr int32_t kCapturedOrderSpan = 98;

    VorlaEngine::Material* DefaultMaskMaterial;
    VorlaEngine::Transform* transform;
    VorlaEngine::Vector3 vecLastPos;
    // Markers at the interior's upper-left and lower-right corners.
    VorlaEngine::GameObject* NW;
    VorlaEngine::GameObject* SE;
    VorlaEngine::GameObject* DoorL;
    VorlaEngine::GameObject* DoorR;
    VorlaEngine::BoxCollider2D* IngameCollider;
    VorlaEngine::BoxCollider2D* LevelEditorCollider;
    VorlaEngine::Vector3 vecDoorL;
    VorlaEngine::Vector3 vecDoorR;
    Managed::String* strSortingLayerName;

    static void Construct(Elevator2* self);

    void Start();
    // Publishes the interior to the mask material when the cabin has moved, and slides the doors.
    void Update();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
    void OnTriggerStay2D(VorlaEngine::Collider2D* collider);

    // The activator signal: the doors follow the linked button.
    void OpenClose(LevelObject2* sender, Managed::Object* args);
    void Unsubscribe();
    // Both doors at the doorway's middle, where they meet. Every door place here is measured from
    // that middle, the capture trigger's centre.
    bool get_AreDoorsClosed();

private:
    void CheckCapture(VorlaEngine::Collider2D* collider);
    // A captured critter walks to and fro inside the doorway: the cabin has no walls of its own, and
    // one walking on out of it would vanish under the mask and stand outside as an obstacle.
    void KeepInside(VorlaEngine::Collider2D* collider);
};
} // namespace Game::Scene
