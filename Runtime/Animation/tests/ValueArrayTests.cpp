// Value arrays and masks: creation from a constant with each kind's defaults and storage, refused
// storage, the id look-up, prefix copies, the mask operations and the "ValueArray" transfer.
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace kinovo;
using namespace kinovo::fixtures;

// Records every request's alignment on its way to a chain.
class AlignmentRecorder final : public memory::Allocator
{
public:
    // The alignment is noted before the chain is asked, so the list follows the order of the
    // requests.
    void* Allocate(size_t size, size_t alignment) override
    {
        alignments.push_back(alignment);
        return m_Chain.Allocate(size, alignment);
    }

    // Blocks are not handed back to the chain, so destroying something through this allocator
    // frees no memory.
    void Deallocate(void*) override {}

    // Alignments in request order, without the sizes. A test clears the list between two creations
    // to look at the second alone.
    std::vector<size_t> alignments;

private:
    memory::ChainedAllocator m_Chain{4096};
};

// Element counts in the fixed order bool, int, float, position, quaternion, scale. The mask
// overload and both Nulls overloads use the same order, so position k means the same kind in all
// four lists.
std::vector<uint32_t> Counts(const ValueArray& v)
{
    return {v.m_BoolCount, v.m_IntCount, v.m_FloatCount, v.m_PositionCount, v.m_QuaternionCount, v.m_ScaleCount};
}

// The expected lists in the tests are written in this order too: {0, 1, 2, 1, 1, 1} is a mask with
// no bool flags, one int flag, two float flags and one of each other kind.
std::vector<uint32_t> Counts(const ValueArrayMask& m)
{
    return {m.m_BoolCount, m.m_IntCount, m.m_FloatCount, m.m_PositionCount, m.m_QuaternionCount, m.m_ScaleCount};
}

// True where a kind has no storage. Entry k belongs to entry k of Counts, which lets a test hold
// the two against each other in a loop.
std::vector<bool> Nulls(const ValueArray& v)
{
    return {v.m_BoolValues.IsNull(),     v.m_IntValues.IsNull(),        v.m_FloatValues.IsNull(),
            v.m_PositionValues.IsNull(), v.m_QuaternionValues.IsNull(), v.m_ScaleValues.IsNull()};
}

std::vector<bool> Nulls(const ValueArrayMask& m)
{
    return {m.m_BoolValues.IsNull(),     m.m_IntValues.IsNull(),        m.m_FloatValues.IsNull(),
            m.m_PositionValues.IsNull(), m.m_QuaternionValues.IsNull(), m.m_ScaleValues.IsNull()};
}

// Copies the elements out so that whole arrays can be compared at once. Nothing checks the count
// against the array, so it must be that array's own; a count of 0 gives an empty vector even when
// the pointer is null.
template <class T>
std::vector<T> Elements(uint32_t count, const OffsetPtr<T>& data)
{
    return std::vector<T>(data.Get(), data.Get() + count);
}

// One of each kind with storage, and one of each without.
ValueArrayConstant* EveryKind(memory::Allocator& allocator)
{
    // The third number is the slot within the entry's own kind, not its place in this list.
    // Triggers share the bool array, so the trigger takes slot 1 after the bool in slot 0, and the
    // second float takes slot 1 of the floats. The entries with ids 8, 9 and 10 add to no count.
    return MakeConstant({{1, kValueTypeFloat, 0},
                         {2, kValueTypeInt, 0},
                         {3, kValueTypeBool, 0},
                         {4, kValueTypePosition, 0},
                         {5, kValueTypeQuaternion, 0},
                         {6, kValueTypeScale, 0},
                         {7, kValueTypeTrigger, 1},
                         {8, 2, 0},
                         {9, 5, 0},
                         {10, kValueTypeNew, 0},
                         {11, kValueTypeFloat, 1}},
                        allocator);
}
} // namespace

// Builds a value array and a mask from the same constant for each case, then checks the counts,
// that a kind without elements has no storage, and the value every element starts with.
TEST(ValueArray, CreationCountsEachKindWithItsDefaults)
{
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        // In the order of Counts. Bools and triggers are added together in the first number.
        std::vector<uint32_t> valueCounts;
        // The first number is 0 in each case, because a mask made from a constant gets no bool
        // flags even where the values have bools.
        std::vector<uint32_t> maskCounts;
    };

    // In the last case the bool and the trigger give 2 bools, and the entries with ids 1 and 11
    // give 2 floats, so the values count 2, 1, 2, 1, 1, 1 and the mask 0, 1, 2, 1, 1, 1.
    const Case cases[] = {
        {"no entries", {}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"bools and triggers",
         {{1, kValueTypeBool, 0}, {2, kValueTypeTrigger, 1}},
         {2, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0}},
        {"kinds without storage",
         {{1, 2, 0}, {2, 5, 0}, {3, kValueTypeNew, 0}},
         {0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0}},
        {"every kind",
         {{1, kValueTypeFloat, 0},
          {2, kValueTypeInt, 0},
          {3, kValueTypeBool, 0},
          {4, kValueTypePosition, 0},
          {5, kValueTypeQuaternion, 0},
          {6, kValueTypeScale, 0},
          {7, kValueTypeTrigger, 1},
          {11, kValueTypeFloat, 1}},
         {2, 1, 2, 1, 1, 1},
         {0, 1, 2, 1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        memory::ChainedAllocator allocator(4096);
        // The type given here is a placeholder: the loop below overwrites id, type and slot of
        // each entry with those of the case.
        ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeNew, uint32_t(c.entries.size()), allocator);
        for (size_t i = 0; i < c.entries.size(); ++i)
        {
            constant->m_ValueArray[i].m_ID = c.entries[i].id;
            constant->m_ValueArray[i].m_Type = c.entries[i].type;
            constant->m_ValueArray[i].m_Index = c.entries[i].index;
        }
        ValueArray* values = CreateValueArray(*constant, allocator);
        ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
        ASSERT_NE(values, nullptr);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(Counts(*values), c.valueCounts);
        EXPECT_EQ(Counts(*mask), c.maskCounts);
        const std::vector<uint32_t> valueCounts = Counts(*values);
        const std::vector<uint32_t> maskCounts = Counts(*mask);
        const std::vector<bool> valueNulls = Nulls(*values);
        const std::vector<bool> maskNulls = Nulls(*mask);
        // The comparison works in both directions: storage for a kind with count 0 fails as much
        // as a null pointer for a kind with elements.
        for (size_t kind = 0; kind < 6; ++kind)
        {
            EXPECT_EQ(valueNulls[kind], valueCounts[kind] == 0) << "value kind " << kind;
            EXPECT_EQ(maskNulls[kind], maskCounts[kind] == 0) << "mask kind " << kind;
        }
        // Bools, ints, floats and positions start at zero. Each expected vector takes its length
        // from the array itself, which is enough since the counts were checked above.
        EXPECT_EQ(Elements(values->m_BoolCount, values->m_BoolValues), std::vector<bool>(values->m_BoolCount, false));
        EXPECT_EQ(Elements(values->m_IntCount, values->m_IntValues), std::vector<int32_t>(values->m_IntCount, 0));
        EXPECT_EQ(Elements(values->m_FloatCount, values->m_FloatValues), std::vector<float>(values->m_FloatCount, 0));
        EXPECT_EQ(Elements(values->m_PositionCount, values->m_PositionValues),
                  std::vector<float4>(values->m_PositionCount, float4(0, 0, 0, 0)));
        // The start value is the identity rotation, whose w is 1; a quaternion of four zeros would
        // be no rotation at all.
        EXPECT_EQ(Elements(values->m_QuaternionCount, values->m_QuaternionValues),
                  std::vector<float4>(values->m_QuaternionCount, float4(0, 0, 0, 1)));
        // Scales start at one, in the unused w as well, since a zero scale would collapse whatever
        // it is applied to.
        EXPECT_EQ(Elements(values->m_ScaleCount, values->m_ScaleValues),
                  std::vector<float4>(values->m_ScaleCount, float4(1, 1, 1, 1)));
        EXPECT_EQ(Elements(mask->m_FloatCount, mask->m_FloatValues), std::vector<bool>(mask->m_FloatCount, false));
        DestroyValueArrayMask(mask, allocator);
        DestroyValueArray(values, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }
    // Each destroy function must accept null, so a caller can clean up after a refused creation
    // without testing the pointer first.
    memory::ChainedAllocator allocator(4096);
    DestroyValueArray(nullptr, allocator);
    DestroyValueArrayMask(nullptr, allocator);
    DestroyValueArrayConstant(nullptr, allocator);
}

// Checks the alignment passed with each request and its order, and then the addresses that come
// back.
TEST(ValueArray, RecordsAndElementsTakeTheirKindsAlignment)
{
    AlignmentRecorder recorder;
    ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeFloat, 3, recorder);
    // The first request is the record at 8 and the second its entries at 4, so a constant with
    // entries costs exactly two requests.
    EXPECT_EQ(recorder.alignments, (std::vector<size_t>{8, 4}));
    for (uint32_t i = 0; i < 3; ++i)
    {
        // A new constant numbers its slots by position: the three floats get slots 0, 1 and 2.
        // That makes it usable without further setup when all its entries are of one kind, which
        // the word-length test below relies on.
        const ValueConstant& entry = constant->m_ValueArray[i];
        EXPECT_EQ(entry.m_Type, kValueTypeFloat);
        EXPECT_EQ(entry.m_Index, i);
        EXPECT_EQ(entry.m_ID, 0u);
        EXPECT_EQ(entry.m_TypeID, 0u);
    }
    // An entry made on its own starts as a kind that gets no storage, so it adds to no count until
    // a type is set.
    EXPECT_EQ(ValueConstant().m_Type, kValueTypeNew);

    // Drops the requests of the first constant, so the list below starts with those of EveryKind.
    recorder.alignments.clear();
    ValueArray* values = CreateValueArray(*EveryKind(recorder), recorder);
    ASSERT_NE(values, nullptr);
    // The constant's two requests, then the record and bools, ints, floats, positions,
    // quaternions and scales.
    EXPECT_EQ(recorder.alignments, (std::vector<size_t>{8, 4, 8, 1, 4, 4, 16, 16, 16}));
    // A request for 16 says nothing about what was returned, so the addresses of the three float4
    // arrays are tested as well.
    for (const void* data : {static_cast<const void*>(values->m_PositionValues.Get()),
                             static_cast<const void*>(values->m_QuaternionValues.Get()),
                             static_cast<const void*>(values->m_ScaleValues.Get())})
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    }
}

// The number given to RefusingAllocator is the request to refuse, counted from 0. Each block uses
// a fresh allocator, so the count starts again, and the expectations depend on the order of the
// requests inside the creation functions.
TEST(ValueArray, RefusedStorageLeavesTheConstantsArrayEmptyAndFailsAValueArrayOrMask)
{
    {
        // Request 0 is the record itself, and without it there is nothing to return.
        RefusingAllocator allocator({0});
        EXPECT_EQ(CreateValueArrayConstant(kValueTypeFloat, 2, allocator), nullptr);
    }
    {
        // Request 1 is the entries. The record is still returned, with size 0 and not the 2 that
        // were asked for, so a caller that must have all its entries has to look at the size and
        // not just at the pointer.
        RefusingAllocator allocator({1});
        ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeFloat, 2, allocator);
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->m_ValueArray.size, 0u);
        EXPECT_TRUE(constant->m_ValueArray.data.IsNull());
    }
    // Requests 0 and 1 make the constant, 2 the value record, 3 the bools, 4 the ints. A value array
    // or mask missing one kind would be indexed past its end, so a refused kind fails the whole.
    for (size_t refused : {2u, 4u})
    {
        RefusingAllocator allocator({refused});
        EXPECT_EQ(CreateValueArray(*EveryKind(allocator), allocator), nullptr) << refused;
    }
    {
        // A mask requests no bool storage, so after the constant's two requests and the mask's
        // record at 2, the int flags are request 3, one earlier than the ints of a value array.
        RefusingAllocator allocator({3});
        EXPECT_EQ(CreateValueArrayMask(*EveryKind(allocator), allocator), nullptr) << "the int flags were refused";
    }
}

// Copies 4 of the 11 entries, then none, and checks that the result has storage of its own.
TEST(ValueArray, CopyOfAConstantTakesTheFirstEntries)
{
    memory::ChainedAllocator allocator(4096);
    ValueArrayConstant* source = EveryKind(allocator);
    ValueArrayConstant* copy = CopyValueArrayConstant(*source, 4, allocator);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetCount(), 4u);
    // The comparison of raw bytes covers every member of the entries: ids, types, slots and type
    // ids.
    EXPECT_EQ(std::memcmp(copy->m_ValueArray.begin(), source->m_ValueArray.begin(), 4 * sizeof(ValueConstant)), 0);
    // The copy must not point into the source, or a change to one constant would show in the
    // other.
    EXPECT_NE(copy->m_ValueArray.begin(), source->m_ValueArray.begin());
    // A copy of no entries is a valid, empty constant and not a null result, so a null can be told
    // from an empty copy.
    ValueArrayConstant* none = CopyValueArrayConstant(*source, 0, allocator);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCount(), 0u);
    EXPECT_TRUE(none->m_ValueArray.data.IsNull());
}

// The look-up returns a position in m_ValueArray, or -1 where there is none. It does not return
// the slot stored in m_Index, which is what indexes the arrays of values.
TEST(ValueArray, FindValueIndexGivesTheFirstPositionOfAnId)
{
    memory::ChainedAllocator allocator(4096);
    // Slots permuted so that a position and an m_Index differ.
    ValueArrayConstant* constant = MakeConstant(
        {{10, kValueTypeFloat, 2}, {20, kValueTypeFloat, 0}, {30, kValueTypeFloat, 1}, {20, kValueTypeInt, 0}},
        allocator);
    ValueArrayConstant* empty = CreateValueArrayConstant(kValueTypeFloat, 0, allocator);

    struct Case
    {
        const char* what;
        const ValueArrayConstant* constant;
        uint32_t id;
        int32_t expected;
    };

    // Id 10 stands at position 0 but has slot 2, so an answer of 2 would mean the slot was
    // returned. Id 20 stands at positions 1 and 3, and the first one wins whatever its type.
    const Case cases[] = {
        {"null constant", nullptr, 10, -1}, {"empty constant", empty, 10, -1},
        {"missing id", constant, 40, -1},   {"a position, not m_Index", constant, 10, 0},
        {"last", constant, 30, 2},          {"first of two", constant, 20, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindValueIndex(c.constant, c.id), c.expected);
    }
}

// Copies between two arrays of different shape in both directions. For each kind the smaller of
// the two counts is copied, and the rest of the destination keeps its values.
TEST(ValueArray, CopyTakesTheCommonPrefixOfEachKind)
{
    memory::ChainedAllocator allocator(4096);
    // One float, bool, position and int here, against two floats, two bools, a quaternion and an
    // int in the larger constant. Position and quaternion each exist on one side alone.
    ValueArrayConstant* small = MakeConstant(
        {{1, kValueTypeFloat, 0}, {2, kValueTypeBool, 0}, {3, kValueTypePosition, 0}, {4, kValueTypeInt, 0}},
        allocator);
    ValueArrayConstant* large = MakeConstant({{1, kValueTypeFloat, 0},
                                              {2, kValueTypeFloat, 1},
                                              {3, kValueTypeBool, 0},
                                              {4, kValueTypeBool, 1},
                                              {5, kValueTypeQuaternion, 0},
                                              {6, kValueTypeInt, 0}},
                                             allocator);
    ValueArray* a = CreateValueArray(*small, allocator);
    ValueArray* b = CreateValueArray(*large, allocator);
    a->m_FloatValues[0] = 5;
    a->m_BoolValues[0] = true;
    a->m_PositionValues[0] = float4(1, 2, 3, 4);
    a->m_IntValues[0] = 9;
    // These elements lie beyond what the smaller array holds, so their values show whether the
    // copy went past the common part.
    b->m_FloatValues[1] = 7;
    b->m_BoolValues[1] = true;
    b->m_QuaternionValues[0] = float4(0, 1, 0, 0);

    ValueArrayCopy(*a, *b);
    // The 5 came from the source's single float; the 7 stood in the destination's second slot and
    // stays.
    EXPECT_EQ(Elements(b->m_FloatCount, b->m_FloatValues), (std::vector<float>{5, 7}));
    EXPECT_EQ(Elements(b->m_BoolCount, b->m_BoolValues), (std::vector<bool>{true, true}));
    EXPECT_EQ(b->m_IntValues[0], 9);
    EXPECT_EQ(b->m_QuaternionValues[0], float4(0, 1, 0, 0)) << "a kind the source lacks is left alone";

    // The other direction has the longer source: of its two floats just the first fits, and the
    // position, which this source lacks, stays as it was set.
    b->m_FloatValues[0] = 8;
    ValueArrayCopy(*b, *a);
    EXPECT_EQ(a->m_FloatValues[0], 8);
    EXPECT_EQ(a->m_PositionValues[0], float4(1, 2, 3, 4));
}

// Runs each operation on masks with all five flagged kinds present, so an operation that forgets a
// kind or treats one differently fails.
TEST(ValueArrayMask, OperationsFollowTheirTruthTables)
{
    memory::ChainedAllocator allocator(4096);
    // Four entries of each flagged kind hold the four (destination, source) flag pairs.
    std::vector<Entry> entries;
    // Bools are left out because a mask made from a constant has no storage for them. Five kinds
    // with four slots each make 20 entries.
    for (uint32_t type : {kValueTypeInt, kValueTypeFloat, kValueTypePosition, kValueTypeQuaternion, kValueTypeScale})
    {
        for (uint32_t i = 0; i < 4; ++i)
        {
            // The ids play no part in building a mask, so they can all be 0; the type and the slot
            // decide where a flag lives.
            entries.push_back({0, type, i});
        }
    }
    ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeNew, uint32_t(entries.size()), allocator);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        constant->m_ValueArray[i].m_Type = entries[i].type;
        constant->m_ValueArray[i].m_Index = entries[i].index;
    }
    // Writes the same flags into each of the five arrays. There is no bounds check, so the list
    // must not be longer than the four flags every kind has here.
    const auto fill = [](ValueArrayMask& mask, std::vector<bool> flags)
    {
        for (OffsetPtr<bool>* kind : {&mask.m_IntValues, &mask.m_FloatValues, &mask.m_PositionValues,
                                      &mask.m_QuaternionValues, &mask.m_ScaleValues})
        {
            std::copy(flags.begin(), flags.end(), kind->Get());
        }
    };
    const auto flags = [](const ValueArrayMask& mask)
    {
        std::vector<std::vector<bool>> kinds;
        for (const OffsetPtr<bool>* kind : {&mask.m_IntValues, &mask.m_FloatValues, &mask.m_PositionValues,
                                            &mask.m_QuaternionValues, &mask.m_ScaleValues})
        {
            kinds.push_back(Elements(4, *kind));
        }
        return kinds;
    };

    struct Case
    {
        const char* what;
        // One signature for all operations, so that they fit in a table. The inversion takes a
        // single mask and is wrapped in a lambda that ignores the second.
        void (*apply)(ValueArrayMask&, const ValueArrayMask&);
        std::vector<bool> expected;
    };

    // Destination flags 0, 0, 1, 1 against source flags 0, 1, 0, 1.
    const Case cases[] = {
        {"copy", ValueArrayMaskCopy, {false, true, false, true}},
        {"or", ValueArrayMaskOr, {false, true, true, true}},
        {"and", ValueArrayMaskAnd, {false, false, false, true}},
        {"invert",
         [](ValueArrayMask& d, const ValueArrayMask&) { ValueArrayMaskInvert(d); },
         {true, true, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ValueArrayMask* destination = CreateValueArrayMask(*constant, allocator);
        ValueArrayMask* source = CreateValueArrayMask(*constant, allocator);
        fill(*destination, {false, false, true, true});
        fill(*source, {false, true, false, true});
        c.apply(*destination, *source);
        // One copy of the expected row for each of the five kinds.
        EXPECT_EQ(flags(*destination), std::vector<std::vector<bool>>(5, c.expected));
        // The source is an input alone, so it must still hold the flags it was filled with.
        EXPECT_EQ(flags(*source), std::vector<std::vector<bool>>(5, {false, true, false, true}));
    }

    // Set touches the five flagged kinds and never a bool flag a caller added.
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    // The flag lives on the stack and the mask merely points at it, so it has to outlive every use
    // of the mask in this test.
    bool boolFlag = false;
    // Count and pointer are set by hand, since creation gives a mask no bool flags. The flag
    // starts false and the fill below is with true, so a fill that reached it would show.
    mask->m_BoolCount = 1;
    mask->m_BoolValues.Set(&boolFlag);
    SetValueArrayMask(*mask, true);
    EXPECT_EQ(flags(*mask), std::vector<std::vector<bool>>(5, {true, true, true, true}));
    EXPECT_FALSE(boolFlag);
    SetValueArrayMask(*mask, false);
    EXPECT_EQ(flags(*mask), std::vector<std::vector<bool>>(5, {false, false, false, false}));
}

// Flags combine eight at a time with a last word that may overlap the one before: every length
// around a word must give each flag its own truth table, and an inversion must not invert twice.
TEST(ValueArrayMask, OperationsHoldForEveryLengthAroundAWord)
{
    // Larger than in the other tests, since seven lengths times several masks per operation are
    // all taken from this allocator and not given back before the end.
    memory::ChainedAllocator allocator(1 << 14);

    struct Op
    {
        const char* what;
        // The rule for a single flag, applied to the values both masks held before the operation.
        bool (*flag)(bool d, bool s);
        // Every operation receives the third mask so that all of them fit one signature; the and
        // with inverse is the one that uses it.
        void (*apply)(ValueArrayMask& d, const ValueArrayMask& s, ValueArrayMask& inverse);
        // The third mask's expected flags from the destination's result, for the ops that write it.
        bool writesInverse;
    };

    const Op ops[] = {
        {"copy", [](bool, bool s) { return s; },
         [](ValueArrayMask& d, const ValueArrayMask& s, ValueArrayMask&) { ValueArrayMaskCopy(d, s); }, false},
        {"or", [](bool d, bool s) { return d || s; },
         [](ValueArrayMask& d, const ValueArrayMask& s, ValueArrayMask&) { ValueArrayMaskOr(d, s); }, false},
        {"and", [](bool d, bool s) { return d && s; },
         [](ValueArrayMask& d, const ValueArrayMask& s, ValueArrayMask&) { ValueArrayMaskAnd(d, s); }, false},
        {"invert", [](bool d, bool) { return !d; },
         [](ValueArrayMask& d, const ValueArrayMask&, ValueArrayMask&) { ValueArrayMaskInvert(d); }, false},
        {"copy inverted", [](bool, bool s) { return !s; },
         [](ValueArrayMask& d, const ValueArrayMask& s, ValueArrayMask&) { ValueArrayMaskCopyInverted(d, s); }, false},
        {"and with inverse", [](bool d, bool s) { return d && s; },
         [](ValueArrayMask& d, const ValueArrayMask& s, ValueArrayMask& inverse)
         { ValueArrayMaskAndWithInverse(d, s, inverse); },
         true},
    };
    // 3 is shorter than a word, 8, 16, 32 and 40 are whole words, and 11 and 30 leave a rest. With
    // 11 flags an overlapping last word would cover flags 3 to 10, of which 3 to 7 were done
    // already; inverting those again would restore their old value.
    for (const uint32_t count : {3u, 8u, 11u, 16u, 30u, 32u, 40u})
    {
        // All entries are floats with slots 0 to count - 1, so the float flags alone carry the
        // test.
        ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeFloat, count, allocator);
        for (const Op& op : ops)
        {
            SCOPED_TRACE(testing::Message() << op.what << " of " << count << " flags");
            ValueArrayMask* destination = CreateValueArrayMask(*constant, allocator);
            ValueArrayMask* source = CreateValueArrayMask(*constant, allocator);
            ValueArrayMask* inverse = CreateValueArrayMask(*constant, allocator);
            std::vector<bool> d(count);
            std::vector<bool> s(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                // The patterns repeat every 5 and every 4 flags, so they drift against each other.
                // Flags 0, 1 and 2 give the pairs (0, 1), (1, 1) and (0, 0), and flag 6 gives (1,
                // 0), so lengths from 8 up meet all four pairs.
                d[i] = (i * 7 + 3) % 5 < 2;
                s[i] = (i * 3 + 1) % 4 < 2;
                destination->m_FloatValues[i] = d[i];
                source->m_FloatValues[i] = s[i];
            }
            op.apply(*destination, *source, *inverse);
            for (uint32_t i = 0; i < count; ++i)
            {
                // Taken from the plain vectors, because the operation has overwritten the
                // destination by now.
                const bool expected = op.flag(d[i], s[i]);
                EXPECT_EQ(destination->m_FloatValues[i], expected) << "flag " << i;
                EXPECT_EQ(source->m_FloatValues[i], s[i]) << "flag " << i;
                if (op.writesInverse)
                {
                    // The third mask holds the inverse of the result, not of either input.
                    EXPECT_EQ(inverse->m_FloatValues[i], !expected) << "flag " << i;
                }
            }
        }
        for (const bool flag : {true, false})
        {
            // From the other flag everywhere, so that a flag the fill skips shows.
            ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
            std::fill_n(mask->m_FloatValues.Get(), count, !flag);
            SetValueArrayMask(*mask, flag);
            EXPECT_EQ(Elements(count, mask->m_FloatValues), std::vector<bool>(count, flag));
        }
        // The and with inverse tells whether it cleared a flag, the first and the last included.
        for (const int64_t cleared : {int64_t(-1), int64_t(0), int64_t(count) - 1})
        {
            SCOPED_TRACE(testing::Message() << count << " flags, flag " << cleared << " cleared");
            ValueArrayMask* destination = CreateValueArrayMask(*constant, allocator);
            ValueArrayMask* source = CreateValueArrayMask(*constant, allocator);
            ValueArrayMask* inverse = CreateValueArrayMask(*constant, allocator);
            // With both masks full, the single false flag in the source is the only one the
            // destination can lose.
            SetValueArrayMask(*destination, true);
            SetValueArrayMask(*source, true);
            if (cleared >= 0)
            {
                source->m_FloatValues[cleared] = false;
            }
            // The return value must be true when a flag went from true to false and false when
            // nothing changed, even if the change is in the last flag.
            EXPECT_EQ(ValueArrayMaskAndWithInverse(*destination, *source, *inverse), cleared >= 0);
        }
    }
}

// Compares the written bytes with a list made by hand, checks the layout in the type tree, and
// reads the bytes back in two ways and once with a damaged count.
TEST(ValueArray, TransferStoresTheSixArraysWithTheBoolsPadded)
{
    memory::ChainedAllocator allocator(4096);
    // Slots 0, 1 and 2 make three bools, a length that is not a multiple of four and so needs
    // padding. Positions and scales are missing on purpose, to show how an empty array is stored.
    ValueArrayConstant* constant = MakeConstant({{1, kValueTypeBool, 0},
                                                 {2, kValueTypeTrigger, 1},
                                                 {3, kValueTypeBool, 2},
                                                 {4, kValueTypeInt, 0},
                                                 {5, kValueTypeFloat, 0},
                                                 {6, kValueTypeQuaternion, 0}},
                                                allocator);
    ValueArray* values = CreateValueArray(*constant, allocator);
    values->m_BoolValues[1] = true;
    values->m_IntValues[0] = -3;
    values->m_FloatValues[0] = 0.5f;
    values->m_QuaternionValues[0] = float4(0.5f, -0.5f, 0.5f, 0.5f);

    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { values->Transfer(t); });
    // Each array is a 32-bit count and then its elements, lowest byte first. The count 3 is
    // followed by the bools 0, 1, 0 and one byte of padding; then come one int, -3, and the float
    // count of 1.
    std::vector<uint8_t> expected = {3, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
    const auto appendFloats = [&expected](std::initializer_list<float> floats)
    {
        for (float f : floats)
        {
            uint8_t word[4];
            std::memcpy(word, &f, 4);
            expected.insert(expected.end(), word, word + 4);
        }
    };
    appendFloats({0.5f});
    // The position array is empty and still stores its count of 0; the next four bytes are the
    // quaternion count of 1.
    expected.insert(expected.end(), {0, 0, 0, 0, 1, 0, 0, 0});
    appendFloats({0.5f, -0.5f, 0.5f, 0.5f});
    // The count of the empty scale array, which ends the data after 52 bytes.
    expected.insert(expected.end(), {0, 0, 0, 0});
    EXPECT_EQ(bytes, expected);

    TypeTree tree;
    GenerateTypeTree(*values, "ValueArray", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    // The searched text runs on into the name of the next field, so it also pins the ints directly
    // behind the bools.
    EXPECT_NE(dump.find(" m_BoolValues vector -1 0xc000\n  Array Array -1 0x4000 array\n   size int 4 0x0\n"
                        "   data bool 1 0x0\n m_IntValues vector"),
              std::string::npos)
        << dump;

    // Round 0 reads the bytes directly, round 1 reads them by way of the type tree, and round 2
    // reads a damaged copy.
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        // A fresh array for each round, so nothing left from an earlier read can satisfy the
        // checks.
        ValueArray read;
        // Starts false, so a round whose callback did not run fails as well.
        bool complete = false;
        const auto run = [&](auto& t)
        {
            // The scope has to be open before the transfer starts, because the arrays being read
            // take their storage from this allocator.
            TransferAllocatorScope scope(t, &allocator);
            read.Transfer(t);
            complete = !OffsetPtrArray::ReadStopped(t);
        };
        if (kind == 0)
        {
            TransferTest::Read<BinaryReadTransfer>(bytes, 0, run);
        }
        else if (kind == 1)
        {
            TransferTest::SafeRead(tree, bytes, 0,
                                   [&](SafeReadTransfer& t)
                                   {
                                       TransferAllocatorScope scope(t, &allocator);
                                       t.TransferRoot(read, "ValueArray");
                                       complete = !OffsetPtrArray::ReadStopped(t);
                                   });
        }
        else
        {
            // A stored count past the bytes left refuses the read.
            std::vector<uint8_t> broken = bytes;
            // Byte 8 is the lowest byte of the int count, after 4 bytes of bool count, 3 bools and
            // 1 of padding. The count goes from 1 to 255, which would need 1020 bytes where 40 are
            // left.
            broken[8] = 0xFF;
            TransferTest::Read<BinaryReadTransfer>(broken, 0, run);
            EXPECT_FALSE(complete);
            // A refused read promises nothing about its contents, so the checks below are skipped.
            continue;
        }
        EXPECT_TRUE(complete);
        EXPECT_EQ(Counts(read), Counts(*values));
        EXPECT_EQ(Elements(read.m_BoolCount, read.m_BoolValues), (std::vector<bool>{false, true, false}));
        EXPECT_EQ(read.m_IntValues[0], -3);
        EXPECT_EQ(read.m_FloatValues[0], 0.5f);
        EXPECT_EQ(read.m_QuaternionValues[0], float4(0.5f, -0.5f, 0.5f, 0.5f));
    }
}
