// Vectors: tolerant operators against exact Equals, normalisation, hashing and index errors.
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Vector4.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Equals takes a managed object, so plain vectors are boxed first. The class comes from T, which
// lets a test box a type other than the one it compares with.
template <class T>
Managed::Object* Boxed(T value)
{
    return Managed::Box(Managed::ClassOf<T>(), &value);
}

TEST(Vectors, OperatorsTolerateTinyDifferencesAndEqualsIsExact)
{
    struct Case
    {
        const char* what;
        Vector3 a;
        Vector3 b;
        // The two operators have separate expectations because with NaN both are false, so one is
        // not simply the negation of the other.
        bool equal;
        bool unequal;
        bool equals;
    };

    // The tolerance of the operators lies between 3e-6 and 1e-5. Equals has none, yet it accepts
    // NaN against NaN, as .NET does for single floats, and 0 against -0.
    const Case cases[] = {
        {"3e-6 apart", {0, 0, 0}, {0, 0, 3e-6f}, true, false, false},
        {"1e-5 apart", {0, 0, 0}, {0, 0, 1e-5f}, false, true, false},
        {"NaN in both", {kNaN, 0, 0}, {kNaN, 0, 0}, false, false, true},
        {"zero and minus zero", {0, 0, 0}, {-0.0f, 0, 0}, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, c.unequal);
        EXPECT_EQ(c.a.Equals(Boxed(c.b)), c.equals);
    }
    // A box of another vector type is unequal even though its first three components match, and
    // null gives false without raising.
    EXPECT_FALSE(Vector3(1, 2, 3).Equals(Boxed(Vector4(1, 2, 3, 0))));
    EXPECT_FALSE(Vector3(1, 2, 3).Equals(nullptr));
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1, 2.000001f));
    EXPECT_TRUE(Vector4(1, 2, 3, 4) != Vector4(1, 2, 3, 4.1f));
}

TEST(Vectors, NormalisationDividesOnlyLongVectors)
{
    // (3, 4) has length 5, so the result is (0.6, 0.8).
    EXPECT_TRUE(Vector2(3, 4).normalized().Equals(Boxed(Vector2(0.6f, 0.8f))));
    Vector2 small(1e-6f, 0);
    // A length of 1e-6 is too short to divide by, so the vector becomes zero. The NaN vector below
    // ends at zero too, because its length compares as neither long nor short.
    small.Normalize();
    EXPECT_TRUE(small.Equals(Boxed(Vector2())));
    EXPECT_TRUE(Vector3(kNaN, 1, 1).normalized().Equals(Boxed(Vector3())));
    EXPECT_TRUE(Vector3::Normalize(Vector3(0, 0, -2)).Equals(Boxed(Vector3(0, 0, -1))));
}

// A bad index, below zero or one past the end, must raise before anything is written.
TEST(Vectors, IndexErrorsLeaveTheValueUnchanged)
{
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(RaisedBy([&] { (void)v[3]; }).rfind("System.IndexOutOfRangeException: ", 0), 0u);
    EXPECT_NE(RaisedBy([&] { v.set_Item(-1, 9.0f); }), "");
    EXPECT_TRUE(v.Equals(Boxed(Vector3(1, 2, 3))));

    Vector4 w(1, 2, 3, 4);
    EXPECT_EQ(RaisedBy([&] { (void)w[-1]; }).rfind("System.IndexOutOfRangeException: ", 0), 0u);
    w.set_Item(3, 5.0f);
    EXPECT_EQ(w.w, 5.0f);
    EXPECT_NE(RaisedBy([&] { (void)Vector2(1, 2)[2]; }), "");
}

// A hash that merely combined the components symmetrically would give (1, 0) and (0, 1) the same
// value.
TEST(Vectors, HashesSeparateSwappedComponents)
{
    EXPECT_NE(Vector2(1, 0).GetHashCode(), Vector2(0, 1).GetHashCode());
    EXPECT_NE(Vector3(1, 0, 0).GetHashCode(), Vector3(0, 0, 1).GetHashCode());
    // Equal under Equals, so equal hashes.
    EXPECT_EQ(Vector3(0, 1, 0).GetHashCode(), Vector3(-0.0f, 1, 0).GetHashCode());
}

TEST(Vectors, MoveTowardsAndConversions)
{
    const Vector3 target(1, 2, 3);
    // A step longer than the distance lands on the target exactly and does not overshoot.
    EXPECT_TRUE(Vector3::MoveTowards(Vector3(), target, 100.0f).Equals(Boxed(target)));
    // With no distance left, dividing by it would give NaN, so the target has to come back
    // unchanged.
    EXPECT_TRUE(Vector3::MoveTowards(target, target, 0.0f).Equals(Boxed(target)));
    EXPECT_TRUE(Vector3::MoveTowards(Vector3(), Vector3(0, 0, 10), 2.0f).Equals(Boxed(Vector3(0, 0, 2))));

    const Vector3 widened = Vector2(4, 5);
    EXPECT_EQ(widened.z, 0.0f);
    const Vector4 pair(7, 8);
    EXPECT_EQ(pair.z, 0.0f);
    EXPECT_EQ(pair.w, 0.0f);
    // The incoming vector has a dot product of -1 with the up normal, so twice the normal is
    // added: (1, -1, 0) becomes (1, 1, 0).
    EXPECT_TRUE(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()).Equals(Boxed(Vector3(1, 1, 0))));
    // Comparisons with NaN are false, so the x of the second vector, 2, is the one chosen.
    EXPECT_TRUE(Vector3::Min(Vector3(kNaN, 1, 5), Vector3(2, 3, 4)).Equals(Boxed(Vector3(2, 1, 4))));
}
} // namespace
} // namespace EngineAPITest
