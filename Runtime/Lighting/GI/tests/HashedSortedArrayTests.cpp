#include "Runtime/Lighting/GI/HashedSortedArray.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"

#include <vector>

namespace
{
struct Record
{
    Hash128 key;
    int32_t value;
};

Hash128 Key(uint64_t first, uint64_t second)
{
    Hash128 key;
    key.hashData.u64[0] = first;
    key.hashData.u64[1] = second;
    return key;
}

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
    const Hash128 before = array.GetHash();
    EXPECT_FALSE(array.NeedsSort());
    EXPECT_FALSE(array.Erase(Key(9, 0)));
    EXPECT_FALSE(array.NeedsSort());
    EXPECT_TRUE(array.Erase(Key(1, 0)));
    EXPECT_TRUE(array.NeedsSort());
    EXPECT_TRUE(array.IsHashStale());
    const dynamic_array<Record>& stored = array.Elements();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].value, 3);
    EXPECT_EQ(Values(array), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_FALSE(array.GetHash() == before);
}
