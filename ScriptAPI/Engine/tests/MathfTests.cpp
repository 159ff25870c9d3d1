// Scalar math: the rounding, comparison and interpolation rules game code relies on.
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::Mathf;

// Ordinary comparisons with NaN are false. That is why the order of arguments decides the Min and
// Max results below: each gives its second argument when either one is NaN.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Mathf, ScalarResults)
{
    struct Case
    {
        const char* what;
        float got;
        float expected;
    };

    // Halves round away from zero. InverseLerp also works with the ends reversed: (2.5 - 10) / (0
    // - 10) = 0.75, and values outside the range clamp, so 12 gives 0 and -1 gives 1. Repeat wraps
    // negatives upwards: -1 - floor(-1 / 3) * 3 = 2. A zero length gives NaN.
    const Case cases[] = {
        {"Round(0.5)", Mathf::Round(0.5f), 1.0f},
        {"Round(-0.5)", Mathf::Round(-0.5f), -1.0f},
        {"Round(-2.5)", Mathf::Round(-2.5f), -3.0f},
        {"Sign(-0)", Mathf::Sign(-0.0f), 1.0f},
        {"Sign(NaN)", Mathf::Sign(kNaN), 1.0f},
        {"Min(NaN, 1)", Mathf::Min(kNaN, 1.0f), 1.0f},
        {"Min(1, NaN)", Mathf::Min(1.0f, kNaN), kNaN},
        {"Max(NaN, 1)", Mathf::Max(kNaN, 1.0f), 1.0f},
        {"Max(1, NaN)", Mathf::Max(1.0f, kNaN), kNaN},
        {"InverseLerp(10, 0, 2.5)", Mathf::InverseLerp(10.0f, 0.0f, 2.5f), 0.75f},
        {"InverseLerp(2, 2, 5)", Mathf::InverseLerp(2.0f, 2.0f, 5.0f), 0.0f},
        {"InverseLerp(10, 0, 12)", Mathf::InverseLerp(10.0f, 0.0f, 12.0f), 0.0f},
        {"InverseLerp(10, 0, -1)", Mathf::InverseLerp(10.0f, 0.0f, -1.0f), 1.0f},
        {"InverseLerp(NaN, 0, 1)", Mathf::InverseLerp(kNaN, 0.0f, 1.0f), 0.0f},
        {"Repeat(-1, 3)", Mathf::Repeat(-1.0f, 3.0f), 2.0f},
        {"Repeat(7.5, 2.5)", Mathf::Repeat(7.5f, 2.5f), 0.0f},
        {"Repeat(1, 0)", Mathf::Repeat(1.0f, 0.0f), kNaN},
        {"Clamp01(NaN)", Mathf::Clamp01(kNaN), kNaN},
        {"Lerp(0, 10, 2)", Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f},
        {"Lerp(0, 10, NaN)", Mathf::Lerp(0.0f, 10.0f, kNaN), kNaN},
        {"Log(8, 2)", Mathf::Log(8.0f, 2.0f), 3.0f},
        {"Log(8, 1)", Mathf::Log(8.0f, 1.0f), kNaN},
        {"Log10(1000)", Mathf::Log10(1000.0f), 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // NaN is not equal to itself, and its bits can vary, so it needs its own check.
        if (std::isnan(c.expected))
        {
            EXPECT_TRUE(std::isnan(c.got)) << c.got;
        }
        else
        {
            // Comparing bits also tells 0.0 from -0.0, which == would treat as equal.
            EXPECT_EQ(std::bit_cast<uint32_t>(c.got), std::bit_cast<uint32_t>(c.expected)) << c.got;
        }
    }
}

TEST(Mathf, IntegerResultsSaturate)
{
    struct Case
    {
        const char* what;
        int32_t got;
        int32_t expected;
    };

    // 3e9 is above the largest int32_t, 2147483647, so it saturates, and NaN becomes 0. Abs
    // returns INT32_MIN unchanged, because 2147483648 does not fit.
    const Case cases[] = {
        {"RoundToInt(2.5)", Mathf::RoundToInt(2.5f), 3},
        {"RoundToInt(-2.5)", Mathf::RoundToInt(-2.5f), -3},
        {"CeilToInt(3e9)", Mathf::CeilToInt(3e9f), INT32_MAX},
        {"FloorToInt(-3e9)", Mathf::FloorToInt(-3e9f), INT32_MIN},
        {"FloorToInt(NaN)", Mathf::FloorToInt(kNaN), 0},
        {"FloorToInt(-0.5)", Mathf::FloorToInt(-0.5f), -1},
        {"Abs(INT32_MIN)", Mathf::Abs(INT32_MIN), INT32_MIN},
        {"Abs(-7)", Mathf::Abs(-7), 7},
        {"Clamp(5, 0, 3)", Mathf::Clamp(5, 0, 3), 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(Mathf, ApproximatelyScalesItsToleranceWithTheOperands)
{
    // A difference of 0.01 is too much at 1000, while about 0.0000005 is accepted at 1.
    EXPECT_FALSE(Mathf::Approximately(1000.0f, 1000.01f));
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000005f));
    EXPECT_FALSE(Mathf::Approximately(kNaN, kNaN));
    // Near zero a relative tolerance would shrink to nothing, so a floor tied to Epsilon takes
    // over. It admits the smallest subnormal but not 1e-30.
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(Mathf, SmoothDampClampsTimeAndNeverPassesTheTarget)
{
    // The velocity is passed by reference and updated, so each call needs its own variable.
    float velocityZero = 0.5f;
    float velocityTiny = 0.5f;
    const float zero = Mathf::SmoothDamp(0.0f, 10.0f, velocityZero, 0.0f, 100.0f, 0.02f);
    const float tiny = Mathf::SmoothDamp(0.0f, 10.0f, velocityTiny, 0.0001f, 100.0f, 0.02f);
    // Smooth times of 0 and 0.0001 must give identical bits, which means that both end up at the
    // same minimum and no division by zero occurs.
    EXPECT_EQ(std::bit_cast<uint32_t>(zero), std::bit_cast<uint32_t>(tiny));
    EXPECT_EQ(std::bit_cast<uint32_t>(velocityZero), std::bit_cast<uint32_t>(velocityTiny));

    float current = 0.0f;
    float velocity = 0.0f;
    for (int frame = 0; frame < 200; ++frame)
    {
        // Position and velocity both feed into the next frame. The 200 steps of 0.1 cover 20 time
        // units, far more than the smooth time of 0.3, so an overshoot near the target would show.
        current = Mathf::SmoothDamp(current, 10.0f, velocity, 0.3f, 1000.0f, 0.1f);
        ASSERT_LE(current, 10.0f) << "frame " << frame;
    }

    float still = 0.0f;
    // Already at the target and at rest: neither the position nor the velocity may drift.
    EXPECT_EQ(Mathf::SmoothDamp(4.0f, 4.0f, still, 0.3f, 10.0f, 0.02f), 4.0f);
    EXPECT_EQ(still, 0.0f);
}

TEST(Mathf, EpsilonIsTheSmallestSubnormalAndReflectionFindsTheMembers)
{
    // Bit pattern 1 is the smallest positive float, a subnormal. It would read as 0 if subnormals
    // were flushed.
    EXPECT_EQ(std::bit_cast<uint32_t>(Mathf::Epsilon), 1u);

    Managed::Class* mathf = Managed::FindClass(Managed::FindImage("VorlaEngine.dll"), "VorlaEngine", "Mathf");
    ASSERT_NE(mathf, nullptr);
    Managed::Class* internal =
        Managed::FindClass(Managed::FindImage("VorlaEngine.dll"), "VorlaEngineInternal", "MathfInternal");
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(internal->fields.size(), 3u);
    // Fatal, because the next check indexes the first field.
    ASSERT_EQ(mathf->fields.size(), 1u);
    // Reads the constant through the address that reflection holds and compares it with the value
    // seen from C++.
    EXPECT_EQ(*static_cast<float*>(mathf->fields[0]->staticAddress), Mathf::Epsilon);

    const Managed::Method* approximately = nullptr;
    for (const Managed::Method* method : mathf->methods)
    {
        if (method->name == "Approximately")
        {
            approximately = method;
        }
    }
    ASSERT_NE(approximately, nullptr);
    // The same pair that compares as approximately equal in the direct call above, so the
    // reflected call must also answer true.
    float a = 1.0f;
    float b = 1.0000005f;
    void* args[] = {&a, &b};
    Managed::Object* exception = nullptr;
    Managed::Object* result = Managed::Invoke(approximately, nullptr, args, 2, &exception);
    ASSERT_EQ(exception, nullptr);
    // The result of Invoke is a boxed bool and has to be unboxed before it is read.
    EXPECT_TRUE(*static_cast<bool*>(Managed::Unbox(result)));
}
} // namespace
} // namespace EngineAPITest
