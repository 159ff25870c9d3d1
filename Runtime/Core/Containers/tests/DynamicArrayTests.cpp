/*
 * Checks the growth, ownership and range-editing rules of dynamic_array, then the stack-or-heap
 * choice of TempArrayHolder and the find-or-insert step of InsertSortedUnique. The tests build
 * their own containers and share no state, so they can run in any order. Many checks compare exact
 * capacities, so a change of growth policy shows up here even when the stored elements stay right.
 */
#include "Runtime/Core/Containers/SortedIntegerSet.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(DynamicArray, GrowthDoublesOnAppendAndIsExactOnReserveAndCopy)
{
    // A default-constructed array takes the general array label and allocates nothing until the
    // first element arrives.
    dynamic_array<int32_t> a;
    EXPECT_EQ(a.get_label(), kMemDynamicArray);
    EXPECT_EQ(a.data(), nullptr);
    std::vector<size_t> capacities;
    for (int i = 0; i < 5; ++i)
    {
        *a.PushBackUninitialized() = i;
        capacities.push_back(a.capacity());
    }
    // Appending to a full array doubles it: 1, 2, then 4. The fourth element still fits, and the
    // fifth makes 8.
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8}));

    dynamic_array<int32_t> reserved(kMemAnimation);
    // Reserve takes exactly the count asked for, where doubling would end at 8.
    reserved.Reserve(5);
    EXPECT_EQ(reserved.capacity(), 5u);
    EXPECT_EQ(reserved.get_label(), kMemAnimation);

    // The copy is sized by the 5 elements of the source, not by its capacity of 8.
    dynamic_array<int32_t> copy(a);
    EXPECT_EQ(copy.capacity(), 5u);
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_EQ(copy[4], 4);

    dynamic_array<int32_t> empty;
    dynamic_array<int32_t> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data(), nullptr);

    // Five elements fit the five reserved places, so the storage stays as it is. The destination
    // also keeps its own label instead of taking the source's.
    reserved.CopyAssign(a);
    EXPECT_EQ(reserved.size(), 5u);
    EXPECT_EQ(reserved.capacity(), 5u);
    EXPECT_EQ(reserved.get_label(), kMemAnimation);
    // Assigning an array to itself must not drop the elements before they are read.
    reserved.CopyAssign(reserved);
    EXPECT_EQ(reserved.size(), 5u);
}

TEST(DynamicArray, ResizeGrowthFollowsTheDoubleOnGrowFlag)
{
    dynamic_array<int32_t> a;
    a.Reserve(4);
    // With the flag set, the capacity doubles when the new size is below the double: 5 is below 2
    // * 4, which gives 8.
    a.ResizeInitialized(5, 7, true);
    EXPECT_EQ(a.capacity(), 8u);
    a.ResizeInitialized(20, 9, true); // 20 is not below 16: exact
    EXPECT_EQ(a.capacity(), 20u);
    // The fill value reaches only the elements that the call adds: indices 0 to 4 hold 7 from the
    // first call, and 5 onwards hold 9.
    EXPECT_EQ(a[4], 7);
    EXPECT_EQ(a[5], 9);
    a.ResizeUninitialized(2);
    EXPECT_EQ(a.capacity(), 20u); // shrinking keeps storage
    // Without the flag the growth is exact: 21, where doubling would have given 40.
    a.ResizeInitialized(21, 1, false);
    EXPECT_EQ(a.capacity(), 21u);
}

TEST(DynamicArray, ExternalStorageIsNeverFreedOrChanged)
{
    int32_t external[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    dynamic_array<int32_t> a;
    // Size and capacity both come from the pointer range, so the borrowed buffer counts as full
    // and the next append has to grow.
    a.assign_external(external, external + 10);
    EXPECT_EQ(a.size(), 10u);
    EXPECT_EQ(a.capacity(), 10u);
    EXPECT_FALSE(a.owns_data());

    // Growth cannot extend a borrowed buffer, so the ten values are copied to a new owned block of
    // 2 * 10 places.
    a.push_back(10);
    EXPECT_TRUE(a.owns_data());
    EXPECT_EQ(a.capacity(), 20u);
    EXPECT_NE(a.data(), external);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(a[i], i);
    }
    a[0] = 42;
    EXPECT_EQ(external[0], 0);

    dynamic_array<int32_t> b;
    b.AssignExternal(external, external + 10);
    // Clearing lets go of the borrowed pointer and leaves an array without storage; the caller's
    // values stay in place.
    b.Clear();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.capacity(), 0u);
    EXPECT_EQ(external[9], 9);
}

TEST(DynamicArray, TakingOwnershipFreesTheBlockWithTheArray)
{
    // The label matches the array's own, because the array reallocates and frees this block later
    // on.
    void* block = MemAllocLabelled(4 * sizeof(int32_t), kMemDynamicArray, 16, "", __LINE__);
    int32_t* values = static_cast<int32_t*>(block);
    dynamic_array<int32_t> a;
    a.assign_external(values, values + 4);
    // From here the array is the owner: the test must not free the block, nor use `values` once an
    // append has moved the storage.
    a.set_owns_data(true);
    EXPECT_TRUE(a.owns_data());
    EXPECT_EQ(a.capacity(), 4u);
    // Growth now reallocates the block; destruction frees it (the sanitizer checks both).
    a.push_back(1);
    EXPECT_EQ(a.capacity(), 8u);
}

TEST(DynamicArray, AssignAndInsertRanges)
{
    dynamic_array<int32_t> a{1, 2, 3};
    // The source range lies inside the array being assigned, so its values have to survive the
    // move within one block.
    a.Assign(a.begin() + 1, a.end());
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), (std::vector<int32_t>{2, 3}));
    a.Assign(a.begin(), a.end()); // self-range
    EXPECT_EQ(a.size(), 2u);

    dynamic_array<int32_t> small{5};
    small.Assign(a.begin(), a.end());
    EXPECT_EQ(small.capacity(), 2u);

    int32_t keys[] = {7, 8, 9};
    dynamic_array<int32_t> b{1, 2};
    auto at = b.insert(b.begin() + 1, keys, keys + 3);
    // begin() is read again after the insertion, because growth may have moved the storage and
    // left older iterators dangling.
    EXPECT_EQ(at, b.begin() + 1);
    EXPECT_EQ(std::vector<int32_t>(b.begin(), b.end()), (std::vector<int32_t>{1, 7, 8, 9, 2}));
    EXPECT_EQ(b.capacity(), 5u); // max(2 * 2, 5)

    dynamic_array<int32_t> c;
    c.Reserve(4);
    c.push_back(1);
    // This insertion fills the four reserved places exactly, so the next one, of a single element,
    // is forced to grow.
    c.insert(c.end(), keys, keys + 3);
    c.insert(c.end(), keys, keys + 1);
    EXPECT_EQ(c.capacity(), 8u); // max(2 * 4, 5)
}

// Erasing moves the tail down; an empty range, also of an array with no storage, moves nothing.
TEST(DynamicArray, EraseRanges)
{
    // One row: the starting values, the half-open index range [first, last) to erase, and what
    // must remain.
    struct Case
    {
        const char* what;
        std::vector<int32_t> start;
        size_t first;
        size_t last;
        std::vector<int32_t> expected;
    };

    const Case cases[] = {
        {"empty range of an array without storage", {}, 0, 0, {}},
        {"empty range in the middle", {1, 2, 3}, 1, 1, {1, 2, 3}},
        {"empty range at the end", {1, 2, 3}, 3, 3, {1, 2, 3}},
        {"the middle", {1, 2, 3, 4}, 1, 3, {1, 4}},
        {"the tail", {1, 2, 3}, 1, 3, {1}},
        {"everything", {1, 2, 3}, 0, 3, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<int32_t> a;
        for (int32_t value : c.start)
        {
            a.push_back(value);
        }
        // Confirms the premise of the first row: without any append the array really has no
        // storage when erase is called.
        ASSERT_EQ(a.data() == nullptr, c.start.empty());
        const auto at = a.erase(a.begin() + c.first, a.begin() + c.last);
        EXPECT_EQ(at, a.begin() + c.first);
        EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), c.expected);
    }
    dynamic_array<int32_t> single{5, 6};
    single.erase(single.begin());
    EXPECT_EQ(std::vector<int32_t>(single.begin(), single.end()), (std::vector<int32_t>{6}));
}

TEST(DynamicArrayDeathTest, CountTimesSizeOverflowStopsInsteadOfWrapping)
{
    // The byte count is (2^62 + 1) * 8 = 2^65 + 8, which wraps to 8 in 64 bits. An unchecked
    // Reserve would then record a huge capacity over a tiny block.
    EXPECT_DEATH(
        {
            dynamic_array<uint64_t> a;
            a.Reserve((size_t(1) << 62) + 1);
        },
        "");
}

TEST(TempArrayHolder, SmallBuffersStayOnTheStack)
{
    TempArrayHolder none(0);
    EXPECT_EQ(none.Get(), nullptr);

    // 1999 bytes is the largest request kept on the stack, and its size is not padded; 2000 is the
    // first to go to the heap.
    TempArrayHolder small(1999);
    EXPECT_FALSE(small.IsOnHeap());
    EXPECT_EQ(small.GetPaddedSize(), 1999u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small.Get()) % 16, 0u);

    TempArrayHolder large(2000);
    EXPECT_TRUE(large.IsOnHeap());
    // The 15 extra bytes let the start move up to a multiple of 16 with 2000 usable bytes still
    // behind it.
    EXPECT_EQ(large.GetPaddedSize(), 2015u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large.Get()) % 16, 0u);
    // Writes the last requested byte, which would lie outside the block if the padding did not
    // cover the alignment shift.
    static_cast<unsigned char*>(large.Get())[1999] = 1;
}

TEST(InsertSortedUnique, FindsOrInsertsInOrder)
{
    SortedIntegerSet set{1, 5, 9};
    // The pair holds the index of the value and whether it was inserted: 5 is already at index 1,
    // so the set stays unchanged.
    EXPECT_EQ(InsertSortedUnique(set, 5), std::make_pair(size_t(1), false));
    EXPECT_EQ(set, (SortedIntegerSet{1, 5, 9}));
    EXPECT_EQ(InsertSortedUnique(set, 6), std::make_pair(size_t(2), true));
    // Indices count the earlier insertions: with 6 in place the set has four elements, so 10 lands
    // at index 4.
    EXPECT_EQ(InsertSortedUnique(set, 10), std::make_pair(size_t(4), true));
    EXPECT_EQ(InsertSortedUnique(set, 0), std::make_pair(size_t(0), true));
    EXPECT_EQ(set, (SortedIntegerSet{0, 1, 5, 6, 9, 10}));

    // The function also has to accept a vector with a labelled allocator, which is a different
    // type.
    LabelledStlVector<int32_t, kMemTempAlloc> labelled;
    EXPECT_TRUE(InsertSortedUnique(labelled, 3).second);
}
