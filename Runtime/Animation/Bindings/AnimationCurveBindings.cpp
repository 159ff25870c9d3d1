// Internal calls of VorlaEngine.AnimationCurve. The script object owns one native curve through its
// first field, from Init until Cleanup; the script-side Keyframe has the native key's layout.
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
static_assert(sizeof(Keyframe) == 16, "the script-side key is 16 bytes: time, value and two slopes");

AnimationCurve*& CurveField(ScriptingObjectPtr self)
{
    return *reinterpret_cast<AnimationCurve**>(FirstFieldOf(self));
}

AnimationCurve& CurveOf(ScriptingObjectPtr self)
{
    AnimationCurve* curve = self != nullptr ? CurveField(self) : nullptr;
    if (curve == nullptr)
    {
        RaiseNullReferenceException("GetRef");
    }
    return *curve;
}

// Keys without a number for a time go last, so the order stays strict whatever script code passes.
bool KeyTimeLess(const Keyframe& a, const Keyframe& b)
{
    return !std::isnan(a.time) && (std::isnan(b.time) || a.time < b.time);
}

void AnimationCurve_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    if (self == nullptr)
    {
        RaiseNullReferenceException("GetRef");
    }
    auto* curve = new AnimationCurve();
    if (keys != nullptr)
    {
        const int32_t count = GetScriptingArrayLength(keys);
        curve->GetKeys().resize_uninitialized(static_cast<size_t>(count));
        if (count > 0)
        {
            std::memcpy(curve->GetKeys().data(), GetScriptingArrayElementPtr(keys, 0, sizeof(Keyframe)),
                        static_cast<size_t>(count) * sizeof(Keyframe));
        }
        curve->InvalidateCache();
        std::sort(curve->GetKeys().begin(), curve->GetKeys().end(), &KeyTimeLess);
        curve->InvalidateCache();
    }
    AnimationCurve*& field = CurveField(self);
    // Only the constructors call Init; a second call must not leak the first curve.
    delete field;
    field = curve;
}

// The field is cleared after the free, so a later call raises instead of reading freed memory and a
// second clean-up (an explicit one, then the finalizer's) frees nothing.
void AnimationCurve_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
    {
        RaiseNullReferenceException("GetRef");
    }
    AnimationCurve*& field = CurveField(self);
    delete field;
    field = nullptr;
}

float AnimationCurve_Evaluate(ScriptingObjectPtr self, float time)
{
    return CurveOf(self).Evaluate(time);
}

int32_t AnimationCurve_get_length(ScriptingObjectPtr self)
{
    return CurveOf(self).GetKeyCount();
}

Keyframe AnimationCurve_GetKey_Internal(ScriptingObjectPtr self, int32_t index)
{
    if (index < 0)
    {
        RaiseIndexOutOfRangeException("GetKey");
    }
    const AnimationCurve& curve = CurveOf(self);
    if (index >= curve.GetKeyCount())
    {
        RaiseIndexOutOfRangeException("GetKey");
    }
    return curve.GetKey(index);
}

ScriptingArrayPtr AnimationCurve_GetKeys(ScriptingObjectPtr self)
{
    const AnimationCurve& curve = CurveOf(self);
    const int32_t count = curve.GetKeyCount();
    ScriptingArrayPtr keys =
        NewScriptingArray(GetScriptingManager().GetCommonClasses().keyframe, sizeof(Keyframe), count);
    if (keys != nullptr && count > 0)
    {
        std::memcpy(GetScriptingArrayElementPtr(keys, 0, sizeof(Keyframe)), curve.GetKeys().data(),
                    static_cast<size_t>(count) * sizeof(Keyframe));
    }
    return keys;
}

InternalCallRegistration s_Init("VorlaEngine.AnimationCurve::Init", &AnimationCurve_Init);
InternalCallRegistration s_Cleanup("VorlaEngine.AnimationCurve::Cleanup", &AnimationCurve_Cleanup);
InternalCallRegistration s_Evaluate("VorlaEngine.AnimationCurve::Evaluate", &AnimationCurve_Evaluate);
InternalCallRegistration s_GetLength("VorlaEngine.AnimationCurve::get_length", &AnimationCurve_get_length);
InternalCallRegistration s_GetKeyInternal("VorlaEngine.AnimationCurve::GetKey_Internal",
                                          &AnimationCurve_GetKey_Internal);
InternalCallRegistration s_GetKeys("VorlaEngine.AnimationCurve::GetKeys", &AnimationCurve_GetKeys);
} // namespace
