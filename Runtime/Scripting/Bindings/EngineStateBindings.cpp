// Internal calls of VorlaEngine.LayerMask, Camera.main, SystemInfo, Time and Random: static reads of
// engine-wide state.
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Scripting/Bindings/GraphicsCapsSource.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// LayerMask.

ScriptingStringPtr LayerMask_LayerToName(int32_t layer)
{
    // Looked up on every call and checked for null: without a tag manager the name stays empty, so
    // the script gets a string of length 0 and no error is raised.
    TagManager* tags = GetTagManager();
    // Negative layers wrap to large unsigned ones, which the tag manager reports as out of bounds.
    const EngineString name = tags != nullptr ? tags->NameOfLayer(static_cast<uint32_t>(layer)) : EngineString();
    // The length is passed explicitly, so the string's extent does not depend on a terminator. The
    // characters belong to the local `name`, which lives until this call has returned.
    return NewScriptingStringWithLength(name.data(), static_cast<int32_t>(name.size()));
}

// The reverse lookup of LayerMask_LayerToName, going from a name to a layer number.
int32_t LayerMask_NameToLayer(ScriptingStringPtr layerName)
{
    TagManager* tags = GetTagManager();
    // Answered before the argument is converted, so without a tag manager even a null name gives
    // -1. Layer 0 would be no substitute, since a caller could not tell it from a real index.
    if (tags == nullptr)
    {
        return -1;
    }
    // Kept in a local because the view passed below only points into it; a view of a temporary
    // string would dangle once its statement ended.
    const EngineString name = ScriptingStringArg(layerName).ToEngineString();
    return tags->LayerOfName(std::string_view(name.data(), name.size()));
}

// SystemInfo.

int32_t SystemInfo_get_processorCount()
{
    return GetProcessorCount();
}

int32_t SystemInfo_get_graphicsShaderLevel()
{
    return GetScriptGraphicsCaps().shaderLevel;
}

bool SystemInfo_get_supportsRenderTextures()
{
    return GetScriptGraphicsCaps().hasRenderToTexture;
}

// Needs two capabilities at once: with render-to-texture present but a non-power-of-two support
// level of 0 the answer is false, and any level from 1 up makes it true.
bool SystemInfo_get_supportsImageEffects()
{
    const ScriptGraphicsCaps& caps = GetScriptGraphicsCaps();
    return caps.hasRenderToTexture && caps.nonPowerOfTwoRenderTextureSupport > 0;
}

bool SystemInfo_get_supports3DTextures()
{
    return GetScriptGraphicsCaps().has3DTextures;
}

bool SystemInfo_get_supportsComputeShaders()
{
    return GetScriptGraphicsCaps().hasComputeShaders;
}

// The range check must come before the table read, which relies on the raise not returning here.
// For example, -1 converts to 4294967295 and fails the same single comparison as a format equal to
// the count.
bool SystemInfo_SupportsRenderTextureFormat(int32_t format)
{
    // Unsigned, so that negative formats are refused too.
    if (static_cast<uint32_t>(format) >= uint32_t(ScriptGraphicsCaps::kRenderTextureFormatCount))
    {
        RaiseArgumentException("%s", "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    }
    const ScriptGraphicsCaps& caps = GetScriptGraphicsCaps();
    // The general capability masks the per-format table: without render-to-texture every valid
    // format is answered false, whatever its entry says.
    return caps.hasRenderToTexture && caps.supportsRenderTextureFormat[format];
}

// Time. Without a time manager (a process that never loaded its settings) every value is 0.

template <class T>
T FromTimeManager(T (*read)(const TimeManager&))
{
    // `read` is a plain function pointer, so the lambdas passed in must capture nothing. Callers
    // spell out T because it cannot be deduced from a lambda.
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? read(*time) : T();
}

float Time_get_time()
{
    // Narrowed to float, whose steps grow with the value: from 131072 seconds on, neighbouring
    // values are 1/64 second apart. Subtracting two late readings is therefore coarse, while
    // Time_get_deltaTime passes on the manager's own delta.
    return FromTimeManager<float>([](const TimeManager& t) { return static_cast<float>(t.GetCurTime()); });
}

float Time_get_deltaTime()
{
    return FromTimeManager<float>([](const TimeManager& t) { return t.GetDeltaTime(); });
}

float Time_get_unscaledTime()
{
    return FromTimeManager<float>([](const TimeManager& t) { return static_cast<float>(t.GetUnscaledTime()); });
}

float Time_get_unscaledDeltaTime()
{
    return FromTimeManager<float>([](const TimeManager& t) { return static_cast<float>(t.GetUnscaledDeltaTime()); });
}

float Time_get_fixedDeltaTime()
{
    return FromTimeManager<float>([](const TimeManager& t) { return t.GetFixedDeltaTime(); });
}

float Time_get_timeScale()
{
    return FromTimeManager<float>([](const TimeManager& t) { return t.GetTimeScale(); });
}

int32_t Time_get_frameCount()
{
    // Read as an integer, so the count is not rounded the way a float would be above 16777216.
    return FromTimeManager<int32_t>([](const TimeManager& t) { return t.GetFrameCount(); });
}

float Time_get_realtimeSinceStartup()
{
    // Also goes through the time manager, so this clock too reads 0 when there is none.
    return FromTimeManager<float>([](const TimeManager& t) { return static_cast<float>(t.GetRealtime()); });
}

// Random: the one global generator.

float Random_Range(float min, float max)
{
    // The bounds are handed on unchecked and in the given order, so equal or reversed bounds are
    // left to the generator.
    return GetGlobalRandomGenerator().Range(min, max);
}

int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    return GetGlobalRandomGenerator().RangeInt(min, max);
}

// Camera.main: the camera of the game object tagged as the main camera, or null.
ScriptingObjectPtr Camera_get_main()
{
    // Searched anew on each call with nothing cached here, so a script that reads it often pays
    // for the lookup each time. The null check keeps a missing camera from reaching the wrapper
    // creation.
    Behaviour* camera = FindMainCameraComponent();
    return camera != nullptr ? GetOrCreateScriptingWrapper(camera) : nullptr;
}

float Random_get_value()
{
    return GetGlobalRandomGenerator().GetFloat();
}

// These objects exist for their constructors, which run during static initialization in the order
// written here. Each pairs a script-side name with the function that answers it, so a renamed
// method or changed signature must be altered on both sides.
InternalCallRegistration s_LayerToName("VorlaEngine.LayerMask::LayerToName", &LayerMask_LayerToName);
InternalCallRegistration s_NameToLayer("VorlaEngine.LayerMask::NameToLayer", &LayerMask_NameToLayer);
InternalCallRegistration s_MainCamera("VorlaEngine.Camera::get_main", &Camera_get_main);

InternalCallRegistration s_ProcessorCount("VorlaEngine.SystemInfo::get_processorCount", &SystemInfo_get_processorCount);
InternalCallRegistration s_ShaderLevel("VorlaEngine.SystemInfo::get_graphicsShaderLevel",
                                       &SystemInfo_get_graphicsShaderLevel);
InternalCallRegistration s_RenderTextures("VorlaEngine.SystemInfo::get_supportsRenderTextures",
                                          &SystemInfo_get_supportsRenderTextures);
InternalCallRegistration s_ImageEffects("VorlaEngine.SystemInfo::get_supportsImageEffects",
                                        &SystemInfo_get_supportsImageEffects);
InternalCallRegistration s_Textures3D("VorlaEngine.SystemInfo::get_supports3DTextures",
                                      &SystemInfo_get_supports3DTextures);
InternalCallRegistration s_ComputeShaders("VorlaEngine.SystemInfo::get_supportsComputeShaders",
                                          &SystemInfo_get_supportsComputeShaders);
// Bound without the `get_` prefix of its neighbours, because it is a method taking an argument and
// not a property getter.
InternalCallRegistration s_RenderTextureFormat("VorlaEngine.SystemInfo::SupportsRenderTextureFormat",
                                               &SystemInfo_SupportsRenderTextureFormat);

InternalCallRegistration s_Time("VorlaEngine.Time::get_time", &Time_get_time);
InternalCallRegistration s_DeltaTime("VorlaEngine.Time::get_deltaTime", &Time_get_deltaTime);
InternalCallRegistration s_UnscaledTime("VorlaEngine.Time::get_unscaledTime", &Time_get_unscaledTime);
InternalCallRegistration s_UnscaledDeltaTime("VorlaEngine.Time::get_unscaledDeltaTime", &Time_get_unscaledDeltaTime);
InternalCallRegistration s_FixedDeltaTime("VorlaEngine.Time::get_fixedDeltaTime", &Time_get_fixedDeltaTime);
InternalCallRegistration s_TimeScale("VorlaEngine.Time::get_timeScale", &Time_get_timeScale);
InternalCallRegistration s_FrameCount("VorlaEngine.Time::get_frameCount", &Time_get_frameCount);
InternalCallRegistration s_Realtime("VorlaEngine.Time::get_realtimeSinceStartup", &Time_get_realtimeSinceStartup);

// Only the float version is bound as Range. The integer version has a name of its own, so each
// registered name stands for one function and one signature.
InternalCallRegistration s_Range("VorlaEngine.Random::Range", &Random_Range);
InternalCallRegistration s_RandomRangeInt("VorlaEngine.Random::RandomRangeInt", &Random_RandomRangeInt);
InternalCallRegistration s_Value("VorlaEngine.Random::get_value", &Random_get_value);
} // namespace
