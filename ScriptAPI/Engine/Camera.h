#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Ray.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

// The camera members the mouse messages use, with the GUI layer and GUI elements they hit-test,
// over the camera module's internal calls.
namespace VorlaEngine
{
class GameObject;

// What a camera clears to: 1 the skybox, 2 a solid colour; 3 depth only, 4 nothing.
enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

class GUIElement : public Behaviour
{
};

class GUILayer : public Behaviour
{
public:
    // The GUI element under the screen point, or null.
    GUIElement* HitTest(const Vector3& screenPosition);
};

class Camera : public Behaviour
{
public:
    static int32_t get_allCamerasCount();
    // Fills cameras with the on-screen cameras by depth, then those rendering into a texture; the
    // rest of the array becomes null. Answers the count.
    static int32_t GetAllCameras(Managed::ArrayOf<Camera*>* cameras);

    Rect get_pixelRect();
    RenderTexture* get_targetTexture();
    int32_t get_eventMask();
    int32_t get_cullingMask();
    CameraClearFlags get_clearFlags();
    float get_nearClipPlane();
    float get_farClipPlane();
    Ray ScreenPointToRay(const Vector3& position);
    // The game object the ray hits within distance on the layers of mask, or null.
    GameObject* RaycastTry(const Ray& ray, float distance, int32_t layerMask);
    GameObject* RaycastTry2D(const Ray& ray, float distance, int32_t layerMask);
};
} // namespace VorlaEngine
