#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.SendMouseEvents: once per frame, finds the objects under the mouse through every
// camera and sends them the mouse messages: press, drag, release, click (release over the object
// pressed), enter, hover and exit. Three slots are tracked apart: the GUI layer's hit (0), the 3D
// ray cast's (1) and the 2D ray cast's (2). Main thread, inside the player loop.
namespace VorlaEngine
{
class Camera;
class GameObject;

struct SendMouseEvents
{
    struct HitInfo
    {
        GameObject* target = nullptr;
        Camera* camera = nullptr;

        // target.SendMessage (name, null, DontRequireReceiver); a null target raises.
        void SendMessage(Managed::String* name);
        // Both sides equal under the engine objects' equality, where a destroyed object is null.
        static bool Compare(HitInfo lhs, HitInfo rhs);
        // A live target seen through a live camera.
        static bool op_Implicit(HitInfo exists);
    };

    static constexpr int32_t m_HitIndexGUI = 0;
    static constexpr int32_t m_HitIndexPhysics3D = 1;
    static constexpr int32_t m_HitIndexPhysics2D = 2;

    // Made with three empty entries each on first use.
    static Managed::ArrayOf<HitInfo>* m_LastHit;
    static Managed::ArrayOf<HitInfo>* m_MouseDownHit;
    static Managed::ArrayOf<HitInfo>* m_CurrentHit;
    // Null until the first frame; kept while the number of cameras stays the same.
    static Managed::ArrayOf<Camera*>* m_Cameras;

    static void DoSendMouseEvents(int32_t mouseUsed, int32_t skipRTCameras);
    static void SendEvents(int32_t i, HitInfo hit);
};
} // namespace VorlaEngine
