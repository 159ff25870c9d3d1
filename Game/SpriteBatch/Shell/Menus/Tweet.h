#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class Collider;
class MeshRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game
{
// The news item of the title screen: a 3D object with a frame, an avatar and four text meshes, made
// from the news feed's prefab. The main menu places it beside its list; it shows only while that
// list is active and no message box is up, follows the list's slide, grows under the pointer and
// opens its link on a left click.
class Tweet : public VorlaEngine::MonoBehaviour
{
public:
    // The prefab's children, by name. The frame's local x scale is the prefab's own width.
    static constexpr const char* kFrameChild = "Frame";
    static constexpr const char* kAvatarChild = "Avatar";
    static constexpr const char* kNameChild = "Name";
    static constexpr const char* kHandleChild = "Handle";
    static constexpr const char* kMessageChild = "Message";
    static constexpr const char* kDateChild = "Date";

    // A tweet object has woken up; the main menu makes room for it.
    static bool Exists;
    // The last tweet object that woke up.
    static Tweet* Instance;

    // Width in design pixels (1280 across).
    float PreferredWidth;
    // Hover growth per second, and its current and largest values.
    float GrowRate;
    float growth;
    float MaxGrowth;
    Managed::String* URL;
    // The screen rectangle, origin at the top left.
    VorlaEngine::Rect Rect;
    Managed::ArrayOf<VorlaEngine::MeshRenderer*>* Renderers;
    VorlaEngine::Vector3 Scale;
    // The world z the pointer is tested at.
    float Depth;
    VorlaEngine::Collider* Collider;
    VorlaEngine::Transform* trans;
    // Where the object rests when shown, in world units; set by the main menu.
    VorlaEngine::Vector3 posDefault;

    static void Construct(Tweet* self);

    void Awake();
    // Rebuilds the screen rectangle from the collider after the object was moved.
    void GenerateRect();
    void Update();

    static void ResetStatics();
};
} // namespace Game
