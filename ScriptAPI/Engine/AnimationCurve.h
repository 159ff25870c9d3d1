#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.Keyframe and VorlaEngine.AnimationCurve: the float curves scripts build and evaluate.
// A curve object owns one native curve through m_Ptr from its construction until Cleanup, which its
// finalizer runs; every call after that raises System.NullReferenceException "GetRef".
namespace VorlaEngine
{
struct Keyframe
{
    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;

    // Both tangents 0.
    static void Construct(Keyframe* self, float time, float value);

    float get_time() const { return m_Time; }
};

class AnimationCurve : public Managed::ScriptObject
{
public:
    // Registered as System.IntPtr; native code reads it at byte 16.
    void* m_Ptr;

    // The keys are copied and sorted by time.
    static void Construct(AnimationCurve* self, Managed::ArrayOf<Keyframe>* keys);
    static void Construct(AnimationCurve* self);

    float Evaluate(float time);

    Managed::ArrayOf<Keyframe>* get_keys() { return GetKeys(); }

    // An index below 0 or not below the key count raises System.IndexOutOfRangeException "GetKey".
    Keyframe get_Item(int32_t index) { return GetKey_Internal(index); }

    int32_t get_length();

    // Cleanup, then the base finalizer; an exception of Cleanup is raised once the base one ran.
    void Finalize();

    // Internal calls.
    void Init(Managed::ArrayOf<Keyframe>* keys);
    void Cleanup();
    Keyframe GetKey_Internal(int32_t index);
    Managed::ArrayOf<Keyframe>* GetKeys();
};
} // namespace VorlaEngine
