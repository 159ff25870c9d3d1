// The scripts' easing curves, the whole-pixel point, the colour and vector extensions, and the
// animator start-offset coroutine over a recording stand-in for the animator's speed call.
#include "Game/SpriteBatch/Drawing/Helper.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/Point.h"
#include "Game/SpriteBatch/Records/XnaRecords.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Game::Helper;
using Game::Extensions::MyExtensions;

// The animator's native side comes with the animator module; until then the speeds are recorded.
std::vector<float> g_Speeds;

// Answers the native speed call by appending the value. The animator argument is ignored, so
// speeds set on different animators would land in the same list in call order.
void RecordSpeed(VorlaEngine::Animator*, float value)
{
    g_Speeds.push_back(value);
}

// A namespace-scope object, so its constructor binds RecordSpeed to the call name during static
// initialisation, before a test body runs.
const InternalCallRegistration s_RecordSpeed("VorlaEngine.Animator::set_speed", &RecordSpeed);

TEST(GameCurves, InterpolationAndEasesHitTheirKnownPoints)
{
    EXPECT_FLOAT_EQ(Helper::LinearLerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Helper::LinearLerp(2.0f, 4.0f, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(Helper::LinearLerp(2.0f, 4.0f, 1.0f), 4.0f);
    EXPECT_NEAR(Helper::CircleHeight(0.0f), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Helper::CircleHeight(0.5f), 1.0f);
    EXPECT_NEAR(Helper::CircleHeight(1.0f), 0.0f, 1e-6f);
    // A quarter of the way in is half a radius from the centre of a unit half circle, so the
    // height is sqrt(1 - 0.5 * 0.5) = 0.8660254.
    EXPECT_NEAR(Helper::CircleHeight(0.25f), 0.8660254f, 1e-6f);
    EXPECT_FLOAT_EQ(Helper::Damp(0.5f), 0.5f);
    // The ends of this curve stop just short of 0 and 1. The tolerance is smaller than the gap, so
    // a curve returning exactly 0 here would fail.
    EXPECT_NEAR(Helper::Damp(0.0f), 0.0002f, 1e-4f);
    EXPECT_NEAR(Helper::Damp(1.0f), 0.9998f, 1e-4f);
    // The curve is point-symmetric about (0.5, 0.5): the values at y and 1 - y add up to 1, as at
    // 0.1 and 0.9.
    for (float y : {0.0f, 0.1f, 0.3f, 0.45f, 0.8f, 1.0f})
    {
        EXPECT_NEAR(Helper::Damp(y) + Helper::Damp(1.0f - y), 1.0f, 1e-6f) << y;
    }
}

TEST(GameValueHelpers, PointsTruncateAndColoursScaleToBytes)
{
    // Truncation goes towards zero, not down: -1.7 becomes -1 where a floor would give -2, and
    // both 0.99 and -0.99 become 0.
    const struct
    {
        float fx;
        float fy;
        int32_t x;
        int32_t y;
    } points[] = {{-1.7f, 2.9f, -1, 2}, {0.99f, -0.99f, 0, 0}, {1280.5f, 720.0f, 1280, 720}};

    for (const auto& p : points)
    {
        const Game::Point point(p.fx, p.fy);
        EXPECT_EQ(point.x, p.x) << p.fx;
        EXPECT_EQ(point.y, p.y) << p.fy;
    }
    const VorlaEngine::Vector3 red = MyExtensions::ToVector3(VorlaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(red.x, 255.0f);
    EXPECT_FLOAT_EQ(red.y, 0.0f);
    EXPECT_FLOAT_EQ(red.z, 0.0f);
    // 0.25 * 255 = 63.75, so the scaled component keeps its fraction and is not rounded to a whole
    // byte value.
    EXPECT_FLOAT_EQ(MyExtensions::ToVector3(VorlaEngine::Color(0.5f, 0.25f, 1.0f, 0.0f)).y, 63.75f);
    EXPECT_TRUE(MyExtensions::Wtf(VorlaEngine::Vector2(0.0f, 0.0f)));
    ASSERT_NE(MyExtensions::get_v2(), nullptr);
    EXPECT_EQ(MyExtensions::get_v2()->Length(), MyExtensions::kV2Length);
    EXPECT_EQ(MyExtensions::get_v2(), MyExtensions::v2);
}

TEST(GameGeometryHelpers, NormalisingOverlapAndReflection)
{
    // The length is 5, so the components become 3 / 5 and -4 / 5.
    const VorlaEngine::Vector2 unit = Helper::NormVec2(VorlaEngine::Vector2(3.0f, -4.0f));
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_FLOAT_EQ(unit.y, -0.8f);
    // Callers rely on the zero vector staying zero.
    const VorlaEngine::Vector2 zero = Helper::NormVec2(VorlaEngine::Vector2(0.0f, 0.0f));
    // Dividing by the zero length would give NaN, which compares unequal to 0 and fails here.
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);

    using VorlaEngine::Rect;

    // Rectangles that only share an edge do not intersect: the right-hand one starts at x = 10,
    // where the first ends. The last row overlaps on y (5 to 10) but not on x, so one separated
    // axis is enough for a miss.
    const struct
    {
        const char* what;
        Rect other;
        bool intersects;
    } cases[] = {
        {"overlapping", Rect(5, 5, 10, 10), true},
        {"inside", Rect(2, 2, 2, 2), true},
        {"touching on the right", Rect(10, 0, 10, 10), false},
        {"touching below", Rect(0, 10, 10, 10), false},
        {"apart on x only", Rect(30, 5, 10, 10), false},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(MyExtensions::Intersects(Rect(0, 0, 10, 10), c.other), c.intersects) << c.what;
    }
    // The extremes left behind are those of the last axis tested.
    MyExtensions::Intersects(Rect(0, 0, 10, 10), Rect(5, 3, 10, 20));
    EXPECT_FLOAT_EQ(MyExtensions::near, 0.0f);
    // The y axis is tested last and its larger end is 3 + 20 = 23.
    EXPECT_FLOAT_EQ(MyExtensions::far, 23.0f);
    MyExtensions::Intersects(Rect(0, 0, 10, 10), Rect(30, 3, 10, 20));
    // Here x already separates the two, so y is not tested and the extreme stays at 30 + 10 = 40
    // instead of 23.
    EXPECT_FLOAT_EQ(MyExtensions::far, 40.0f);

    const VorlaEngine::Vector2 bounced = MyExtensions::Reflect(
        VorlaEngine::Vector2(99.0f, 99.0f), VorlaEngine::Vector2(1.0f, -1.0f), VorlaEngine::Vector2(0.0f, 1.0f));
    // The direction (1, -1) has a dot product of -1 with the normal (0, 1), so d - 2(d.n)n gives
    // (1, 1). The first argument, 99 in both components, leaves no trace in the result.
    EXPECT_FLOAT_EQ(bounced.x, 1.0f);
    EXPECT_FLOAT_EQ(bounced.y, 1.0f);
}

TEST(GameValueHelpers, AnIntegerRectangleRepeatsItsCornerAsItsLocation)
{
    const Game::RectXNA rect(10, 20, 30, 40);
    EXPECT_FLOAT_EQ(rect.Location.X, 10.0f);
    EXPECT_FLOAT_EQ(rect.Location.Y, 20.0f);
    EXPECT_EQ(rect.Width, 30);
    EXPECT_EQ(rect.Height, 40);
    // As stored: its four integers, then the location's two floats.
    const std::string text = Managed::XmlSerialize(Managed::ClassOf<Game::RectXNA>(),
                                                   Managed::Box(Managed::ClassOf<Game::RectXNA>(), &rect));
    // XML names are case-sensitive: the lower-case x is the rectangle's own integer and the
    // upper-case X below belongs to the location, so neither search can match the other's element.
    EXPECT_NE(text.find("<x>10</x>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Location>"), std::string::npos);
    EXPECT_NE(text.find("<X>10</X>"), std::string::npos);
    auto* back =
        static_cast<Game::RectXNA*>(Managed::Unbox(Managed::XmlDeserialize(Managed::ClassOf<Game::RectXNA>(), text)));
    EXPECT_EQ(back->Height, 40);
    EXPECT_FLOAT_EQ(back->Location.Y, 20.0f);
}

TEST(RandomAnimFrame, RunsFastForOneFrameThenAtNormalSpeed)
{
    // The list is shared by the whole process, so speeds recorded earlier must go before sizes are
    // compared.
    g_Speeds.clear();
    auto* animator =
        reinterpret_cast<VorlaEngine::Animator*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Animator>()));
    Managed::Object* routine = Helper::randomAnimFrame(animator).ToObject();
    ASSERT_NE(routine, nullptr);
    // Creating the routine runs none of its body; the first speed is set by the first MoveNext.
    EXPECT_TRUE(g_Speeds.empty());

    ASSERT_TRUE(Managed::EnumeratorMoveNext(routine));
    ASSERT_EQ(g_Speeds.size(), 1u);
    // The start speed is random, so only its range can be checked.
    EXPECT_GE(g_Speeds[0], 5000.0f);
    EXPECT_LE(g_Speeds[0], 10000.0f);
    EXPECT_TRUE(
        Managed::IsInstanceOf(Managed::EnumeratorCurrent(routine), Managed::ClassOf<VorlaEngine::WaitForSeconds>()));

    // The second step puts the speed back to 1 and ends the routine, which is why MoveNext returns
    // false although it still did work.
    EXPECT_FALSE(Managed::EnumeratorMoveNext(routine));
    ASSERT_EQ(g_Speeds.size(), 2u);
    EXPECT_FLOAT_EQ(g_Speeds[1], 1.0f);

    // Without an animator there is nothing to start.
    Helper::RandomAnimFrame(nullptr);
    EXPECT_EQ(g_Speeds.size(), 2u);
}
} // namespace
