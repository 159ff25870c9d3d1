/*
 * Offers small stateless easing and vector functions, plus a coroutine that throws an animation to
 * a random point.
 */
#include "Game/SpriteBatch/Drawing/Helper.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <cmath>

namespace Game
{
float Helper::temp = 0.0f;

// Progress is not clamped: from 10 to 20, 0.25 gives 12.5 and 1.5 overshoots to 25.
float Helper::LinearLerp(float f1, float f2, float progress)
{
    return f2 * progress + (1.0f - progress) * f1;
}

// Height of a unit half circle spanning x from 0 to 1: 0 at both ends, 1 at 0.5, about 0.87 at
// 0.25. Outside that range the root's argument is negative and the result is NaN.
float Helper::CircleHeight(float x)
{
    const float d = 1.0f - 2.0f * x;
    return std::sqrt(1.0f - d * d);
}

// Eases in and out along a sine: 0.5 maps to 0.5, but the ends only come close, about 0.0002 for 0
// and 0.9998 for 1.
float Helper::Damp(float y)
{
    return (std::sin(1.6f * y - 1.6f * (1.0f - y)) + 1.0f) * 0.5f;
}

VorlaEngine::Vector2 Helper::Reflect(VorlaEngine::Vector2 vecIn, VorlaEngine::Vector2 vecNormal)
{
    const VorlaEngine::Vector3 mirrored = VorlaEngine::Vector3::Reflect(
        VorlaEngine::Vector3(vecIn.x, vecIn.y, 0.0f), VorlaEngine::Vector3(vecNormal.x, vecNormal.y, 0.0f));
    return VorlaEngine::Vector2(mirrored.x, mirrored.y);
}

VorlaEngine::Vector2 Helper::NormVec2(const VorlaEngine::Vector2& vec)
{
    const float length = std::sqrt(vec.x * vec.x + vec.y * vec.y);
    // A zero vector has no direction and would divide by zero, so it comes back as zero; (3, 4)
    // has length 5 and gives (0.6, 0.8).
    if (length == 0.0f)
    {
        return VorlaEngine::Vector2(0.0f, 0.0f);
    }
    const float inverse = 1.0f / length;
    return VorlaEngine::Vector2(vec.x * inverse, vec.y * inverse);
}

void Helper::RandomAnimFrame(VorlaEngine::Animator* anim)
{
    if (anim == nullptr)
    {
        return;
    }
    // The coroutine needs a script on the animator's own object to run it; without one nothing
    // happens.
    if (auto* behaviour = anim->GetComponent<VorlaEngine::MonoBehaviour>())
    {
        behaviour->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(randomAnimFrame(anim).ToObject()));
    }
}

Managed::Coroutine Helper::randomAnimFrame(VorlaEngine::Animator* anim)
{
    // Runs the animator extremely fast for about one frame: at 5000 and a 0.016 s frame it
    // advances some 80 s, which scatters where it ends up. Afterwards the speed becomes 1,
    // whatever it was before.
    anim->set_speed(VorlaEngine::Random::Range(5000.0f, 10000.0f));
    auto* wait = VorlaEngine::WaitForSeconds::New(VorlaEngine::Time::get_deltaTime());
    co_yield wait;
    anim->set_speed(1.0f);
}

namespace
{
Managed::Class* const s_Helper = Managed::ClassBuilder<Helper>(kGameImage, "Game", "Helper")
                                     .StaticClass()
                                     .StaticField<float>("temp", &Helper::temp)
                                     .Method<&Helper::LinearLerp>("LinearLerp")
                                     .Method<&Helper::CircleHeight>("CircleHeight")
                                     .Method<&Helper::Damp>("Damp")
                                     .Method<&Helper::NormVec2>("NormVec2")
                                     .Method<&Helper::Reflect>("Reflect")
                                     .Method<&Helper::RandomAnimFrame>("RandomAnimFrame")
                                     .Method<&Helper::randomAnimFrame>("randomAnimFrame", Managed::kMethodPrivate)
                                     .Register();
} // namespace
} // namespace Game
