/*
 * Tests a keyed array that takes adds and erases in any order and puts itself in order when it is
 * read, along with DiffSortedArrays and HaveSameKeys, which compare two such arrays. Iterating,
 * hashing or diffing settles pending changes; NeedsSort and IsHashStale let the tests see whether
 * that has happened. Expected results come from hand-written lists, from a hash chained key by
 * key, or from a std::map fed the same operations. Several checks depend on their position,
 * because reading the array changes the flags they look at.
 */
#include "Runtime/Lighting/GI/HashedSortedArray.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"

#include <initializer_list>
#include <map>
#include <random>
#include <vector>

namespace
{
// The value takes no part in ordering or hashing; it only tells which of several records with the
// same key survived.
struct Record
{
    Hash128 key;
    int32_t value;
};

// Sets the two 64-bit words directly, so a test decides exactly how two keys compare.
Hash128 Key(uint64_t first, uint64_t second)
{
    Hash128 key;
    key.hashData.u64[0] = first;
    key.hashData.u64[1] = second;
    return key;
}

// The walk sees the records sorted and without duplicates even if nothing sorted the array before,
// so calling this also settles pending adds.
std::vector<int32_t> Values(HashedSortedArray<Record>& array)
{
    std::vector<int32_t> values;
    for (const Record& record : array)
    {
        values.push_back(record.value);
    }
    return values;
}
} // namespace

TEST(HashedSortedArray, OrderAndHashDependOnlyOnTheKeys)
{
    // The last key has every bit of its first word set. Compared as signed it would be -1 and come
    // first; its expected place at the end shows the unsigned comparison.
    const Hash128 keys[] = {Key(5, 0), Key(1, 9), Key(1, 2), Key(0xFFFFFFFFFFFFFFFFull, 0)};
    HashedSortedArray<Record> forwards;
    HashedSortedArray<Record> backwards;
    for (int i = 0; i < 4; ++i)
    {
        forwards.Add({keys[i], i});
        backwards.Add({keys[3 - i], 3 - i});
    }
    // The first word decides before the second, unsigned.
    EXPECT_EQ(Values(forwards), (std::vector<int32_t>{2, 1, 0, 3}));
    EXPECT_EQ(Values(backwards), Values(forwards));
    EXPECT_EQ(forwards.GetHash(), backwards.GetHash());

    // Starts from the zero hash and feeds in the keys in sorted order, each result seeding the
    // next. Only key bytes go in, so the values of the records cannot affect the hash.
    Hash128 expected;
    for (const Hash128& key : {keys[2], keys[1], keys[0], keys[3]})
    {
        SpookyHashInto(&key, sizeof(key), expected);
    }
    EXPECT_EQ(forwards.GetHash(), expected);
    EXPECT_FALSE(forwards.IsHashStale());

    HashedSortedArray<Record> fewer;
    fewer.Add({keys[0], 0});
    EXPECT_FALSE(fewer.GetHash() == expected);
}

TEST(HashedSortedArray, DuplicatesCollapseToTheFirstAdded)
{
    HashedSortedArray<Record> array;
    array.Add({Key(2, 0), 10});
    array.Add({Key(1, 0), 20});
    array.Add({Key(2, 0), 30});
    array.Add({Key(1, 0), 40});
    // Key 1 was added with 20 and then 40, key 2 with 10 and then 30. The earlier value stays for
    // both, and key order puts 20 before 10.
    EXPECT_EQ(Values(array), (std::vector<int32_t>{20, 10}));
    EXPECT_EQ(array.size(), 2u);
    ASSERT_NE(array.Find(Key(2, 0)), nullptr);
    EXPECT_EQ(array.Find(Key(2, 0))->value, 10);
    EXPECT_EQ(array.Find(Key(3, 0)), nullptr);
}

TEST(HashedSortedArray, EmptyHashesZero)
{
    HashedSortedArray<Hash128> array;
    EXPECT_EQ(array.GetHash(), Hash128());
    array.Add(Key(1, 1));
    EXPECT_TRUE(array.GetHash().IsValid());
    array.Clear();
    // Clearing marks both order and hash as out of date, so the next GetHash returns the zero hash
    // rather than the one computed for the single key.
    EXPECT_TRUE(array.NeedsSort());
    EXPECT_TRUE(array.IsHashStale());
    EXPECT_EQ(array.GetHash(), Hash128());
}

TEST(HashedSortedArray, EraseMovesTheLastRecordIntoTheHole)
{
    HashedSortedArray<Record> array;
    for (int32_t i = 0; i < 4; ++i)
    {
        array.Add({Key(uint64_t(i), 0), i});
    }
    // Computing the hash also sorts, so the flag checks that follow start from a settled array.
    // Erasing an absent key must leave it settled.
    const Hash128 before = array.GetHash();
    EXPECT_FALSE(array.NeedsSort());
    EXPECT_FALSE(array.Erase(Key(9, 0)));
    EXPECT_FALSE(array.NeedsSort());
    EXPECT_TRUE(array.Erase(Key(1, 0)));
    EXPECT_TRUE(array.NeedsSort());
    EXPECT_TRUE(array.IsHashStale());
    // Elements shows the storage as it stands, without sorting, so it has to be looked at before
    // Values. Erasing key 1 from 0, 1, 2, 3 puts record 3 into slot 1, which leaves 0, 3, 2.
    const dynamic_array<Record>& stored = array.Elements();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].value, 3);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_FALSE(array.GetHash() == before);
}

namespace
{
// Differs in type from the plain hashes on the wanted side; the diff needs only a key from both.
struct AddedRecord
{
    Hash128 key;
    int32_t owner;
};

std::vector<uint64_t> FirstWords(const dynamic_array<Hash128>& keys)
{
    std::vector<uint64_t> words;
    for (const Hash128& key : keys)
    {
        words.push_back(key.hashData.u64[0]);
    }
    return words;
}
} // namespace

// In the interleaved case the sorted sides are 1, 3, 5 and 2, 3, 6. Key 3 is on both and drops
// out, 2 and 6 become additions, 1 and 5 become removals, and the returned count is 4. Both result
// lists come out in key order.
TEST(DiffSortedArrays, GivesWhatIsWantedAndNotAddedAndWhatIsAddedAndNoLongerWanted)
{
    struct Case
    {
        const char* what;
        std::vector<uint64_t> added;
        std::vector<uint64_t> wanted;
        std::vector<uint64_t> additions;
        std::vector<uint64_t> removals;
    };

    const Case cases[] = {
        {"interleaved", {5, 1, 3}, {6, 3, 2}, {2, 6}, {1, 5}},
        {"same keys in other orders, wanted twice", {1, 2, 3}, {3, 1, 2, 3, 1}, {}, {}},
        {"nothing added yet", {}, {4, 4, 2}, {2, 4}, {}},
        {"nothing wanted any more", {7, 8}, {}, {}, {7, 8}},
        {"the longer tail is wanted", {1}, {1, 9, 8}, {8, 9}, {}},
        {"the longer tail is added", {1, 9, 8}, {1}, {}, {8, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HashedSortedArray<AddedRecord> added;
        for (uint64_t word : c.added)
        {
            // The owner repeats the key's word, so the removal check below can tell that the whole
            // added record came back and not just its key.
            added.Add({Key(word, 0), int32_t(word)});
        }
        HashedSortedArray<Hash128> wanted;
        for (uint64_t word : c.wanted)
        {
            wanted.Add(Key(word, 0));
        }
        DiffResult<AddedRecord, Hash128> result;
        // Left over from an earlier diff: the diff empties it.
        result.additions.push_back(Key(99, 0));
        const size_t count = DiffSortedArrays(added, wanted, result);
        EXPECT_EQ(count, c.additions.size() + c.removals.size());
        EXPECT_EQ(FirstWords(result.additions), c.additions);
        std::vector<uint64_t> removals;
        for (const AddedRecord& record : result.removals)
        {
            removals.push_back(record.key.hashData.u64[0]);
            EXPECT_EQ(record.owner, int32_t(record.key.hashData.u64[0])) << "the added record itself";
        }
        EXPECT_EQ(removals, c.removals);
        // No differences and equal hashes must go together, even though the two arrays hold
        // different record types.
        EXPECT_EQ(count == 0, added.GetHash() == wanted.GetHash());
    }
}

TEST(DiffSortedArrays, KeysDifferingOnlyInTheSecondWordAreDifferentObjects)
{
    HashedSortedArray<Hash128> added;
    HashedSortedArray<Hash128> wanted;
    added.Add(Key(1, 1));
    wanted.Add(Key(1, 2));
    DiffResult<Hash128, Hash128> result;
    // One addition and one removal: a comparison that stopped at the first word would report 0.
    EXPECT_EQ(DiffSortedArrays(added, wanted, result), 2u);
    ASSERT_EQ(result.additions.size(), 1u);
    EXPECT_EQ(result.additions[0], Key(1, 2));
}

// The sort keeps what stands in order and merges in the rest; any mix of appends and erases must
// still come out as the set of keys in order. Of equal keys the first added stays while nothing was
// erased (an erase moves records, after which which one stays is open).
TEST(HashedSortedArray, AnyMixOfAddsAndErasesSortsToTheSetOfKeys)
{
    // A fixed seed repeats the same number sequence, so a failure can be found again by the round
    // in its trace.
    std::mt19937 random(7);
    // The later rounds change far more records between sorts than an erase tracks one by one.
    for (int round = 0; round < 260; ++round)
    {
        SCOPED_TRACE(round);
        const bool longRun = round >= 200;
        HashedSortedArray<Record> array;
        // emplace leaves an existing entry alone, which matches the rule that the first record
        // added for a key stays.
        std::map<Hash128, int32_t> expected;
        bool erased = false;
        const int steps = int(random() % (longRun ? 400 : 40));
        for (int step = 0; step < steps; ++step)
        {
            // Short rounds draw from 16 x 2 = 32 keys in at most 39 steps, long ones from 320 keys
            // in at most 399, so repeated keys and successful erases are likely.
            const Hash128 key = Key(random() % (longRun ? 160 : 16), random() % 2);
            // Only odd rounds erase. Even rounds therefore keep the stricter check on values at
            // the end.
            if (round % 2 == 1 && random() % 3 == 0)
            {
                EXPECT_EQ(array.Erase(key), expected.erase(key) == 1);
                erased = true;
            }
            else
            {
                array.Add({key, step});
                expected.emplace(key, step);
                // Sorting now and then in the middle makes later adds merge into a part that is
                // already ordered, instead of one sort handling everything at the end.
                if (random() % (longRun ? 100 : 4) == 0)
                {
                    array.Sorted();
                }
            }
        }
        std::vector<Hash128> keys;
        std::vector<int32_t> values;
        for (const auto& [key, value] : expected)
        {
            keys.push_back(key);
            values.push_back(value);
        }
        std::vector<Hash128> sortedKeys;
        for (const Record& record : array)
        {
            sortedKeys.push_back(record.key);
        }
        EXPECT_EQ(sortedKeys, keys);
        if (!erased)
        {
            EXPECT_EQ(Values(array), values);
        }
    }
}

TEST(HaveSameKeys, ArraysOfTheSameKeysShareTheHashTheirKeysGiveAndOthersDiffer)
{
    const auto fill = [](HashedSortedArray<Hash128>& array, std::initializer_list<uint64_t> words)
    {
        for (const uint64_t word : words)
        {
            array.Add(Key(word, 0));
        }
    };
    Hash128 expected;
    for (const uint64_t word : {1, 2, 3})
    {
        const Hash128 key = Key(word, 0);
        SpookyHashInto(&key, sizeof(key), expected);
    }
    // Both hashes stale, one known, both known; each pair found equal takes the same hash.
    for (int known = 0; known < 3; ++known)
    {
        SCOPED_TRACE(known);
        HashedSortedArray<Hash128> first;
        HashedSortedArray<Hash128> second;
        fill(first, {3, 1, 2});
        // The repeated 2 must not count as a difference, nor enter the hash.
        fill(second, {2, 3, 1, 2});
        if (known >= 1)
        {
            first.GetHash();
        }
        if (known == 2)
        {
            second.GetHash();
        }
        EXPECT_TRUE(HaveSameKeys(first, second));
        EXPECT_FALSE(first.IsHashStale());
        EXPECT_FALSE(second.IsHashStale());
        EXPECT_EQ(first.GetHash(), expected);
        EXPECT_EQ(second.GetHash(), expected);
        DiffResult<Hash128, Hash128> result;
        EXPECT_EQ(DiffSortedArrays(first, second, result), 0u);

        // Turns the second array into 1, 3, 4 against 1, 2, 3. The sizes still match, so only the
        // keys can tell them apart; the diff then finds 4 to add and 2 to remove.
        second.Erase(Key(2, 0));
        second.Add(Key(4, 0));
        EXPECT_FALSE(HaveSameKeys(first, second));
        EXPECT_TRUE(second.IsHashStale()) << "a difference found by walking computes no hash";
        EXPECT_EQ(DiffSortedArrays(first, second, result), 2u);
    }
    HashedSortedArray<Hash128> shorter;
    HashedSortedArray<Hash128> longer;
    fill(shorter, {1, 2});
    fill(longer, {1, 2, 3});
    // The shorter array is a prefix of the longer one, so no pair of keys differs and only the
    // length does.
    EXPECT_FALSE(HaveSameKeys(shorter, longer));
}

