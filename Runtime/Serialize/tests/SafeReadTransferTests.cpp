#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/RenamedFieldTable.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Runtime/Testing/FieldStreamWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct Point
{
    int32_t x = 0;
    EngineString label;

    static const char* GetTypeString() { return "Point"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(label, "label");
    }
};

struct Pair
{
    int16_t a = 0;
    int16_t b = 0;

    static const char* GetTypeString() { return "Pair"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

struct Everything
{
    bool enabled = false;
    uint8_t small = 0;
    int16_t shortValue = 0;
    uint64_t big = 0;
    float ratio = 0;
    double precise = 0;
    EngineString m_Name;
    std::vector<int32_t> numbers;
    std::vector<Point> points;
    std::vector<Pair> pairs;
    dynamic_array<uint8_t> bytes;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(shortValue, "shortValue");
        transfer.Transfer(big, "big");
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(numbers, "numbers");
        transfer.Transfer(points, "points");
        transfer.Transfer(pairs, "pairs");
        transfer.Transfer(bytes, "bytes");
        transfer.Align();
    }
};

Everything FilledEverything()
{
    Everything e;
    e.enabled = true;
    e.small = 201;
    e.shortValue = -1234;
    e.big = 0x0123456789ABCDEFull;
    e.ratio = 0.25f;
    e.precise = -3.5;
    e.m_Name = "a name longer than the inline buffer";
    e.numbers = {1, -2, 3, 400000};
    e.points = {{7, "seven"}, {-8, ""}, {9, "nine!"}};
    e.pairs = {{1, 2}, {-3, -4}};
    e.bytes.push_back(5);
    e.bytes.push_back(6);
    e.bytes.push_back(7);
    return e;
}

class SafeReadTest : public testing::Test
{
public:
    void SetUp() override { RegisterAllConversions(); }

    // Runs the read over the bytes, placed at a non-zero stream offset in small blocks so that
    // values cross block boundaries.
    template <class T>
    void Read(const TypeTree& tree, const std::vector<uint8_t>& data, T& object, const char* className,
              uint32_t flags = 0, size_t blockSize = 16)
    {
        const size_t offset = 8;
        m_Stream.assign(offset, 0xEE);
        m_Stream.insert(m_Stream.end(), data.begin(), data.end());
        m_Stream.insert(m_Stream.end(), 8, 0xEE);
        m_Blocks.clear();
        for (size_t start = 0; start < m_Stream.size(); start += blockSize)
        {
            m_Blocks.push_back(m_Stream.data() + start);
        }
        MemoryCacherReadBlocks cacher(m_Blocks.data(), static_cast<int32_t>(m_Stream.size()), blockSize);
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), offset, data.size(), flags, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, offset, data.size());
        transfer.TransferRoot(object, className);
        transfer.GetCachedReader().End();
    }

    template <class T>
    static std::vector<uint8_t> Write(T& object, bool swap = false)
    {
        FieldStreamWriter writer(swap);
        object.Transfer(writer);
        return writer.bytes;
    }

    template <class T>
    static TypeTree TreeOf(T& object, const char* className)
    {
        TypeTree tree;
        GenerateTypeTree(object, className, tree, 0);
        return tree;
    }

    std::vector<uint8_t> m_Stream;
    std::vector<uint8_t*> m_Blocks;
};

// Same value under two field names, for renames.
template <class T>
struct OneField
{
    const char* name;
    T value{};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, name);
    }
};

// Stored: a, b, c, d. Read: d, b, e (missing), a; c is skipped.
struct ReorderStored
{
    int32_t a = 1;
    EngineString b = "bee";
    std::vector<int32_t> c = {9, 9, 9};
    float d = 2.5f;

    template <class TransferFunction>
    void Transfer(TransferFunction& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
        t.Transfer(c, "c");
        t.Transfer(d, "d");
    }
};

struct ReorderWanted
{
    float d = 0;
    EngineString b;
    int32_t e = 77;
    int32_t a = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& t)
    {
        t.Transfer(d, "d");
        t.Transfer(b, "b");
        t.Transfer(e, "e");
        t.Transfer(a, "a");
    }
};

// A script component's fields look up renames under the type name it sets.
struct ScriptedMesh
{
    int32_t value = -1;

    template <class TransferFunction>
    void Transfer(TransferFunction& t)
    {
        t.SetCurrentTypeName("MeshFilter");
        t.Transfer(value, "m_Mesh");
    }
};

struct StoredBytes
{
    std::vector<uint8_t> v = {1, 200, 0};

    template <class TransferFunction>
    void Transfer(TransferFunction& t)
    {
        t.Transfer(v, "v");
    }
};

struct WantedInts
{
    std::vector<int32_t> v;

    template <class TransferFunction>
    void Transfer(TransferFunction& t)
    {
        t.Transfer(v, "v");
    }
};

struct NameList
{
    std::vector<EngineString> names = {"a", "bb", "ccc", "dddd", "eeeee", "ffffff", "g"};

    template <class TransferFunction>
    void Transfer(TransferFunction& t)
    {
        t.Transfer(names, "names");
    }
};

void ExpectSame(const Everything& a, const Everything& b)
{
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.small, b.small);
    EXPECT_EQ(a.shortValue, b.shortValue);
    EXPECT_EQ(a.big, b.big);
    EXPECT_EQ(a.ratio, b.ratio);
    EXPECT_EQ(a.precise, b.precise);
    EXPECT_EQ(a.m_Name, b.m_Name);
    EXPECT_EQ(a.numbers, b.numbers);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i)
    {
        EXPECT_EQ(a.points[i].x, b.points[i].x);
        EXPECT_EQ(a.points[i].label, b.points[i].label);
    }
    ASSERT_EQ(a.pairs.size(), b.pairs.size());
    for (size_t i = 0; i < a.pairs.size(); ++i)
    {
        EXPECT_EQ(a.pairs[i].a, b.pairs[i].a);
        EXPECT_EQ(a.pairs[i].b, b.pairs[i].b);
    }
    ASSERT_EQ(a.bytes.size(), b.bytes.size());
    EXPECT_EQ(std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size()), 0);
}
} // namespace

TEST_F(SafeReadTest, ReadsEveryKindOfFieldInBothByteOrders)
{
    Everything source = FilledEverything();
    TypeTree tree = TreeOf(source, "Everything");
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        ReportCapture reports;
        Everything read;
        Read(tree, Write(source, swap), read, "Everything", swap ? uint32_t(kSwapEndianess) : 0u);
        ExpectSame(source, read);
        EXPECT_EQ(reports.Count(), 0u);
    }
}

TEST_F(SafeReadTest, FieldsInAnotherOrderMissingOrExtraAreHandled)
{

    ReorderStored stored;
    ReorderWanted wanted;
    Read(TreeOf(stored, "Thing"), Write(stored), wanted, "Thing");
    EXPECT_EQ(wanted.d, 2.5f);
    EXPECT_EQ(wanted.b, "bee");
    EXPECT_EQ(wanted.e, 77);
    EXPECT_EQ(wanted.a, 1);
}

TEST_F(SafeReadTest, OldFieldNamesFillTheirNewFieldsOfTheirTypeOnly)
{
    OneField<int32_t> old{"m_LodMesh", 1234};
    TypeTree tree = TreeOf(old, "MeshFilter");
    std::vector<uint8_t> data = Write(old);

    OneField<int32_t> mesh{"m_Mesh", -1};
    Read(tree, data, mesh, "MeshFilter");
    EXPECT_EQ(mesh.value, 1234);

    // The rename is registered for MeshFilter and SkinnedMeshRenderer, not for Camera.
    OneField<int32_t> other{"m_Mesh", -1};
    Read(tree, data, other, "Camera");
    EXPECT_EQ(other.value, -1);

    ScriptedMesh scripted;
    Read(tree, data, scripted, "MonoBehaviour");
    EXPECT_EQ(scripted.value, 1234);

    ASSERT_NE(GetRenamedFieldTable(), nullptr);
    const RenamedFieldTable::OldNames* names =
        GetRenamedFieldTable()->FindOldNames("PlatformEffector2D", "m_UseOneWay");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count("m_OneWay"), 1u);
}

TEST_F(SafeReadTest, StoredNumbersConvertToTheExpectedType)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> (*write)(TypeTree& tree, bool swap);
        bool (*check)(SafeReadTest& test, const TypeTree& tree, const std::vector<uint8_t>& data, uint32_t flags);
    };

    // Each case stores one field "v" and reads it back as another type.
#define VORLA_CONVERSION_CASE(StoredType, storedValue, ReadType, initial, expected)                                    \
    Case                                                                                                               \
    {                                                                                                                  \
#StoredType " " #storedValue " as " #ReadType, [](TypeTree & tree, bool swap) {                                \
            OneField<StoredType> f{"v", storedValue};                                                                  \
            GenerateTypeTree(f, "Holder", tree, 0);                                                                    \
            return Write(f, swap);                                                                                     \
        }, [](SafeReadTest & test, const TypeTree& tree, const std::vector <uint8_t>& data, uint32_t flags) {          \
            OneField<ReadType> f{"v", initial};                                                                        \
            test.Read(tree, data, f, "Holder", flags);                                                                 \
            EXPECT_EQ(f.value, expected);                                                                              \
            return f.value == (expected);                                                                              \
        }                                                                                                              \
    }

    const Case cases[] = {
        VORLA_CONVERSION_CASE(uint8_t, 200, int8_t, 0, -56),
        VORLA_CONVERSION_CASE(int16_t, -1, uint32_t, 0, 4294967295u),
        VORLA_CONVERSION_CASE(int32_t, -7, float, 0.f, -7.f),
        VORLA_CONVERSION_CASE(float, 1.5f, double, 0.0, 1.5),
        VORLA_CONVERSION_CASE(double, 1e300, float, 0.f, INFINITY),
        VORLA_CONVERSION_CASE(int32_t, 256, bool, false, true),
        VORLA_CONVERSION_CASE(uint64_t, 0x1FFFFFFFFull, int32_t, 0, -1),
        VORLA_CONVERSION_CASE(int8_t, -2, int64_t, 0, -2),
        VORLA_CONVERSION_CASE(uint16_t, 65535, int64_t, 0, 65535),
        VORLA_CONVERSION_CASE(bool, true, uint16_t, 0, 1),
        // No converter: the field is skipped and keeps its value.
        VORLA_CONVERSION_CASE(int64_t, 5, int32_t, 42, 42),
        VORLA_CONVERSION_CASE(float, 2.f, int32_t, 42, 42),
    };
#undef VORLA_CONVERSION_CASE

    for (const Case& c : cases)
    {
        for (bool swap : {false, true})
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(swap ? "swapped" : "native");
            TypeTree tree;
            std::vector<uint8_t> data = c.write(tree, swap);
            c.check(*this, tree, data, swap ? uint32_t(kSwapEndianess) : 0u);
        }
    }
}

TEST_F(SafeReadTest, ConvertedArrayElementsAndSwappedCounts)
{

    StoredBytes stored;
    WantedInts wanted;
    TypeTree tree = TreeOf(stored, "Holder");
    Read(tree, Write(stored, true), wanted, "Holder", kSwapEndianess);
    EXPECT_EQ(wanted.v, (std::vector<int32_t>{1, 200, 0}));
}

TEST_F(SafeReadTest, ElementCacheWalksForwardAndRestartsBackward)
{
    NameList stored;
    TypeTree tree = TreeOf(stored, "Holder");
    std::vector<uint8_t> data = Write(stored);
    m_Stream = data;
    uint8_t* block = m_Stream.data();
    MemoryCacherReadBlocks cacher(&block, static_cast<int32_t>(m_Stream.size()), 4096);

    SafeReadTransfer t;
    ASSERT_TRUE(t.Init(tree.Root(), 0, data.size(), 0, kMemTempAlloc));
    t.GetCachedReader().InitRead(cacher, 0, data.size());
    ASSERT_EQ(t.BeginField("Base", "Holder", nullptr, true), 1);
    ASSERT_EQ(t.BeginField("names", "vector", nullptr, false), 1);
    uint32_t count = 0;
    ASSERT_TRUE(t.BeginArrayField("Array", "Array", count));
    EXPECT_EQ(count, 7u);

    auto readElement = [&](uint32_t index)
    {
        t.SeekArrayElement(index);
        EngineString value;
        EXPECT_EQ(t.BeginField("data", "string", nullptr, false), 1);
        t.TransferFieldBody(value);
        t.EndField();
        return value;
    };
    // The element index counts the elements entered: 0, 1, 2 in turn, then 5 from the cache, 1 anew.
    EXPECT_EQ(readElement(0), "a");
    EXPECT_EQ(readElement(1), "bb");
    EXPECT_EQ(readElement(2), "ccc");
    EXPECT_EQ(readElement(5), "ffffff");
    EXPECT_EQ(readElement(1), "bb");
    EXPECT_EQ(readElement(6), "g");
    EXPECT_EQ(readElement(7), ""); // past the stored elements: outside the object, reported
    t.EndArrayField();
    t.EndField();
    t.EndField();
    t.GetCachedReader().End();
}

TEST_F(SafeReadTest, VersionsBlobsAndTheReadFlag)
{
    TypeTree tree;
    {
        TypeTreeTransfer t(tree, 0, nullptr, 0);
        t.BeginField("Base", "Holder", nullptr, 0);
        t.DeclareVersion(2);
        int32_t value = 0;
        t.Transfer(value, "value");
        t.TransferBlobSize("blob", 0);
        t.EndField();
    }
    FieldStreamWriter w(true);
    w.Put<int32_t>(11);
    w.Put<uint32_t>(3);
    w.bytes.insert(w.bytes.end(), {0xA1, 0xA2, 0xA3, 0});
    m_Stream = w.bytes;
    uint8_t* block = m_Stream.data();
    MemoryCacherReadBlocks cacher(&block, static_cast<int32_t>(m_Stream.size()), 4096);

    SafeReadTransfer t;
    ASSERT_TRUE(t.Init(tree.Root(), 0, m_Stream.size(), kSwapEndianess, kMemTempAlloc));
    t.GetCachedReader().InitRead(cacher, 0, m_Stream.size());
    ReportCapture reports;
    ASSERT_EQ(t.BeginField("Different", "Holder", nullptr, true), 1);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Entries()[0].message, "name != m_OldBaseType.Name ()");
    EXPECT_TRUE(t.FileVersionEquals(2));
    EXPECT_FALSE(t.FileVersionAtMost(1));
    EXPECT_TRUE(t.FileVersionAtMost(2));
    EXPECT_FALSE(t.FileVersionIsCurrent());
    t.DeclareVersion(2);
    EXPECT_TRUE(t.FileVersionIsCurrent());

    int32_t missing = 5;
    t.Transfer(missing, "absent");
    EXPECT_FALSE(t.DidReadLastField());
    int32_t value = 0;
    t.Transfer(value, "value");
    EXPECT_TRUE(t.DidReadLastField());
    EXPECT_EQ(value, 11);

    uint32_t size = 99;
    t.TransferBlobSize(size, "blob");
    ASSERT_EQ(size, 3u);
    uint8_t bytes[3] = {};
    t.TransferBlobBytes(size, bytes);
    EXPECT_EQ(bytes[0], 0xA1); // blob bytes are never swapped
    EXPECT_EQ(bytes[2], 0xA3);
    t.TransferBlobSize(size, "no blob");
    EXPECT_EQ(size, 0u);
    t.EndField();
    t.GetCachedReader().End();
    EXPECT_EQ(reports.Count(), 1u);
}

TEST_F(SafeReadTest, CorruptDataIsReportedAndLeavesTheRestUnread)
{
    Everything source = FilledEverything();
    TypeTree tree = TreeOf(source, "Everything");
    const std::vector<uint8_t> good = Write(source);

    struct Case
    {
        const char* what;
        void (*corrupt)(std::vector<uint8_t>& data, TypeTree& tree);
        bool refusedTree;
    };

    const Case cases[] = {
        {"a count far past the object",
         [](std::vector<uint8_t>& d, TypeTree&)
         {
             // The name's length follows the fixed fields (1 + 1 + 2 of padding + 2 + 8 + 4 + 8 bytes).
             uint32_t huge = 0x7FFFFFF0u;
             std::memcpy(d.data() + 26, &huge, 4);
         },
         false},
        {"the object cut short", [](std::vector<uint8_t>& d, TypeTree&) { d.resize(d.size() / 2); }, false},
        {"a tree with a bad level order", [](std::vector<uint8_t>&, TypeTree& t) { t.GetNode(3).level = 5; }, true},
        {"an array without its data", [](std::vector<uint8_t>&, TypeTree& t) { t.GetNode(11).isArray = 1; }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data = good;
        TypeTree bad = tree;
        c.corrupt(data, bad);
        ReportCapture reports;
        Everything read;
        read.numbers = {42};
        Read(bad, data, read, "Everything");
        EXPECT_GE(reports.Count(), 1u);
        EXPECT_LE(reports.Count(), 2u); // reported once, however much is left to read
        EXPECT_EQ(read.numbers, std::vector<int32_t>{42}) << "a later field was read from corrupt data";
        if (c.refusedTree)
        {
            EXPECT_FALSE(read.enabled);
        }
        else
        {
            EXPECT_TRUE(read.enabled);
            EXPECT_EQ(read.small, 201);
        }
    }
}

TEST_F(SafeReadTest, NodeDataSizeStepsOverStoredFields)
{
    Everything source = FilledEverything();
    TypeTree tree = TreeOf(source, "Everything");
    std::vector<uint8_t> data = Write(source);
    m_Stream = data;
    uint8_t* block = m_Stream.data();
    MemoryCacherReadBlocks cacher(&block, static_cast<int32_t>(m_Stream.size()), 4096);
    SafeReadTransfer t;
    ASSERT_TRUE(t.Init(tree.Root(), 0, data.size(), 0, kMemTempAlloc));
    t.GetCachedReader().InitRead(cacher, 0, data.size());
    uint64_t position = 0;
    t.NodeDataSize(tree.Root(), position);
    EXPECT_EQ(position, data.size());
    position = 0;
    TypeNodeCursor small = FindTypeNodeByPath(tree.Root(), "small");
    t.NodeDataSize(small, position);
    EXPECT_EQ(position, 4u); // one byte, then aligned
    t.GetCachedReader().End();
}

TEST_F(SafeReadTest, ABlobCountPastTheObjectGivesAnEmptyBlob)
{
    TypeTree tree;
    {
        TypeTreeTransfer t(tree, 0, nullptr, 0);
        t.BeginField("Base", "Holder", nullptr, 0);
        t.TransferBlobSize("blob", 0);
        t.EndField();
    }
    FieldStreamWriter w;
    w.Put<uint32_t>(0x7FFFFFFFu); // far more bytes than follow
    w.Put<uint32_t>(0);
    m_Stream = w.bytes;
    uint8_t* block = m_Stream.data();
    MemoryCacherReadBlocks cacher(&block, static_cast<int32_t>(m_Stream.size()), 4096);
    SafeReadTransfer t;
    ASSERT_TRUE(t.Init(tree.Root(), 0, m_Stream.size(), 0, kMemTempAlloc));
    t.GetCachedReader().InitRead(cacher, 0, m_Stream.size());
    ReportCapture reports;
    ASSERT_EQ(t.BeginField("Base", "Holder", nullptr, true), 1);
    uint32_t size = 5;
    t.TransferBlobSize(size, "blob");
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(reports.Count(), 1u);
    t.EndField();
    t.GetCachedReader().End();
}

TEST_F(SafeReadTest, ElementCountsAreBoundedByTheSmallestElement)
{
    OneField<std::vector<Point>> stored{"points"};
    stored.value = {{7, "seven"}, {8, ""}}; // 16 and 8 bytes; a point takes at least 8
    TypeTree tree = TreeOf(stored, "Holder");
    std::vector<uint8_t> data = Write(stored);
    ASSERT_EQ(data.size(), 4u + 24u);

    for (uint32_t count : {3u, 4u})
    {
        SCOPED_TRACE(count);
        std::memcpy(data.data(), &count, 4);
        ReportCapture reports;
        OneField<std::vector<Point>> read{"points"};
        read.value = {{1, "kept"}};
        Read(tree, data, read, "Holder");
        if (count == 3)
        {
            // Fits the bound: the first two are read, the third lies past the object.
            ASSERT_EQ(read.value.size(), 3u);
            EXPECT_EQ(read.value[0].label, "seven");
            EXPECT_EQ(reports.Count(), 1u);
        }
        else
        {
            ASSERT_EQ(read.value.size(), 1u);
            EXPECT_EQ(read.value[0].label, "kept");
            EXPECT_EQ(reports.Count(), 1u);
        }
    }
}
