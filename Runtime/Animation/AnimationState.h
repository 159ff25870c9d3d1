#pragma once

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstdint>
#include <map>
#include <utility>

class Transform;
struct AnimationEvent;

namespace Vorla
{
class Component;
} // namespace Vorla

// Wrap modes of legacy playback, as clips and components store them.
namespace LegacyWrapMode
{
enum : uint32_t
{
    Default = 0,
    Once = 1,
    Loop = 2,
    PingPong = 4,
    ClampHold = 8,
};
} // namespace LegacyWrapMode

// `t` mapped into [range.first, range.second) by the wrap mode. A zero-length range maps every time
// of Loop and PingPong to its start; unknown modes leave the time alone.
float WrapTime(std::pair<float, float> range, uint32_t wrapMode, float t);

// Fires one event for a legacy state; answers as FireAnimationEvent does. Replaceable so that
// native callers (and tests) can observe and react to the firings.
using LegacyEventFirer = bool (*)(const AnimationEvent& event, Vorla::Component& component, AnimationState& state);
// Null restores the firing into the component's scripts.
void SetLegacyEventFirer(LegacyEventFirer firer);

// One clip's playback inside a legacy animation component: the unwrapped time and the time mapped
// into the clip's range, speed, weight and fade, the position reached in the clip's events and the
// component's bookkeeping. Init must run before any other operation; Cleanup before destruction.
class AnimationState
{
public:
    enum Flags : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kDestroyWhenStopped = 0x8,
        kOwnsCurves = 0x10,
        kEndFadeStarted = 0x20,
        kDestroyNextUpdate = 0x40,
        kHasEvents = 0x80,
        kIsClone = 0x100,
        kCursorRefind = 0x200,
        kCursorNotFound = 0x400,
        kCursorParked = 0x600,
        kCursorMask = 0x600,
    };

    enum DirtyFlags : uint32_t
    {
        kDirtyBindings = 0x1,
        kDirtySort = 0x2,
    };

    // A state's link in its clip's list of states, able to find its state again: the list's links
    // are the first members of these records.
    struct ClipLink
    {
        AnimationClip::StateLink link;
        AnimationState* owner = nullptr;
    };

    // The curve pointers a state gives each bound curve of its component, null where its clip has
    // none; the curve records are the clip's, of the kind the bound curve says.
    using CurveArray = const void**;

    AnimationState();
    // Clears the script object's native address, so script code holding it sees a gone state, and
    // lets the object go.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // The state's VorlaEngine.AnimationState object: the one the handle still holds, else a new one
    // that carries this state's address. Null when the script side has no such class.
    ScriptingObjectPtr GetOrCreateScriptObject();

    ScriptingGCHandle GetScriptHandle() const { return m_ScriptObject.handle; }

    void Init(const char* name, AnimationClip* clip, uint32_t wrapMode, bool isClone, double currentTime);
    // Lets go of the clip, the curves, the names and the script object.
    void Cleanup();

    void SetTime(double time);
    void SetWrapMode(uint32_t mode);
    // Enabling a disabled state restarts its clock at the time manager's current time.
    void SetEnabled(bool enable);
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);

    void SetFadeOutLength(float length) { m_FadeOutLength = length; }

    void Stop();

    // Advances time to `globalTime`, fires the events the step crosses and runs the fades; true when
    // a fade stopped the state in this call. Allocates nothing.
    bool UpdateAnimationState(Vorla::Component& component, double globalTime);

    bool ShouldMixTransform(const Transform& transform) const;

    void AddMixingTransform(int32_t transformInstanceID, bool recursive)
    {
        m_MixingTransforms[transformInstanceID] = recursive;
    }

    void AllocateCurves(size_t count);
    void ReleaseCurves();
    void ShareCurves(const AnimationState& other);

    // Poses a state that a fade has just stopped for one more sampling, at the time it stopped.
    void BeginFinalSample();
    void EndFinalSample();

    // The clips' modification hook: refreshes or detaches the states in the list.
    static void OnDidModifyClip(AnimationClip* clip, AnimationClip::StateLink& states);

    const EngineString& GetName() const { return m_Name; }

    const EngineString& GetParentName() const { return m_ParentName; }

    void SetParentName(const EngineString& name) { m_ParentName = name; }

    AnimationClip* GetClip() const { return m_Clip; }

    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }

    bool IsFading() const { return (m_Flags & kFading) != 0; }

    uint16_t GetFlags() const { return m_Flags; }

    void SetFlags(uint16_t flags) { m_Flags = flags; }

    float GetWeight() const { return m_Weight; }

    // Writes the weight alone: no fade is started or ended.
    void SetWeightRaw(float weight) { m_Weight = weight; }

    float GetWrappedTime() const { return m_WrappedTime; }

    double GetTime() const { return m_Time; }

    double GetLastUpdateTime() const { return m_LastUpdateTime; }

    int32_t GetLayer() const { return m_Layer; }

    void SetLayer(int32_t layer) { m_Layer = layer; }

    float GetSpeed() const { return m_Speed; }

    // The requested speed; playback follows it unless the component synchronises the layer.
    void SetSpeed(float speed)
    {
        m_Speed = speed;
        m_EffectiveSpeed = speed;
    }

    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }

    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }

    float GetStopTime() const { return m_StopTime; }

    float GetFadeOutLength() const { return m_FadeOutLength; }

    float GetFadeTargetWeight() const { return m_FadeTargetWeight; }

    float GetFadeSpeed() const { return m_FadeSpeed; }

    float GetStoppedWrappedTime() const { return m_StoppedWrappedTime; }

    int32_t GetEventIndex() const { return m_EventIndex; }

    uint32_t GetDirtyFlags() const { return m_DirtyFlags; }

    void SetDirtyFlags(uint32_t flags) { m_DirtyFlags = flags; }

    uint32_t GetWrapMode() const { return m_WrapMode; }

    int32_t GetBlendMode() const { return m_BlendMode; }

    void SetBlendMode(int32_t mode) { m_BlendMode = mode; }

    std::pair<float, float> GetRange() const { return {m_RangeStart, m_RangeStop}; }

    CurveArray GetCurves() const { return m_Curves; }

private:
    enum class Direction
    {
        kUp,
        kDown,
    };

    // One scan of the clip's events up or down to `to`; b and r tie the wrapped time of an event to
    // the unwrapped time at which a handler that reverses or zeroes the speed parks the state. True
    // when the scan ran to its end, false when a handler interrupted it.
    bool FireEvents(Vorla::Component& component, Direction direction, float to, float r, double b, bool mirrored);
    bool FadeStep(float t, bool snap);
    bool UpdateFade(float dt);

    void MarkCursorRefind() { m_Flags = uint16_t((m_Flags & ~kCursorMask) | kCursorRefind); }

    void SetCursorValid() { m_Flags = uint16_t(m_Flags & ~kCursorMask); }

    int32_t EventCount() const;
    // Clears the script object's native address and frees the handle.
    void ReleaseScriptObject();

    // First: the wrapper rule stores the record's address, which must be the state's.
    ScriptingHandleRecord m_ScriptObject;
    CurveArray m_Curves = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastUpdateTime = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_EffectiveSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTargetWeight = 0.0f;
    uint16_t m_Flags = 0;
    int32_t m_EventIndex = -1;
    uint32_t m_DirtyFlags = 0;
    uint32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0.0f;
    float m_StoppedWrappedTime = 0.0f;
    float m_SavedWeight = 0.0f;
    float m_RangeStart = 0.0f;
    float m_RangeStop = 0.0f;
    AnimationClip* m_Clip = nullptr;
    ClipLink m_ClipLink;
    EngineString m_Name;
    EngineString m_ParentName;
    // Transform instance id to "and its descendants".
    std::map<int32_t, bool> m_MixingTransforms;
};

// Installs and removes AnimationState::OnDidModifyClip as the clips' modification hook.
void InstallLegacyClipHook();
void RemoveLegacyClipHook();
