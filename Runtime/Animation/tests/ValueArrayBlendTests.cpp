// Value-array blending: motion blends with and without defaults, the int choice, shortest-arc
// quaternion sums, layer blends (override, additive, untouched flags), differences, map copies and
// masked copies.
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/ValueArrayBlend.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using namespace kinovo;
using kinovo::fixtures::ExpectNear;
using kinovo::fixtures::MakeConstant;

// The sine and cosine of 45 degrees. A quaternion with this in one axis and in w is therefore a
// unit-length quarter turn about that axis.
const float kHalfRoot = std::sqrt(0.5f);
// Each ordered comparison with a NaN is false, so as a weight it shows which way a kernel's test
// is written.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The tests fill this by position in braces, so the order of the fields is part of its interface.
// Trailing fields left out keep the defaults below: zeros, the identity rotation and unit scale.
struct Sample
{
    float f = 0;
    int32_t n = 0;
    float4 position{0, 0, 0, 0};
    float4 q{0, 0, 0, 1};
    float4 scale{1, 1, 1, 1};
};

// GoogleTest builds a new fixture for each test, so the layout, the full mask and the arrays made
// by the helpers start afresh. The helpers return references into memory taken from the fixture's
// allocator, and no test frees them itself.
class ValueArrayBlendTest : public ::testing::Test
{
protected:
    ValueArrayBlendTest()
    {
        // Each triple is id, type and index, and the index counts within its own kind: ids 1 and 2
        // are float slots 0 and 1, while the others are slot 0 of their kinds. The position in
        // this list is a separate number, the entry index that the gather and scatter maps use.
        constant = MakeConstant({{1, kValueTypeFloat, 0},
                                 {2, kValueTypeFloat, 1},
                                 {3, kValueTypeInt, 0},
                                 {4, kValueTypeBool, 0},
                                 {5, kValueTypePosition, 0},
                                 {6, kValueTypeQuaternion, 0},
                                 {7, kValueTypeScale, 0}},
                                allocator);
        // The mask for tests in which every maskable value takes part. It is shared, so a test
        // that needs a cleared flag makes its own mask instead.
        full = CreateValueArrayMask(*constant, allocator);
        SetValueArrayMask(*full, true);
    }

    // Floats f and 2 f, the int, a set bool, and one position, quaternion and scale.
    ValueArray& Values(const Sample& s)
    {
        // A new array per call, so a test can hold inputs, defaults and outputs side by side and
        // change one without affecting the others.
        ValueArray* values = CreateValueArray(*constant, allocator);
        values->m_FloatValues[0] = s.f;
        // Twice the first float, so that for any f but 0 a mix-up of the two slots shows: f = 8
        // gives 8 and 16.
        values->m_FloatValues[1] = 2 * s.f;
        values->m_IntValues[0] = s.n;
        // Set in inputs and outputs alike. A test that wants to see whether a bool gets copied
        // must first clear it in the output.
        values->m_BoolValues[0] = true;
        values->m_PositionValues[0] = s.position;
        values->m_QuaternionValues[0] = s.q;
        values->m_ScaleValues[0] = s.scale;
        return *values;
    }

    // Sets all flags alike. Besides the untouched flags of a layer blend, the tests use it as a
    // starting point for value masks, changing single flags afterwards.
    ValueArrayMask& Untouched(bool flag)
    {
        ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
        SetValueArrayMask(*mask, flag);
        return *mask;
    }

    memory::ChainedAllocator allocator{16384};
    ValueArrayConstant* constant = nullptr;
    ValueArrayMask* full = nullptr;
};
} // namespace

TEST_F(ValueArrayBlendTest, BlendWeighsInputsAndFillsTheRestFromTheDefaults)
{
    const ValueArray& defaults = Values({4, 0, {4, 8, 12, 0}, {0, 0, 0, 1}, {2, 2, 2, 1}});
    const ValueArray& input = Values({8, 5, {8, 0, 4, 0}, {0, kHalfRoot, 0, kHalfRoot}, {6, 6, 6, 1}});
    const ValueArray* inputs[] = {&input};
    const float quarter[] = {0.25f};

    struct Case
    {
        const char* what;
        const ValueArray* defaults;
        float f;
        float4 position;
        float4 scale;
    };

    // With defaults, the missing weight of 0.75 goes to them: position y is 0.25 * 0 + 0.75 * 8 =
    // 6 and scale is 0.25 * 6 + 0.75 * 2 = 3. Without them the result is the bare weighted sum,
    // not scaled back up, so even the w of scale drops to 0.25.
    const Case cases[] = {
        {"with defaults", &defaults, 0.25f * 8 + 0.75f * 4, {5, 6, 10, 0}, {3, 3, 3, 1}},
        {"without defaults", nullptr, 2, {2, 0, 1, 0}, {1.5f, 1.5f, 1.5f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ValueArray& output = Values({});
        // The input's bool is true, so only an output that starts out false can show that the
        // blend did not copy it.
        output.m_BoolValues[0] = false;
        ValueArrayBlend(c.defaults, output, inputs, quarter, 1, *full);
        EXPECT_FLOAT_EQ(output.m_FloatValues[0], c.f);
        // Floats blend linearly, so the slot that holds double the value in input and defaults
        // also ends at double the result.
        EXPECT_FLOAT_EQ(output.m_FloatValues[1], 2 * c.f);
        ExpectNear(output.m_PositionValues[0], c.position, 1e-6f);
        ExpectNear(output.m_ScaleValues[0], c.scale, 1e-6f);
        // Ints are picked, not weighed: the input's 5 comes through whole at a weight of 0.25,
        // although the defaults hold 0.
        EXPECT_EQ(output.m_IntValues[0], 5);
        EXPECT_FALSE(output.m_BoolValues[0]) << "bools are left alone";
    }

    // Weights that sum to 1 or more ignore the defaults.
    const ValueArray* two[] = {&input, &input};
    const float heavy[] = {0.6f, 0.6f};
    ValueArray& output = Values({});
    ValueArrayBlend(&defaults, output, two, heavy, 2, *full);
    // The sum is not divided by the total weight of 1.2, so two inputs of 8 give 9.6. The
    // quaternion below is normalised, and so comes out as the input's own rotation.
    EXPECT_FLOAT_EQ(output.m_FloatValues[0], 1.2f * 8);
    ExpectNear(output.m_PositionValues[0], float4(9.6f, 0, 4.8f, 0), 1e-5f);
    ExpectNear(output.m_QuaternionValues[0], float4(0, kHalfRoot, 0, kHalfRoot), 1e-6f);

    // A cleared flag leaves that value alone.
    ValueArrayMask& some = Untouched(true);
    some.m_FloatValues[1] = false;
    some.m_PositionValues[0] = false;
    ValueArray& partial = Values({1, 1, {7, 7, 7, 7}});
    ValueArrayBlend(nullptr, partial, inputs, quarter, 1, some);
    // Both floats end at 2 for different reasons. The first was 1 and is blended to 0.25 * 8; the
    // second was already 2 * 1 and is kept, where a blend would have made it 0.25 * 16 = 4.
    EXPECT_FLOAT_EQ(partial.m_FloatValues[0], 2);
    EXPECT_FLOAT_EQ(partial.m_FloatValues[1], 2);
    EXPECT_EQ(partial.m_PositionValues[0], float4(7, 7, 7, 7));
}

TEST_F(ValueArrayBlendTest, BlendTakesTheIntsOfTheFirstStrictlyHeaviestInput)
{
    const ValueArray& a = Values({0, 10});
    const ValueArray& b = Values({0, 20});
    const ValueArray& c = Values({0, 30});
    const ValueArray* inputs[] = {&a, &b, &c};

    struct Case
    {
        const char* what;
        std::vector<float> weights;
        int32_t expected;
    };

    // The results are those of a running best that changes only on a strictly greater weight. Ties
    // keep the earlier input. In {0.3, NaN, 0.5} the NaN fails against 0.3 and then 0.5 wins,
    // giving 30; a leading NaN becomes the best itself, and 0.9 > NaN is false, so 10 stays.
    const Case cases[] = {
        {"equal weights", {0.5f, 0.5f, 0.5f}, 10},
        {"the heaviest", {0.2f, 0.5f, 0.3f}, 20},
        {"a NaN never wins", {0.3f, kNaN, 0.5f}, 30},
        {"a NaN first is never beaten", {kNaN, 0.9f, 0.1f}, 10},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ValueArray& output = Values({});
        ValueArrayBlend(nullptr, output, inputs, test.weights.data(), 3, *full);
        EXPECT_EQ(output.m_IntValues[0], test.expected);
    }
}

TEST_F(ValueArrayBlendTest, BlendedQuaternionsTakeTheShortArc)
{
    // Unit length, as four squares of 0.25 add up to 1, so normalising leaves it as it is.
    // Negating all four components gives the same rotation with the opposite sign.
    const float4 q{0.5f, -0.5f, 0.5f, 0.5f};
    const ValueArray& plus = Values({0, 0, {}, q});
    const ValueArray& minus = Values({0, 0, {}, {-q.x, -q.y, -q.z, -q.w}});
    const ValueArray* inputs[] = {&plus, &minus};

    struct Case
    {
        const char* what;
        std::vector<float> weights;
        const ValueArray* defaults;
        float4 expected;
    };

    const ValueArray& defaults = Values({});
    // Added plainly, 0.5 q and 0.5 (-q) would cancel to zero, so one must be flipped before the
    // sum. In the second case the input of weight 0 must not impose its sign on the other. When
    // the weights are all 0 the sum has no direction, and the identity is the answer with or
    // without defaults.
    const Case cases[] = {
        {"q and -q at equal weights", {0.5f, 0.5f}, nullptr, q},
        {"-q alone is its own rotation", {0.0f, 1.0f}, nullptr, {-q.x, -q.y, -q.z, -q.w}},
        {"every weight 0 without defaults", {0.0f, 0.0f}, nullptr, {0, 0, 0, 1}},
        {"every weight 0 with defaults", {0.0f, 0.0f}, &defaults, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ValueArray& output = Values({});
        ValueArrayBlend(c.defaults, output, inputs, c.weights.data(), 2, *full);
        ExpectNear(output.m_QuaternionValues[0], c.expected, 1e-6f);
    }

    // Half a quarter turn against the identity defaults.
    const ValueArray& turn = Values({0, 0, {}, {0, 0, kHalfRoot, kHalfRoot}});
    const ValueArray* one[] = {&turn};
    const float half[] = {0.5f};
    ValueArray& output = Values({});
    ValueArrayBlend(&defaults, output, one, half, 1, *full);
    ExpectNear(output.m_QuaternionValues[0],
               math::reference::Normalize4({0, 0, 0.5f * kHalfRoot, 0.5f * kHalfRoot + 0.5f}), 1e-6f);
}

TEST_F(ValueArrayBlendTest, BlendOfManyInputsSumsAcrossPasses)
{
    std::vector<const ValueArray*> inputs;
    std::vector<float> weights;
    for (int k = 0; k < 40; ++k)
    {
        // Odd inputs hold the negated identity. Without sign flips the 20 even and 20 odd terms
        // would nearly cancel, and the extra weight on input 33, an odd one, would leave a result
        // of (0, 0, 0, -1) once normalised.
        inputs.push_back(&Values({float(k), k, {float(k), 0, 0, 0}, {0, 0, 0, k % 2 == 0 ? 1.0f : -1.0f}}));
        weights.push_back(1.0f / 40);
    }
    // One clear winner late in the list, so the int check at the end fails if the search for the
    // heaviest input covers only the first inputs or restarts on the way.
    weights[33] = 1.0f / 20;
    ValueArray& output = Values({});
    ValueArrayBlend(nullptr, output, inputs.data(), weights.data(), 40, *full);
    // Recomputed with a plain loop as the reference: 780 / 40 + 33 / 40 = 20.325. The weights add
    // up to 1.025, and the result is not scaled back.
    float expected = 0;
    for (int k = 0; k < 40; ++k)
    {
        expected += weights[k] * float(k);
    }
    EXPECT_NEAR(output.m_FloatValues[0], expected, 1e-4f);
    EXPECT_NEAR(output.m_PositionValues[0].x, expected, 1e-4f);
    ExpectNear(output.m_QuaternionValues[0], float4(0, 0, 0, 1), 1e-6f);
    EXPECT_EQ(output.m_IntValues[0], 33);
}

TEST_F(ValueArrayBlendTest, LayerBlendOverridesAndAddsAgainstTheRightBase)
{
    const float4 turn{0, 0, kHalfRoot, kHalfRoot};
    const ValueArray& defaults = Values({2, 1, {2, 2, 2, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}});
    const ValueArray& layer = Values({6, 7, {6, 6, 6, 0}, turn, {3, 3, 3, 1}});

    // The flag `untouched` is the state of all the untouched flags before the call and decides the
    // base: the defaults where it is set, the output so far where it is clear. The last four
    // fields are the expected results.
    struct Case
    {
        const char* what;
        bool additive;
        float weight;
        bool untouched;
        float f;
        int32_t n;
        float4 position;
        float4 q;
    };

    // The output so far: float 4, int 3, position (4, 4, 4, 0), identity rotation.
    const float4 halfTurn = math::reference::Normalize4({0, 0, 0.5f * kHalfRoot, 0.5f * kHalfRoot + 0.5f});
    const float4 weightedTurn = math::reference::QuatWeight(turn, 0.5f);
    // An override moves from the base towards the layer: 2 + 0.5 * (6 - 2) = 4 from the defaults,
    // 4 + 0.5 * (6 - 4) = 5 from the output. An additive layer adds its weighted value: 4 + 0.5 *
    // 6 = 7, or 2 + 3 = 5. The override takes the layer's int only above a weight of 0.5; exactly
    // 0.5 or a NaN leaves the base's int, which is the defaults' 1 for untouched values.
    const Case cases[] = {
        {"override at 1 over untouched values", false, 1.0f, true, 6, 7, {6, 6, 6, 0}, turn},
        {"override at NaN copies, ints stay", false, kNaN, false, 6, 3, {6, 6, 6, 0}, turn},
        {"override at 0.5 against the defaults", false, 0.5f, true, 4, 1, {4, 4, 4, 0}, halfTurn},
        {"override at 0.5 against the output", false, 0.5f, false, 5, 3, {5, 5, 5, 0}, halfTurn},
        {"override at 0.51 takes the layer's ints",
         false,
         0.51f,
         false,
         4 + 0.51f * 2,
         7,
         {5.02f, 5.02f, 5.02f, 0},
         math::reference::Normalize4({0, 0, 0.51f * kHalfRoot, 0.51f * kHalfRoot + 0.49f})},
        {"additive against the output", true, 0.5f, false, 7, 3, {7, 7, 7, 0}, weightedTurn},
        {"additive against the defaults", true, 0.5f, true, 5, 1, {5, 5, 5, 0}, weightedTurn},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each case, since the blend reads this array as a possible base and writes
        // its result into the same place.
        ValueArray& output = Values({4, 3, {4, 4, 4, 0}});
        output.m_BoolValues[0] = false;
        ValueArrayMask& untouched = Untouched(c.untouched);
        ValueArrayLayerBlend(defaults, layer, *full, c.additive, output, untouched, c.weight);
        EXPECT_FLOAT_EQ(output.m_FloatValues[0], c.f);
        EXPECT_EQ(output.m_IntValues[0], c.n);
        ExpectNear(output.m_PositionValues[0], c.position, 1e-5f);
        ExpectNear(output.m_QuaternionValues[0], c.q, 1e-6f);
        EXPECT_FALSE(output.m_BoolValues[0]) << "bools are left alone";
        // The flags go down even where the int kept its base value. This matters to the next
        // layer, which then builds on the output instead of the defaults.
        for (const OffsetPtr<bool>* flags :
             {&untouched.m_IntValues, &untouched.m_FloatValues, &untouched.m_PositionValues,
              &untouched.m_QuaternionValues, &untouched.m_ScaleValues})
        {
            EXPECT_FALSE((*flags)[0]) << "every written value is touched";
        }
    }
}

TEST_F(ValueArrayBlendTest, AdditiveQuaternionsAreNotNormalisedAgainAndAZeroLayerIsNoTurn)
{
    const ValueArray& defaults = Values({});
    const float4 base{0.6f, 0, 0, 0.6f}; // not unit: the product keeps its length
    const float4 turn{0, kHalfRoot, 0, kHalfRoot};
    const ValueArray& layer = Values({0, 0, {}, turn});
    ValueArray& output = Values({0, 0, {}, base});
    // All clear, so both additive calls below use the output as their base, not the defaults.
    ValueArrayMask& untouched = Untouched(false);
    ValueArrayLayerBlend(defaults, layer, *full, true, output, untouched, 0.3f);
    // The weighted turn multiplies from the right, which fixes the order of the product. The base
    // has a length of about 0.85, and a renormalising blend would stretch it to 1 and fail here.
    ExpectNear(output.m_QuaternionValues[0], math::reference::QuatMul(base, math::reference::QuatWeight(turn, 0.3f)),
               1e-6f);

    // A zero quaternion has no direction to normalise, and multiplying by it directly would wipe
    // out the base. The expected result is the base unchanged.
    ValueArray& zero = Values({0, 0, {}, {0, 0, 0, 0}});
    ValueArray& kept = Values({0, 0, {}, base});
    ValueArrayLayerBlend(defaults, zero, *full, true, kept, untouched, 0.5f);
    ExpectNear(kept.m_QuaternionValues[0], base, 1e-6f);

    // Only flagged values take part, and their untouched flags alone are cleared.
    ValueArrayMask& layerMask = Untouched(false);
    layerMask.m_FloatValues[1] = true;
    ValueArrayMask& fresh = Untouched(true);
    ValueArray& partial = Values({1, 1});
    // The layer's floats are 5 and 10 and its int is 9; the output starts with floats 1 and 2 and
    // int 1. With only float slot 1 flagged, 10 is the one value that crosses over.
    ValueArrayLayerBlend(defaults, Values({5, 9}), layerMask, false, partial, fresh, 1.0f);
    EXPECT_EQ(partial.m_FloatValues[0], 1);
    EXPECT_EQ(partial.m_FloatValues[1], 10);
    EXPECT_EQ(partial.m_IntValues[0], 1);
    EXPECT_TRUE(fresh.m_FloatValues[0]);
    EXPECT_FALSE(fresh.m_FloatValues[1]);
}

TEST_F(ValueArrayBlendTest, DifferencesFromAReferenceAddBack)
{
    const ValueArray& reference =
        Values({1.5f, 4, {1, -2, 3, 0}, math::reference::Normalize4({0.2f, 0.4f, -0.1f, 0.9f}), {2, 0.5f, 1, 1}});
    const Sample sample{
        -0.25f, 9, {4, 4, -1, 0}, math::reference::Normalize4({-0.3f, 0.1f, 0.5f, 0.7f}), {3, 1.5f, 0.25f, 1}};
    const ValueArray& values = Values(sample);
    // Starts as a copy of the sample because the subtraction works in place: it takes the values
    // in its second argument and leaves the difference there.
    ValueArray& difference = Values(sample);
    ValueArraySubtractReference(reference, difference, *full);
    EXPECT_EQ(difference.m_IntValues[0], 9) << "ints are left alone";
    ExpectNear(difference.m_PositionValues[0], float4(3, 6, -4, 0), 1e-6f);
    // The reference's conjugate stands on the left, so reference * difference gives the sample
    // back. The other order would be a different rotation, as quaternion products do not commute.
    ExpectNear(difference.m_QuaternionValues[0],
               math::reference::QuatMul(math::reference::QuatConj(reference.m_QuaternionValues[0]), sample.q), 1e-6f);

    ValueArray& restored = Values({});
    // The difference is added to what the array already holds. Only from a copy of the reference
    // does a weight of 1 arrive at the sample.
    ValueArrayCopy(reference, restored);
    ValueArrayAddDifference(values, reference, restored, *full, 1.0f);
    EXPECT_NEAR(restored.m_FloatValues[0], sample.f, 1e-5f);
    EXPECT_NEAR(restored.m_FloatValues[1], 2 * sample.f, 1e-5f);
    ExpectNear(restored.m_PositionValues[0], sample.position, 1e-5f);
    ExpectNear(restored.m_QuaternionValues[0], sample.q, 1e-5f);
    ExpectNear(restored.m_ScaleValues[0], sample.scale, 1e-5f);
    // Still the reference's int and not the sample's 9: ints take no part in adding a difference,
    // just as in the subtraction above.
    EXPECT_EQ(restored.m_IntValues[0], 4);

    // Half the difference goes half the way for vectors.
    ValueArray& halfway = Values({});
    ValueArrayCopy(reference, halfway);
    ValueArrayAddDifference(values, reference, halfway, *full, 0.5f);
    // For each component, reference + 0.5 * (sample - reference): 1 + 1.5 = 2.5, -2 + 3 = 1 and 3
    // - 2 = 1.
    ExpectNear(halfway.m_PositionValues[0], float4(2.5f, 1, 1, 0), 1e-6f);
}

TEST_F(ValueArrayBlendTest, MapCopiesSkipMissingCounterpartsAndKindMismatches)
{
    // The source lays floats, a position and a bool out in another order than the destination.
    ValueArrayConstant* source = MakeConstant(
        {{5, kValueTypePosition, 0}, {1, kValueTypeFloat, 1}, {2, kValueTypeFloat, 0}, {4, kValueTypeTrigger, 0}},
        allocator);
    ValueArray* from = CreateValueArray(*source, allocator);
    from->m_PositionValues[0] = {9, 8, 7, 0};
    // Slot 0 belongs to id 2 and slot 1 to id 1, the reverse of the destination. A copy that used
    // the entry's position or the destination's index in place of the source's own would fetch the
    // wrong number.
    from->m_FloatValues[0] = 20;
    from->m_FloatValues[1] = 10;
    // The trigger entry's value lives in the bool array, so the storage alone would allow a copy
    // into a bool. The entry types are what must prevent it.
    from->m_BoolValues[0] = true;

    // Destination entries: float 1, float 2, int 3, bool 4, position 5, quaternion 6, scale 7.
    const int32_t gather[] = {1, -1, 2, 3, 0, -1, -1};
    ValueArray& gathered = Values({-1, -1});
    gathered.m_BoolValues[0] = false;
    ValueArrayGather(*source, *from, *constant, gathered, gather);
    EXPECT_EQ(gathered.m_FloatValues[0], 10);
    EXPECT_EQ(gathered.m_FloatValues[1], -2) << "no counterpart";
    EXPECT_EQ(gathered.m_IntValues[0], -1) << "a float is not copied into an int";
    EXPECT_FALSE(gathered.m_BoolValues[0]) << "a trigger is not a bool";
    EXPECT_EQ(gathered.m_PositionValues[0], float4(9, 8, 7, 0));

    // The opposite direction: one element per source entry, naming the destination entry to write.
    // Source entry 1, float slot 1, goes to destination entry 0; source entry 2 has no target, so
    // the second float keeps its -2.
    const int32_t scatter[] = {4, 0, -1, 3};
    ValueArray& scattered = Values({-1, -1});
    scattered.m_BoolValues[0] = false;
    ValueArrayScatter(*source, *from, *constant, scattered, scatter);
    EXPECT_EQ(scattered.m_PositionValues[0], float4(9, 8, 7, 0));
    EXPECT_EQ(scattered.m_FloatValues[0], 10);
    EXPECT_EQ(scattered.m_FloatValues[1], -2);
    EXPECT_FALSE(scattered.m_BoolValues[0]);

    // A float entry whose index lies past the floats, as a binding set's transform of another
    // attribute has, copies nothing from or into it.
    ValueArrayConstant* past = MakeConstant({{1, kValueTypeFloat, 0}, {8, kValueTypeFloat, 6}}, allocator);
    ValueArray* pastValues = CreateValueArray(*past, allocator);
    // An assertion that ends the test, because the next line writes to slot 1. The two float
    // entries give two slots, although one of them has index 6.
    ASSERT_EQ(pastValues->m_FloatCount, 2u);
    // No entry refers to this slot. The 30 would turn up in the gather, or be overwritten by the
    // scatter, if the index 6 were clamped to the last float.
    pastValues->m_FloatValues[1] = 30;
    // The first float is paired with the entry of index 6 and must keep its -1. The second reads
    // slot 0, which nothing here has set, so its 0 is the value the array was created with.
    const int32_t fromPast[] = {1, 0, -1, -1, -1, -1, -1};
    ValueArray& gatheredPast = Values({-1, -1});
    ValueArrayGather(*past, *pastValues, *constant, gatheredPast, fromPast);
    EXPECT_EQ(gatheredPast.m_FloatValues[0], -1);
    EXPECT_EQ(gatheredPast.m_FloatValues[1], 0);
    // Source entry 1 aims its 10 at the entry of index 6, and nothing is written. Source entry 2
    // sends its 20 to slot 0 as usual, so one bad index does not stop the rest of the copy.
    const int32_t intoPast[] = {-1, 1, 0, -1};
    ValueArrayScatter(*source, *from, *past, *pastValues, intoPast);
    EXPECT_EQ(pastValues->m_FloatValues[0], 20);
    EXPECT_EQ(pastValues->m_FloatValues[1], 30);
}

TEST_F(ValueArrayBlendTest, MaskedCopiesFollowTheFlagsAndSkipBoolsWithoutOne)
{
    const ValueArray& source = Values({3, 3, {3, 3, 3, 3}, {0, 1, 0, 0}, {3, 3, 3, 3}});
    // The same mask drives both copies below: the plain one takes the flagged float and
    // quaternion, the inverse one takes the other kinds and float slot 0.
    ValueArrayMask& mask = Untouched(false);
    mask.m_FloatValues[1] = true;
    mask.m_QuaternionValues[0] = true;

    ValueArray& copied = Values({});
    copied.m_BoolValues[0] = false;
    ValueArrayMaskedCopy(source, copied, mask);
    EXPECT_EQ(copied.m_FloatValues[0], 0);
    EXPECT_EQ(copied.m_FloatValues[1], 6);
    EXPECT_EQ(copied.m_IntValues[0], 0);
    EXPECT_EQ(copied.m_QuaternionValues[0], float4(0, 1, 0, 0));
    EXPECT_EQ(copied.m_PositionValues[0], float4(0, 0, 0, 0));
    EXPECT_FALSE(copied.m_BoolValues[0]) << "the mask has no bool flag";

    ValueArray& inverse = Values({});
    inverse.m_BoolValues[0] = false;
    ValueArrayInverseMaskedCopy(source, inverse, mask);
    EXPECT_EQ(inverse.m_FloatValues[0], 3);
    EXPECT_EQ(inverse.m_FloatValues[1], 0);
    EXPECT_EQ(inverse.m_IntValues[0], 3);
    EXPECT_EQ(inverse.m_QuaternionValues[0], float4(0, 0, 0, 1));
    EXPECT_EQ(inverse.m_ScaleValues[0], float4(3, 3, 3, 3));
    EXPECT_FALSE(inverse.m_BoolValues[0]) << "the mask has no bool flag";

    // A mask that does carry bool flags copies bools by them.
    bool boolFlag = false;
    // The count and the pointer are set together, since the new mask comes without bool flags. The
    // flag is false, so it is the inverse copy that takes the source's bool. The local has to
    // outlive the call that reads it.
    mask.m_BoolCount = 1;
    mask.m_BoolValues.Set(&boolFlag);
    ValueArrayInverseMaskedCopy(source, inverse, mask);
    EXPECT_TRUE(inverse.m_BoolValues[0]);
}

namespace
{
// Thirteen floats, two ints, five positions, three quaternions and two scales: long enough for the
// four-at-a-time and word-at-a-time paths, with tails.
struct ManyValues
{
    // Builds a layout of 25 entries, kind after kind. There are no bools in it, so the tests on
    // this layout say nothing about them.
    ManyValues()
    {
        const uint32_t counts[] = {13, 2, 5, 3, 2};
        const uint32_t types[] = {kValueTypeFloat, kValueTypeInt, kValueTypePosition, kValueTypeQuaternion,
                                  kValueTypeScale};
        uint32_t total = 0;
        for (uint32_t count : counts)
        {
            total += count;
        }
        // All entries are created as floats and then given their real type in the loop below,
        // which must reach each of them before an array or a mask is created from the layout.
        constant = CreateValueArrayConstant(kValueTypeFloat, total, allocator);
        uint32_t at = 0;
        for (uint32_t kind = 0; kind < 5; ++kind)
        {
            // While `i` restarts for each kind and becomes the index within it, `at` runs on
            // through the whole layout and yields the ids 1 to 25.
            for (uint32_t i = 0; i < counts[kind]; ++i, ++at)
            {
                constant->m_ValueArray[at].m_ID = 1 + at;
                constant->m_ValueArray[at].m_Type = types[kind];
                constant->m_ValueArray[at].m_Index = i;
            }
        }
    }

    // Every value distinct, from `base`.
    ValueArray& Values(float base)
    {
        ValueArray* values = CreateValueArray(*constant, allocator);
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        {
            values->m_FloatValues[i] = base + float(i);
        }
        for (uint32_t i = 0; i < values->m_IntCount; ++i)
        {
            values->m_IntValues[i] = int32_t(base) + int32_t(i);
        }
        // Pointers to the members, so the loop below reads each offset pointer in its own place in
        // the array instead of a copy of it.
        const std::pair<uint32_t, OffsetPtr<float4>*> vectors[] = {
            {values->m_PositionCount, &values->m_PositionValues},
            {values->m_QuaternionCount, &values->m_QuaternionValues},
            {values->m_ScaleCount, &values->m_ScaleValues}};
        for (const auto& [count, kind] : vectors)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                // The x rises and the y falls with the slot, while z and w depend on the base
                // alone: base 100 at slot 2 gives (102, 98, 200, 100.5). A wrong slot shows in x
                // and y, a wrong source in all four.
                kind->Get()[i] = float4(base + float(i), base - float(i), base * 2.0f, base + 0.5f);
            }
        }
        return *values;
    }

    // Flag i of every kind from `pattern`.
    ValueArrayMask& Mask(bool (*pattern)(uint32_t))
    {
        // The pattern is a plain function pointer, so the lambdas passed in cannot capture. It
        // sees the slot within the kind, and slot i gets the same flag in each kind.
        ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
        const std::pair<uint32_t, OffsetPtr<bool>*> kinds[] = {{mask->m_IntCount, &mask->m_IntValues},
                                                               {mask->m_FloatCount, &mask->m_FloatValues},
                                                               {mask->m_PositionCount, &mask->m_PositionValues},
                                                               {mask->m_QuaternionCount, &mask->m_QuaternionValues},
                                                               {mask->m_ScaleCount, &mask->m_ScaleValues}};
        for (const auto& [count, kind] : kinds)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                kind->Get()[i] = pattern(i);
            }
        }
        return *mask;
    }

    memory::ChainedAllocator allocator{1 << 15};
    ValueArrayConstant* constant = nullptr;
};

// Value i of every kind of `out` must be `first`'s where `take(i)` and `second`'s elsewhere.
void ExpectEachValueFrom(const ValueArray& out, const ValueArray& first, const ValueArray& second,
                         const ValueArrayMask& take)
{
    // The counts come from `out` alone, so the other arrays and the mask must share its layout.
    // Values are compared exactly, since selecting and copying must not change a bit of arithmetic
    // value.
    for (uint32_t i = 0; i < out.m_FloatCount; ++i)
    {
        EXPECT_EQ(out.m_FloatValues[i], take.m_FloatValues[i] ? first.m_FloatValues[i] : second.m_FloatValues[i])
            << "float " << i;
    }
    for (uint32_t i = 0; i < out.m_IntCount; ++i)
    {
        EXPECT_EQ(out.m_IntValues[i], take.m_IntValues[i] ? first.m_IntValues[i] : second.m_IntValues[i])
            << "int " << i;
    }
    // Pointers to members let one loop serve the three vector kinds, each with its own flags.
    const auto vectors = [&](const char* what, uint32_t count, OffsetPtr<float4> ValueArray::*field,
                             OffsetPtr<bool> ValueArrayMask::*flags)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const float4& expected = (take.*flags)[i] ? (first.*field)[i] : (second.*field)[i];
            EXPECT_EQ((out.*field)[i], expected) << what << " " << i;
        }
    };
    vectors("position", out.m_PositionCount, &ValueArray::m_PositionValues, &ValueArrayMask::m_PositionValues);
    vectors("quaternion", out.m_QuaternionCount, &ValueArray::m_QuaternionValues, &ValueArrayMask::m_QuaternionValues);
    vectors("scale", out.m_ScaleCount, &ValueArray::m_ScaleValues, &ValueArrayMask::m_ScaleValues);
}
} // namespace

TEST(ValueArrayMaskedKernels, LongArraysFollowEachFlag)
{
    ManyValues many;
    const ValueArray& a = many.Values(100.0f);
    const ValueArray& b = many.Values(-50.0f);
    // Repeats after seven slots, out of step with groups of four or eight. Slots 0, 1, 4, 7, 8 and
    // 11 of the floats are set, so set and clear flags mix within a group.
    const ValueArrayMask& mask = many.Mask([](uint32_t i) { return (i * 5 + 2) % 7 < 3; });

    struct Case
    {
        const char* what;
        // One shape for three kernels with different parameter lists. The lambdas capture nothing
        // and so convert to function pointers; the two copies ignore b.
        void (*run)(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& out);
        // Which of a and b the flagged values come from.
        bool flaggedFromA;
    };

    const Case cases[] = {
        {"masked copy",
         [](const ValueArray& a, const ValueArray&, const ValueArrayMask& m, ValueArray& out)
         { ValueArrayMaskedCopy(a, out, m); },
         true},
        {"inverse masked copy",
         [](const ValueArray& a, const ValueArray&, const ValueArrayMask& m, ValueArray& out)
         { ValueArrayInverseMaskedCopy(a, out, m); },
         false},
        {"select",
         [](const ValueArray& a, const ValueArray& b, const ValueArrayMask& m, ValueArray& out)
         { ValueArraySelect(a, b, m, out); },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts with the same values as b, so a copy from a that leaves slots alone ends up with
        // b's values there. That lets one check cover the copies and the select.
        ValueArray& out = many.Values(-50.0f);
        c.run(a, b, mask, out);
        if (c.flaggedFromA)
        {
            ExpectEachValueFrom(out, a, b, mask);
        }
        else
        {
            ExpectEachValueFrom(out, b, a, mask);
        }
    }

    // A full override: the layer where its mask is set, which is then touched; the rest stays.
    for (const float weight : {1.0f, 2.0f})
    {
        SCOPED_TRACE(weight);
        ValueArray& out = many.Values(7.0f);
        const ValueArray& before = many.Values(7.0f);
        // Together with the mask this gives all four combinations: slot 0 has both flags set, slot
        // 1 only the mask, slot 2 only the untouched flag, and slot 10 neither.
        ValueArrayMask& untouched = many.Mask([](uint32_t i) { return i % 3 != 1; });
        const ValueArrayMask& untouchedBefore = many.Mask([](uint32_t i) { return i % 3 != 1; });
        ValueArrayLayerBlend(b, a, mask, false, out, untouched, weight);
        ExpectEachValueFrom(out, a, before, mask);
        // The 13 is the float count set in the constructor of ManyValues, and has to change along
        // with it.
        for (uint32_t i = 0; i < 13; ++i)
        {
            // A flag can only go from set to clear: slot 0 is cleared because the layer wrote it,
            // slot 2 stays set and slot 10 stays clear.
            EXPECT_EQ(untouched.m_FloatValues[i], untouchedBefore.m_FloatValues[i] && !mask.m_FloatValues[i])
                << "untouched float " << i;
        }
    }
}

// A mask set throughout makes the select a copy; one cleared flag anywhere, in a word of its own,
// in the overlapping last word or in a short kind, must still take the other side there.
TEST(ValueArrayMaskedKernels, SelectUnderFullAndNearlyFullMasks)
{
    ManyValues many;
    const ValueArray& a = many.Values(100.0f);
    const ValueArray& b = many.Values(-50.0f);

    struct Case
    {
        const char* what;
        // The flag cleared in every kind that has it; -1 for none.
        int32_t cleared;
    };

    // Eight one-byte flags fill a word, so 13 floats take slots 0 to 7 and then an overlapping 5
    // to 12, and slot 10 is in the second alone. Slot 0 exists in each kind, slot 4 only in the
    // floats and positions, and 10 and 12 only in the floats.
    const Case cases[] = {
        {"all set", -1},
        {"all but the first", 0},
        {"all but one only the last word holds", 10},
        {"all but the last float", 12},
        {"all but the last position", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ValueArrayMask& mask = many.Mask([](uint32_t) { return true; });
        const std::pair<uint32_t, OffsetPtr<bool>*> kinds[] = {{mask.m_IntCount, &mask.m_IntValues},
                                                               {mask.m_FloatCount, &mask.m_FloatValues},
                                                               {mask.m_PositionCount, &mask.m_PositionValues},
                                                               {mask.m_QuaternionCount, &mask.m_QuaternionValues},
                                                               {mask.m_ScaleCount, &mask.m_ScaleValues}};
        for (const auto& [count, flags] : kinds)
        {
            // Kinds too short for the cleared slot keep a full mask, so one call can meet both
            // full and nearly full kinds.
            if (c.cleared >= 0 && uint32_t(c.cleared) < count)
            {
                flags->Get()[c.cleared] = false;
            }
        }
        // Based on 7, which matches neither input, so a slot the select fails to write is noticed.
        ValueArray& out = many.Values(7.0f);
        ValueArraySelect(a, b, mask, out);
        ExpectEachValueFrom(out, a, b, mask);
        // The destination may be either input.
        ValueArray& intoA = many.Values(100.0f);
        // The result is checked against `a`, a separate array with the same values, because
        // `intoA` is overwritten by the call.
        ValueArraySelect(intoA, b, mask, intoA);
        ExpectEachValueFrom(intoA, a, b, mask);
        ValueArray& intoB = many.Values(-50.0f);
        ValueArraySelect(a, intoB, mask, intoB);
        ExpectEachValueFrom(intoB, a, b, mask);
    }
}
