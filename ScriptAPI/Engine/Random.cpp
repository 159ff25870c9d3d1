/*
 * Forwards script requests for random numbers to the engine's generator through three call sites
 * and registers the static class.
 */
#include "ScriptAPI/Engine/Random.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_Value("VorlaEngine.Random::get_value()");
constinit Managed::InternalCallSite s_Range("VorlaEngine.Random::Range(System.Single,System.Single)");
constinit Managed::InternalCallSite s_RandomRangeInt("VorlaEngine.Random::RandomRangeInt(System.Int32,System.Int32)");
} // namespace

float Random::get_value()
{
    return s_Value.Get<float()>()();
}

// The draw weights min, not max: with min 0, max 10 and a draw of 0.25 the result is 7.5.
float Random::Range(float min, float max)
{
    return s_Range.Get<float(float, float)>()(min, max);
}

// Range(0, 3) yields 0, 1 or 2, while Range(3, 0) yields 3, 2 or 1.
int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return s_RandomRangeInt.Get<int32_t(int32_t, int32_t)>()(min, max);
}

namespace
{
using R = Random;

// Both Range overloads share one script name. The integer one is inline in the header and has no
// call site of its own; it goes through RandomRangeInt, registered as private.
Managed::Class* const s_RandomClass = Managed::ClassBuilder<R>(kEngineImage, "VorlaEngine", "Random")
                                          .StaticClass()
                                          .Method<&R::get_value>("get_value")
                                          .Method<static_cast<float (*)(float, float)>(&R::Range)>("Range")
                                          .Method<static_cast<int32_t (*)(int32_t, int32_t)>(&R::Range)>("Range")
                                          .Method<&R::RandomRangeInt>("RandomRangeInt", Managed::kMethodPrivate)
                                          .Register();
} // namespace
} // namespace VorlaEngine
