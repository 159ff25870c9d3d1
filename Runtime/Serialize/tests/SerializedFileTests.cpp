#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileDump.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/SerializedReference.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32_t kRecordClassID = 297;

// When set, the running class has one more field than the files written without it.
bool g_RecordHasExtraField = false;

// A small serializable class: an int, a float and an aligned 16-bit value (plus, optionally, "d").
class TestRecord : public Object
{
public:
    explicit TestRecord(MemLabelIdentifier label)
        : Object(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kRecordClassID; }

    void Reset() override
    {
        a = -1;
        b = -1.0f;
        c = -1;
        d = -1;
        resetCount++;
    }

    template <class T>
    void TransferFields(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c", kAlignBytesFlag);
        if (g_RecordHasExtraField)
        {
            transfer.Transfer(d, "d");
        }
    }

    void Transfer_TypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.BeginField(CommonName::Base(), "TestRecord", this, 0);
        TransferFields(transfer);
        transfer.EndField();
    }

    void Transfer_SafeRead(SafeReadTransfer& transfer) override
    {
        if (transfer.BeginField(CommonName::Base(), "TestRecord", nullptr, true) == SafeReadTransfer::kNotFound)
        {
            return;
        }
        TransferFields(transfer);
        transfer.EndField();
    }

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override
    {
        CachedWriter& out = transfer.GetCachedWriter();
        WriteCached(out, a);
        WriteCached(out, b);
        WriteCached(out, c);
        transfer.Align();
        if (g_RecordHasExtraField)
        {
            WriteCached(out, d);
        }
    }

    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override
    {
        CachedReader& in = transfer.GetCachedReader();
        ReadCached(in, a);
        ReadCached(in, b);
        ReadCached(in, c);
        transfer.Align();
        if (g_RecordHasExtraField)
        {
            ReadCached(in, d);
        }
    }

    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override
    {
        CachedReader& in = transfer.GetCachedReader();
        ReadCached(in, a);
        ReadCached(in, b);
        ReadCached(in, c);
        a = SwapSerializedBytes(a);
        b = SwapSerializedBytes(b);
        c = SwapSerializedBytes(c);
        transfer.Align();
        if (g_RecordHasExtraField)
        {
            ReadCached(in, d);
            d = SwapSerializedBytes(d);
        }
    }

    int32_t a = 0;
    float b = 0.0f;
    int16_t c = 0;
    int32_t d = 0;
    int resetCount = 0;
};

struct RecordDeleter
{
    void operator()(TestRecord* record) const { DeleteUnregisteredObject(record); }
};

using RecordPtr = std::unique_ptr<TestRecord, RecordDeleter>;

RecordPtr MakeRecord(int32_t a = 0, float b = 0.0f, int16_t c = 0)
{
    static const bool registered = []
    {
        RegisterObjectClass(kRecordClassID, 0, "TestRecord", sizeof(TestRecord), &ProduceObject<TestRecord>, false);
        return true;
    }();
    (void)registered;
    RecordPtr record(static_cast<TestRecord*>(ProduceObject<TestRecord>(kMemBaseObject, 0)));
    record->a = a;
    record->b = b;
    record->c = c;
    return record;
}

SerializedFilePtr OpenBytes(std::vector<uint8_t> bytes, uint32_t flags = 0, size_t blockSize = 64)
{
    SerializedFilePtr file(new SerializedFile());
    if (!file->InitWithReader(std::make_unique<MemoryCacherRead>(std::move(bytes), blockSize, "fixture.assets"),
                              nullptr, flags))
    {
        return nullptr;
    }
    return file;
}

// Builds serialized files byte by byte for one format version, in either byte order, the way the
// format lays them out; an independent encoder, so the reader is not checked against itself.
class FileBuilder
{
public:
    FileBuilder(uint32_t version, bool bigEndian)
        : m_Version(version)
        , m_BigEndian(bigEndian)
    {
    }

    template <class T>
    void Put(std::vector<uint8_t>& out, T value) const
    {
        if (m_BigEndian)
        {
            value = SwapSerializedBytes(value);
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), bytes, bytes + sizeof(T));
    }

    template <class T>
    void Meta(T value)
    {
        Put(m_Meta, value);
    }

    void MetaString(const std::string& text)
    {
        m_Meta.insert(m_Meta.end(), text.c_str(), text.c_str() + text.size() + 1);
    }

    // Alignment of the block as the reader counts it: from the block's first byte.
    void MetaAlign() { m_Meta.resize((m_Meta.size() + 3) & ~size_t(3), 0); }

    // One node-by-node tree node; the caller writes the children right after.
    void NodeRecord(const std::string& type, const std::string& name, int32_t byteSize, int32_t index,
                    uint32_t metaFlags, int32_t childCount)
    {
        MetaString(type);
        MetaString(name);
        Meta(byteSize);
        if (m_Version == 2)
        {
            Meta(int32_t(0));
        }
        if (m_Version == 3)
        {
            Meta(int32_t(0)); // isArray
            Meta(int32_t(1)); // version
        }
        else
        {
            Meta(index);
            Meta(int32_t(0));
            Meta(int32_t(1));
            Meta(int32_t(metaFlags));
        }
        Meta(childCount);
    }

    // A tree as a blob (versions 10 and 12 and later), every field in the file's byte order.
    void BlobTree(const TypeTree& tree)
    {
        Meta(uint32_t(tree.GetNodeCount()));
        Meta(uint32_t(tree.GetStrings().size()));
        for (const TypeTreeNode& node : tree.GetNodes())
        {
            Meta(node.version);
            Meta(node.level);
            Meta(node.isArray);
            Meta(node.typeName);
            Meta(node.fieldName);
            Meta(node.byteSize);
            Meta(node.index);
            Meta(node.metaFlags);
        }
        m_Meta.insert(m_Meta.end(), tree.GetStrings().begin(), tree.GetStrings().end());
    }

    // The tree of TestRecord in the form the version selects.
    void RecordTree()
    {
        if (m_Version == 10 || m_Version >= 12)
        {
            RecordPtr record = MakeRecord();
            TypeTree tree;
            GenerateTypeTree(tree, 0, record.get(), 0,
                             [](void* o, TypeTreeTransfer& t) { static_cast<Object*>(o)->Transfer_TypeTree(t); });
            BlobTree(tree);
        }
        else
        {
            NodeRecord("TestRecord", "Base", 10, 0, 0, 3);
            NodeRecord("SInt32", "a", 4, 1, 0, 0); // old name of "int"
            NodeRecord("float", "b", 4, 2, 0, 0);
            NodeRecord("SInt16", "c", 2, 3, kAlignBytesFlag, 0);
        }
    }

    struct ObjectSpec
    {
        int64_t pathID;
        int32_t classID;
        std::vector<uint8_t> data;
        int32_t byteSizeDelta = 0;
    };

    // A TestRecord's data in the file's byte order.
    std::vector<uint8_t> RecordData(int32_t a, float b, int16_t c) const
    {
        std::vector<uint8_t> out;
        Put(out, a);
        Put(out, b);
        Put(out, c);
        out.resize(12, 0);
        return out;
    }

    // Metadata for the given objects; `withTree` gives the record type its tree.
    void Standard(const std::vector<ObjectSpec>& objects, bool withTree, const std::string& engineVersion = "5.0.4f1",
                  int32_t buildTarget = 9)
    {
        m_Objects = objects;
        if (m_Version >= 7)
        {
            MetaString(engineVersion);
        }
        if (m_Version >= 8)
        {
            Meta(buildTarget);
        }
        if (m_Version >= 13)
        {
            Meta(uint8_t(withTree ? 1 : 0));
        }
        bool types = withTree || m_Version >= 13;
        Meta(int32_t(types ? 1 : 0));
        if (types)
        {
            Meta(kRecordClassID);
            if (m_Version >= 13)
            {
                for (int i = 0; i < 4; ++i)
                {
                    Meta(uint32_t(0));
                }
            }
            if (withTree)
            {
                RecordTree();
            }
        }
        if (m_Version >= 7 && m_Version <= 13)
        {
            Meta(int32_t(0));
        }
        Meta(int32_t(objects.size()));
        // Before version 9 byte ranges count from the file's start, where the header lies.
        uint32_t start = m_Version >= 9 ? 0 : 24;
        for (const ObjectSpec& object : objects)
        {
            if (m_Version >= 14)
            {
                MetaAlign();
                Meta(object.pathID);
            }
            else
            {
                Meta(int32_t(object.pathID));
            }
            Meta(int32_t(start));
            Meta(int32_t(object.data.size()) + object.byteSizeDelta);
            Meta(object.classID);
            Meta(int16_t(object.classID));
            Meta(int16_t(-1));
            if (m_Version >= 15)
            {
                Meta(uint8_t(0));
            }
            start += uint32_t((object.data.size() + 7) & ~size_t(7));
        }
        if (m_Version >= 11)
        {
            Meta(int32_t(0));
        }
        Meta(int32_t(1));
        if (m_Version >= 6)
        {
            MetaString("");
        }
        if (m_Version >= 5)
        {
            for (int i = 0; i < 4; ++i)
            {
                Meta(uint32_t(i));
            }
            Meta(int32_t(3));
        }
        MetaString("sharedassets0.assets");
        if (m_Version >= 5)
        {
            MetaString("");
        }
    }

    std::vector<uint8_t>& MetaBytes() { return m_Meta; }

    // The objects whose data Build places; for metadata written by hand.
    void SetObjects(const std::vector<ObjectSpec>& objects) { m_Objects = objects; }

    // The whole file: header, metadata before the data (version 9 and later) or at the end.
    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> data;
        for (const ObjectSpec& object : m_Objects)
        {
            data.insert(data.end(), object.data.begin(), object.data.end());
            data.resize((data.size() + 7) & ~size_t(7), 0);
        }
        std::vector<uint8_t> file(20, 0);
        auto word = [&](size_t at, uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
            {
                file[at + i] = uint8_t(value >> (24 - 8 * i));
            }
        };
        if (m_Version >= 9)
        {
            file[16] = m_BigEndian ? 1 : 0;
            file.insert(file.end(), m_Meta.begin(), m_Meta.end());
            file.resize((file.size() + 7) & ~size_t(7), 0);
            uint32_t dataOffset = uint32_t(file.size());
            file.insert(file.end(), data.begin(), data.end());
            word(0, uint32_t(m_Meta.size()));
            word(4, uint32_t(file.size()));
            word(8, m_Version);
            word(12, dataOffset);
        }
        else
        {
            file.resize(24, 0);
            file.insert(file.end(), data.begin(), data.end());
            file.push_back(m_BigEndian ? 1 : 0);
            file.insert(file.end(), m_Meta.begin(), m_Meta.end());
            word(0, uint32_t(m_Meta.size() + 1));
            word(4, uint32_t(file.size()));
            word(8, m_Version);
            word(12, 0);
        }
        return file;
    }

private:
    uint32_t m_Version;
    bool m_BigEndian;
    std::vector<uint8_t> m_Meta;
    std::vector<ObjectSpec> m_Objects;
};

bool AnyReportContains(const ReportCapture& capture, const std::string& text)
{
    for (const ReportCapture::Entry& entry : capture.Entries())
    {
        if (entry.message.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Every layout the writer makes: with and without trees, in both byte orders.
struct WrittenLayout
{
    bool withTrees;
    bool bigEndian;
};

const WrittenLayout kWrittenLayouts[] = {{true, false}, {false, false}, {true, true}, {false, true}};

std::string Describe(const WrittenLayout& layout)
{
    return std::string(layout.withTrees ? "with" : "without") + " type trees, " +
           (layout.bigEndian ? "big-endian" : "little-endian");
}

TEST(SerializedFileWriter, WrittenFilesReadBackIdentically)
{
    for (const WrittenLayout& layout : kWrittenLayouts)
    {
        SCOPED_TRACE(Describe(layout));
        const bool withTrees = layout.withTrees;
        RecordPtr first = MakeRecord(7, 1.5f, -3);
        RecordPtr second = MakeRecord(-100, 2.25f, 12);
        RecordPtr third = MakeRecord(65536, -0.5f, 30000);
        SerializedFileWriter writer(withTrees);
        writer.SetBigEndian(layout.bigEndian);
        ASSERT_TRUE(writer.AddObject(9, *second));
        ASSERT_TRUE(writer.AddObject(2, *first));
        ASSERT_TRUE(writer.AddObject(40, *third));
        EXPECT_FALSE(writer.AddObject(9, *third));
        FileIdentifier external;
        external.pathName = "sharedassets1.assets";
        external.type = 2;
        external.guid[2] = 5;
        EXPECT_EQ(writer.AddExternal(external), 1);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));

        SerializedFilePtr file = OpenBytes(bytes);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetHeader().version, 15u);
        EXPECT_EQ(file->GetHeader().fileSize, bytes.size());
        EXPECT_EQ(file->IsSwapped(), layout.bigEndian);
        EXPECT_EQ(file->HasTypeTrees(), withTrees);
        EXPECT_EQ(file->GetEngineVersion(), "5.0.4f1");
        ASSERT_EQ(file->GetObjects().size(), 3u);
        EXPECT_EQ(file->GetObjects()[0].localID, 2);
        EXPECT_EQ(file->GetObjects()[2].localID, 40);
        EXPECT_EQ(file->GetHighestID(), 40);
        for (const SerializedFile::ObjectInfo& info : file->GetObjects())
        {
            EXPECT_EQ(info.byteStart % 8, 0);
            EXPECT_EQ(info.byteSize, 12);
        }
        ASSERT_EQ(file->GetExternals().size(), 1u);
        EXPECT_EQ(file->GetExternals()[0].pathName, "sharedassets1.assets");
        EXPECT_EQ(file->GetExternals()[0].guid[2], 5u);

        const TestRecord* originals[] = {first.get(), second.get(), third.get()};
        const int64_t ids[] = {2, 9, 40};
        for (int i = 0; i < 3; ++i)
        {
            RecordPtr read = MakeRecord();
            const TypeTree* stored = nullptr;
            bool withTypeTree = true;
            file->ReadObject(ids[i], true, &stored, &withTypeTree, *read);
            EXPECT_FALSE(withTypeTree); // equal trees or none: the binary or swapped read
            EXPECT_EQ(stored != nullptr, withTrees);
            EXPECT_TRUE(read->IsPersistent());
            EXPECT_EQ(read->a, originals[i]->a);
            EXPECT_EQ(read->b, originals[i]->b);
            EXPECT_EQ(read->c, originals[i]->c);
        }
    }
}

TEST(SerializedFileReader, DifferingTreeMovesTheTypeToTheCheckedRead)
{
    RecordPtr original = MakeRecord(11, 3.0f, 4);
    SerializedFileWriter writer(true);
    writer.AddObject(1, *original);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    SerializedFilePtr file = OpenBytes(bytes);
    ASSERT_NE(file, nullptr);

    g_RecordHasExtraField = true;
    RecordPtr read = MakeRecord(0, 0.0f, 0);
    bool withTypeTree = false;
    file->ReadObject(1, false, nullptr, &withTypeTree, *read);
    g_RecordHasExtraField = false;
    EXPECT_TRUE(withTypeTree);
    EXPECT_EQ(read->resetCount, 1);
    EXPECT_EQ(read->a, 11);
    EXPECT_EQ(read->c, 4);
    EXPECT_EQ(read->d, -1); // missing in the file: keeps its default
    EXPECT_EQ(file->GetTypes().at(kRecordClassID).layoutMatch, 1);

    // An unknown id leaves the object alone.
    read->a = 99;
    withTypeTree = true;
    file->ReadObject(5, false, nullptr, &withTypeTree, *read);
    EXPECT_FALSE(withTypeTree);
    EXPECT_EQ(read->a, 99);
}

TEST(SerializedFileReader, HandBuiltVersionsRead)
{
    struct Case
    {
        uint32_t version;
        bool bigEndian;
        bool withTree;
        bool expectCheckedRead;
    };

    const Case cases[] = {
        {5, false, true, false},
        {8, false, true, false},
        {9, false, true, false},
        {10, false, true, false},
        {11, false, true, false},
        {12, false, true, false},
        {13, false, false, false},
        {13, false, true, false},
        {14, false, true, false},
        {15, false, false, false},
        {9, true, false, false},
        {15, true, false, false},
        // A big-endian file whose trees equal the class's own still reads through the swapped read.
        {14, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.bigEndian ? " big-endian" : "")
                                        << (c.withTree ? " with trees" : ""));
        FileBuilder builder(c.version, c.bigEndian);
        builder.Standard({{3, kRecordClassID, builder.RecordData(21, 0.75f, -8)},
                          {70000, kRecordClassID, builder.RecordData(-5, 8.0f, 1000)}},
                         c.withTree);
        ReportCapture capture;
        SerializedFilePtr file = OpenBytes(builder.Build());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(capture.Count(), 0u);
        EXPECT_EQ(file->IsSwapped(), c.bigEndian);
        EXPECT_EQ(file->HasTypeTrees(), c.withTree);
        ASSERT_EQ(file->GetObjects().size(), 2u);
        ASSERT_EQ(file->GetExternals().size(), 1u);
        EXPECT_EQ(file->GetExternals()[0].pathName, "sharedassets0.assets");
        if (c.version >= 5)
        {
            EXPECT_EQ(file->GetExternals()[0].guid[3], 3u);
            EXPECT_EQ(file->GetExternals()[0].type, 3);
        }
        if (c.withTree)
        {
            const TypeTree* tree = file->GetTypeTreeOfObject(3);
            ASSERT_NE(tree, nullptr);
            EXPECT_STREQ(tree->Root().FirstChild().TypeName(), "int");
        }
        RecordPtr read = MakeRecord();
        bool withTypeTree = true;
        file->ReadObject(70000, true, nullptr, &withTypeTree, *read);
        EXPECT_EQ(withTypeTree, c.expectCheckedRead);
        EXPECT_EQ(read->a, -5);
        EXPECT_EQ(read->b, 8.0f);
        EXPECT_EQ(read->c, 1000);
        EXPECT_EQ(capture.Count(), 0u);
    }
}

TEST(SerializedFileReader, RefusesBadHeadersAndMetadata)
{
    auto standard = [](uint32_t version, bool withTree = true)
    {
        FileBuilder builder(version, false);
        builder.Standard({{1, kRecordClassID, builder.RecordData(1, 1.0f, 1)}}, withTree);
        return builder.Build();
    };
    auto setWord = [](std::vector<uint8_t> bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
        {
            bytes[at + i] = uint8_t(value >> (24 - 8 * i));
        }
        return bytes;
    };
    std::vector<uint8_t> good = standard(15);
    ASSERT_NE(OpenBytes(good), nullptr);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason; // the open error names this
    };

    FileBuilder wrongTarget(15, false);
    wrongTarget.Standard({}, true, "5.0.4f1", 8);
    FileBuilder wrongVersion(15, false);
    wrongVersion.Standard({{1, kRecordClassID, wrongVersion.RecordData(1, 1.0f, 1)}}, false, "4.6.1f1");
    FileBuilder outside(15, false);
    outside.Standard({{1, kRecordClassID, outside.RecordData(1, 1.0f, 1), 64}}, true);
    std::vector<uint8_t> truncated = good;
    truncated.resize(30);

    // The first object's data starts right after the metadata; an offset before that end makes
    // header or metadata bytes read as object values.
    const uint32_t metadataEnd = 20 + (uint32_t(good[0]) << 24 | uint32_t(good[1]) << 16 | good[2] << 8 | good[3]);

    const Case cases[] = {
        {"empty", {}, "fewer than the 20-byte header"},
        {"version 1", setWord(good, 8, 1), "format version 1 is out of range"},
        {"version 16", setWord(good, 8, 16), "format version 16 is out of range"},
        {"metadata size all ones", setWord(good, 0, 0xFFFFFFFFu), "all 32 bits set"},
        {"metadata size past the file", setWord(good, 0, uint32_t(good.size())), "does not fit the file size"},
        {"file size beyond the stream", setWord(good, 4, uint32_t(good.size() + 1)), "does not match"},
        {"data offset beyond the file size", setWord(good, 12, uint32_t(good.size() + 1)), "lies outside the file"},
        {"data offset inside the metadata", setWord(good, 12, metadataEnd - 4), "inside the header or metadata"},
        {"data offset inside the header", setWord(good, 12, 12), "inside the header or metadata"},
        {"stream cut short", truncated, "does not match"},
        {"metadata ends inside a field", setWord(good, 0, 40), "the metadata block ends inside its type table"},
        {"empty metadata block", setWord(good, 0, 0), "ends inside its engine version text"},
        {"endianness byte 2",
         [&]
         {
             auto b = good;
             b[16] = 2;
             return b;
         }(),
         "the endianness byte is 2"},
        {"old version with empty metadata", setWord(standard(8), 0, 0), "metadata size 0 does not fit"},
        {"build target", wrongTarget.Build(), "File's Build target is: 8\n"},
        {"engine version", wrongVersion.Build(),
         "Invalid serialized file version. File: \"fixture.assets\". Expected version: 5.0.4f1. Actual version: "
         "4.6.1f1."},
        {"object past the file", outside.Build(), "lies outside the file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReportCapture capture;
        SerializedFilePtr file(new SerializedFile());
        EXPECT_FALSE(
            file->InitWithReader(std::make_unique<MemoryCacherRead>(c.bytes, 64, "fixture.assets"), nullptr, 0));
        const std::string reason = file->GetOpenError().c_str();
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        // Every refusal is reported once, with the reason.
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_NE(capture.Entries()[0].message.find(reason), std::string::npos) << capture.Entries()[0].message;
    }
    // A good file opens with no reason left.
    SerializedFilePtr reopened(new SerializedFile());
    EXPECT_TRUE(reopened->InitWithReader(std::make_unique<MemoryCacherRead>(good, 64, "fixture.assets"), nullptr, 0));
    EXPECT_TRUE(reopened->GetOpenError().empty());

    // An engine version with a line feed is accepted when the text after it is "2"; built-in
    // resources files are never checked.
    FileBuilder lineFeed(15, false);
    lineFeed.Standard({{1, kRecordClassID, lineFeed.RecordData(1, 1.0f, 1)}}, false, "anything\n2");
    EXPECT_NE(OpenBytes(lineFeed.Build()), nullptr);
    EXPECT_NE(OpenBytes(wrongVersion.Build(), kBuiltinResourcesFile), nullptr);
}

TEST(SerializedFileReader, NodeTreeChildCountAndDepthLimits)
{
    // A version 11 tree whose root has `children` int fields, or a chain `depth` nodes deep.
    auto build = [](int32_t children, int32_t depth)
    {
        FileBuilder builder(11, false);
        builder.MetaString("5.0.4f1");
        builder.Meta(int32_t(9));
        builder.Meta(int32_t(1));
        builder.Meta(kRecordClassID);
        for (int32_t level = 0; level < depth; ++level)
        {
            builder.NodeRecord("Chain", "link", -1, level, 0, 1);
        }
        builder.NodeRecord("TestRecord", "Base", -1, 0, 0, children);
        for (int32_t i = 0; i < children; ++i)
        {
            builder.NodeRecord("int", "x", 4, i + 1, 0, 0);
        }
        builder.Meta(int32_t(0)); // unused word
        builder.Meta(int32_t(0)); // objects
        builder.Meta(int32_t(0)); // script types
        builder.Meta(int32_t(0)); // externals
        builder.MetaString("");
        return builder.Build();
    };

    const struct
    {
        int32_t children;
        int32_t depth;
        bool opens;
    } cases[] = {{5000, 0, true}, {5001, 0, false}, {0, 49, true}, {0, 50, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.children << " children at depth " << c.depth);
        ReportCapture capture;
        SerializedFilePtr file = OpenBytes(build(c.children, c.depth));
        EXPECT_EQ(file != nullptr, c.opens);
        EXPECT_EQ(AnyReportContains(capture, "Fatal error while reading file. Header is invalid!"), !c.opens);
    }
}

TEST(SerializedFileReader, BinaryReadThatConsumesLessReportsBothSizes)
{
    FileBuilder builder(15, false);
    // Stored size 16 for a record whose read takes 12 bytes.
    builder.Standard({{1, kRecordClassID, builder.RecordData(5, 1.0f, 2), 4}}, false);
    std::vector<uint8_t> bytes = builder.Build();
    bytes.resize(bytes.size() + 8, 0);
    bytes[7] = uint8_t(bytes.size()); // file size (fits one byte in this small file)
    ASSERT_LT(bytes.size(), 256u);
    SerializedFilePtr file = OpenBytes(bytes);
    ASSERT_NE(file, nullptr);
    ReportCapture capture;
    RecordPtr read = MakeRecord();
    file->ReadObject(1, false, nullptr, nullptr, *read);
    EXPECT_TRUE(AnyReportContains(capture, "Mismatched serialization in the builtin class 'TestRecord'. (Read 12 "
                                           "bytes but expected 16 bytes)"));
    EXPECT_EQ(read->a, 5);
}

TEST(SerializedFileReader, PatchesRenamedClassIDs)
{
    FileBuilder builder(15, false);
    builder.Standard({{1, 243, builder.RecordData(0, 0.0f, 0)}, {2, 241, builder.RecordData(0, 0.0f, 0)}}, true);
    SerializedFilePtr file = OpenBytes(builder.Build());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetClassID(1), 273);
    EXPECT_EQ(file->GetClassID(2), 240);
    EXPECT_EQ(file->GetClassID(3), -1);
}

TEST(SerializedFileDump, PrintsHeaderTypesAndFieldValues)
{
    RecordPtr record = MakeRecord(42, 0.5f, -7);
    SerializedFileWriter writer(true);
    writer.AddObject(3, *record);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    SerializedFilePtr file = OpenBytes(bytes);
    ASSERT_NE(file, nullptr);
    std::string text;
    DumpSerializedFile(*file, text);
    EXPECT_NE(text.find("header: version 15"), std::string::npos) << text;
    EXPECT_NE(text.find("little-endian"), std::string::npos);
    EXPECT_NE(text.find("type 297 (TestRecord)"), std::string::npos) << text;
    EXPECT_NE(text.find("object 3: class 297"), std::string::npos) << text;
    EXPECT_NE(text.find("int a = 42\n"), std::string::npos) << text;
    EXPECT_NE(text.find("float b = 0.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SInt16 c = -7\n"), std::string::npos) << text;

    // A big-endian file without trees dumps its objects' bytes.
    FileBuilder builder(15, true);
    builder.Standard({{1, kRecordClassID, builder.RecordData(1, 1.0f, 1)}}, false);
    file = OpenBytes(builder.Build());
    ASSERT_NE(file, nullptr);
    text.clear();
    DumpSerializedFile(*file, text);
    EXPECT_NE(text.find("big-endian"), std::string::npos);
    EXPECT_NE(text.find("0000: 00 00 00 01 3f 80 00 00 00 01"), std::string::npos) << text;
    EXPECT_NE(text.find("1: \"sharedassets0.assets\" type 3"), std::string::npos) << text;
}

namespace
{
constexpr int32_t kLinkClassID = 296;
constexpr int16_t kScriptComponentClassID = 114;

template <class T>
struct ObjectDeleter
{
    void operator()(T* object) const { DeleteUnregisteredObject(object); }
};

template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectDeleter<T>>;

// Every transfer kind through the generic field steps, so the references take the PPtr paths.
template <class Derived>
class GenericRecord : public Object
{
public:
    using Object::Object;

    void Transfer_TypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.BeginField(CommonName::Base(), Derived::kTypeName, this, 0);
        static_cast<Derived*>(this)->TransferFields(transfer);
        transfer.EndField();
    }

    void Transfer_SafeRead(SafeReadTransfer& transfer) override
    {
        if (transfer.BeginField(CommonName::Base(), Derived::kTypeName, nullptr, true) != SafeReadTransfer::kNotFound)
        {
            static_cast<Derived*>(this)->TransferFields(transfer);
            transfer.EndField();
        }
    }

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override
    {
        static_cast<Derived*>(this)->TransferFields(transfer);
    }

    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override
    {
        static_cast<Derived*>(this)->TransferFields(transfer);
    }

    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override
    {
        static_cast<Derived*>(this)->TransferFields(transfer);
    }
};

// An object with references to an object of its own file, of two other files, to an object no
// file knows, and none.
class LinkRecord : public GenericRecord<LinkRecord>
{
public:
    static constexpr const char* kTypeName = "LinkRecord";

    using GenericRecord::GenericRecord;

    int32_t ClassIDOfInstance() const override { return kLinkClassID; }

    template <class T>
    void TransferFields(T& transfer)
    {
        transfer.Transfer(same, "same");
        transfer.Transfer(named, "named");
        transfer.Transfer(resolved, "resolved");
        transfer.Transfer(unknown, "unknown");
        transfer.Transfer(none, "none");
    }

    PPtr<Object> same;
    PPtr<Object> named;
    PPtr<Object> resolved;
    PPtr<Object> unknown;
    PPtr<Object> none;
};

// Registered and deleted through the object model, so that it has an instance id.
struct RegisteredDeleter
{
    void operator()(Object* object) const { DeleteObjectNow(object); }
};

std::unique_ptr<LinkRecord, RegisteredDeleter> MakeRegisteredLink()
{
    static const bool registered = []
    {
        RegisterObjectClass(kLinkClassID, 0, "LinkRecord", sizeof(LinkRecord), &ProduceObject<LinkRecord>, false);
        return true;
    }();
    (void)registered;
    return std::unique_ptr<LinkRecord, RegisteredDeleter>(
        static_cast<LinkRecord*>(CreateObjectByClassID(kLinkClassID, 0, kMemBaseObject)));
}

// Reads (file id, path id) as file id * 100000 + path id, and remembers what it was asked.
class RecordingTranslator final : public SerializedReferenceTranslator
{
public:
    RecordingTranslator()
        : m_Previous(SetSerializedReferenceTranslator(this))
    {
    }

    ~RecordingTranslator() override { SetSerializedReferenceTranslator(m_Previous); }

    void InstanceIDToSerializedReference(int32_t, int32_t& fileID, int64_t& pathID) override
    {
        fileID = -1;
        pathID = -1;
    }

    int32_t SerializedReferenceToInstanceID(int32_t fileID, int64_t pathID) override
    {
        return static_cast<int32_t>(fileID * 100000 + pathID);
    }

private:
    SerializedReferenceTranslator* m_Previous;
};

// A script component: a few fields of the component, the script reference, then the script's own
// field. With g_ScriptNameFirst a variable-size field comes before the reference.
bool g_ScriptNameFirst = false;

class ScriptRecord : public GenericRecord<ScriptRecord>
{
public:
    static constexpr const char* kTypeName = "MonoBehaviour";

    using GenericRecord::GenericRecord;

    int32_t ClassIDOfInstance() const override { return kScriptComponentClassID; }

    template <class T>
    void TransferFields(T& transfer)
    {
        if (g_ScriptNameFirst)
        {
            transfer.Transfer(name, "m_Name");
        }
        transfer.Transfer(other, "m_Other");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(value, "value");
    }

    EngineString name;
    int32_t other = 0;
    uint8_t enabled = 0;
    PPtr<Object> script;
    int32_t value = 0;
};

ObjectPtr<ScriptRecord> MakeScript(int32_t value)
{
    ObjectPtr<ScriptRecord> script(static_cast<ScriptRecord*>(ProduceObject<ScriptRecord>(kMemBaseObject, 0)));
    script->value = value;
    return script;
}

FileIdentifier External(const char* path)
{
    FileIdentifier identifier;
    identifier.pathName = path;
    return identifier;
}
} // namespace

TEST(SerializedFileWriter, ReferencesGoThroughTheFilesOwnIDTable)
{
    RecordingTranslator reader;
    auto first = MakeRegisteredLink();
    auto second = MakeRegisteredLink();
    const int32_t kNamed = 5000;
    const int32_t kResolved = 6000;
    const int32_t kUnknown = 7000;
    first->same.SetInstanceID(second->GetInstanceID());
    second->same.SetInstanceID(first->GetInstanceID());
    for (LinkRecord* record : {first.get(), second.get()})
    {
        record->named.SetInstanceID(kNamed);
        record->resolved.SetInstanceID(kResolved);
        record->unknown.SetInstanceID(kUnknown);
    }

    for (const WrittenLayout& layout : kWrittenLayouts)
    {
        SCOPED_TRACE(Describe(layout));
        const bool withTrees = layout.withTrees;
        SerializedFileWriter writer(withTrees);
        writer.SetBigEndian(layout.bigEndian);
        ASSERT_TRUE(writer.AddObject(20, *second));
        ASSERT_TRUE(writer.AddObject(10, *first));
        EXPECT_EQ(writer.AddExternalObject(kNamed, External("sharedassets3.assets"), 77), 1);
        int resolverCalls = 0;
        writer.SetExternalResolver(
            [&](int32_t instanceID, FileIdentifier& file, int64_t& pathID)
            {
                ++resolverCalls;
                if (instanceID != kResolved)
                {
                    return false;
                }
                file = External("level1");
                pathID = 5;
                return true;
            });

        ReportCapture capture;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        // Each unresolved object is asked for and reported once, and the translator is restored.
        EXPECT_EQ(resolverCalls, 2);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_NE(capture.Entries()[0].message.find("instance 7000"), std::string::npos);
        EXPECT_EQ(&GetSerializedReferenceTranslator(), &reader);
        // The resolver's files belong to the write: the writer itself is unchanged.
        std::vector<uint8_t> again;
        ASSERT_TRUE(writer.WriteToMemory(again));
        EXPECT_EQ(again, bytes);

        SerializedFilePtr file = OpenBytes(bytes);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetExternals().size(), 2u);
        EXPECT_EQ(file->GetExternal(0).pathName, "sharedassets3.assets");
        EXPECT_EQ(file->GetExternal(1).pathName, "level1");

        const struct
        {
            int64_t localID;
            int32_t same;
        } objects[] = {{10, 20}, {20, 10}};

        for (const auto& o : objects)
        {
            ObjectPtr<LinkRecord> read(static_cast<LinkRecord*>(ProduceObject<LinkRecord>(kMemBaseObject, 0)));
            bool checked = true;
            file->ReadObject(o.localID, false, nullptr, &checked, *read);
            EXPECT_FALSE(checked);
            EXPECT_EQ(read->same.GetInstanceID(), o.same);
            EXPECT_EQ(read->named.GetInstanceID(), 100077);
            EXPECT_EQ(read->resolved.GetInstanceID(), 200005);
            EXPECT_EQ(read->unknown.GetInstanceID(), 0);
            EXPECT_EQ(read->none.GetInstanceID(), 0);
        }

        if (withTrees)
        {
            std::string text;
            DumpSerializedFile(*file, text);
            EXPECT_NE(text.find("PPtr<Object> same = file 0, path 20\n"), std::string::npos) << text;
            EXPECT_NE(text.find("PPtr<Object> named = file 1, path 77 (\"sharedassets3.assets\")\n"), std::string::npos)
                << text;
            EXPECT_NE(text.find("2: \"level1\""), std::string::npos) << text;
        }
    }
}

TEST(SerializedFileWriter, ScriptComponentsStoreTheirScriptTypes)
{
    RecordingTranslator reader;
    ObjectPtr<ScriptRecord> first = MakeScript(11);
    ObjectPtr<ScriptRecord> second = MakeScript(22);
    ObjectPtr<ScriptRecord> terrain = MakeScript(33);
    RecordPtr record = MakeRecord(4, 4.0f, 4);

    for (bool withTrees : {true, false})
    {
        SCOPED_TRACE(withTrees ? "with type trees" : "without type trees");
        SerializedFileWriter writer(withTrees);
        const int16_t local = writer.AddScriptType({0, 500});
        EXPECT_EQ(writer.AddScriptType({0, 500}), local);
        // The built-in terrain script of the default resources makes a terrain component.
        const int16_t builtin = writer.AddScriptType({1, 12000});
        EXPECT_NE(builtin, local);
        EXPECT_FALSE(writer.AddObject(9, *first, 2));
        ASSERT_TRUE(writer.AddObject(1, *first, local));
        ASSERT_TRUE(writer.AddObject(2, *second, local));
        ASSERT_TRUE(writer.AddObject(3, *terrain, builtin));
        ASSERT_TRUE(writer.AddObject(4, *record));

        // The script type names an external file that is not there yet.
        {
            ReportCapture capture;
            std::vector<uint8_t> bytes;
            EXPECT_FALSE(writer.WriteToMemory(bytes));
            EXPECT_TRUE(AnyReportContains(capture, "names external file 1 of 0"));
        }
        writer.AddExternal(External("library/vorla default resources"));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));

        SerializedFilePtr file = OpenBytes(bytes);
        ASSERT_NE(file, nullptr);
        const SerializedFile::TypeMap& types = file->GetTypes();
        EXPECT_EQ(types.size(), 3u);
        EXPECT_EQ(types.count(SerializedFileWriter::ScriptTypeID(local)), 1u);
        EXPECT_EQ(types.count(SerializedFileWriter::ScriptTypeID(builtin)), 1u);
        const SerializedScriptType expectedScripts[] = {{0, 500}, {1, 12000}};
        ASSERT_EQ(file->GetScriptTypes().size(), 2u);
        EXPECT_EQ(file->GetScriptTypes()[0], expectedScripts[0]);
        EXPECT_EQ(file->GetScriptTypes()[1], expectedScripts[1]);

        const SerializedFile::ObjectInfo* info = file->FindObject(2);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->typeID, SerializedFileWriter::ScriptTypeID(local));
        EXPECT_EQ(info->classID, kScriptComponentClassID);
        int32_t classID = 0;
        SerializedScriptType script;
        MemLabelIdentifier label = kMemDefault;
        ASSERT_TRUE(file->GetProduceData(2, classID, script, label));
        EXPECT_EQ(classID, kScriptComponentClassID);
        EXPECT_EQ(script, expectedScripts[0]);
        ASSERT_TRUE(file->GetProduceData(3, classID, script, label));
        EXPECT_EQ(classID, 218);
        EXPECT_EQ(script, (SerializedScriptType{-1, 0}));

        // A script type's tree is never compared with a class's: with trees it is the checked read.
        ObjectPtr<ScriptRecord> read = MakeScript(0);
        bool checked = !withTrees;
        file->ReadObject(2, false, nullptr, &checked, *read);
        EXPECT_EQ(checked, withTrees);
        EXPECT_EQ(read->value, 22);

        std::string text;
        DumpSerializedFile(*file, text);
        EXPECT_NE(text.find("script types: 2\n  file 0, local id 500\n  file 1, local id 12000\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("object 1: class 114 (MonoBehaviour), type -1, start"), std::string::npos) << text;
        EXPECT_NE(text.find("script type 0 (file 0, local id 500), flags 0\n"), std::string::npos) << text;
    }
}

TEST(SerializedFileReader, Version10ScriptTypesComeFromTheStoredScriptReference)
{
    // Three script components of version 10 (no script-type table): the script reference sits
    // after an int and an aligned byte, at offset 8.
    auto build = [](bool bigEndian, bool nameFirst, int32_t secondFileIndex)
    {
        FileBuilder builder(10, bigEndian);
        g_ScriptNameFirst = nameFirst;
        ObjectPtr<ScriptRecord> script = MakeScript(0);
        TypeTree tree;
        GenerateTypeTree(tree, 0, script.get(), 0,
                         [](void* o, TypeTreeTransfer& t) { static_cast<Object*>(o)->Transfer_TypeTree(t); });
        g_ScriptNameFirst = false;
        auto data = [&](int32_t fileIndex, int32_t localID)
        {
            std::vector<uint8_t> out;
            builder.Put(out, int32_t(1)); // m_Other
            builder.Put(out, int32_t(1)); // m_Enabled and its padding
            builder.Put(out, fileIndex);
            builder.Put(out, localID);
            builder.Put(out, int32_t(0));
            builder.Put(out, int32_t(99)); // value
            return out;
        };
        std::vector<FileBuilder::ObjectSpec> objects = {{1, kScriptComponentClassID, data(0, 500)},
                                                        {2, kScriptComponentClassID, data(secondFileIndex, 33)},
                                                        {3, kScriptComponentClassID, data(0, 500)}};
        builder.SetObjects(objects);
        builder.MetaString("5.0.4f1");
        builder.Meta(int32_t(9));
        builder.Meta(int32_t(1));
        builder.Meta(int32_t(kScriptComponentClassID));
        builder.BlobTree(tree);
        builder.Meta(int32_t(0)); // unused word
        builder.Meta(int32_t(objects.size()));
        int32_t start = 0;
        for (const FileBuilder::ObjectSpec& object : objects)
        {
            builder.Meta(int32_t(object.pathID));
            builder.Meta(start);
            builder.Meta(int32_t(object.data.size()));
            builder.Meta(int32_t(kScriptComponentClassID));
            builder.Meta(int16_t(kScriptComponentClassID));
            builder.Meta(int16_t(0)); // unused
            start += int32_t((object.data.size() + 7) & ~size_t(7));
        }
        builder.Meta(int32_t(1));
        builder.MetaString("");
        for (int i = 0; i < 4; ++i)
        {
            builder.Meta(uint32_t(0));
        }
        builder.Meta(int32_t(2));
        builder.MetaString("sharedassets1.assets");
        builder.MetaString("");
        return builder.Build();
    };

    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        SerializedFilePtr file = OpenBytes(build(bigEndian, false, 1));
        ASSERT_NE(file, nullptr);
        const SerializedScriptType expected[] = {{0, 500}, {1, 33}};
        ASSERT_EQ(file->GetScriptTypes().size(), 2u);
        EXPECT_EQ(file->GetScriptTypes()[0], expected[0]);
        EXPECT_EQ(file->GetScriptTypes()[1], expected[1]);
        EXPECT_EQ(file->FindObject(1)->scriptTypeIndex, 0);
        EXPECT_EQ(file->FindObject(2)->scriptTypeIndex, 1);
        EXPECT_EQ(file->FindObject(3)->scriptTypeIndex, 0);
    }

    const struct
    {
        const char* what;
        bool nameFirst;
        int32_t secondFileIndex;
    } refused[] = {{"variable-size field before the reference", true, 1}, {"reference to a file not listed", false, 2}};

    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.what);
        ReportCapture capture;
        EXPECT_EQ(OpenBytes(build(false, c.nameFirst, c.secondFileIndex)), nullptr);
        EXPECT_TRUE(AnyReportContains(capture, "Script extraction failure"));
    }
}

TEST(SerializedFileWriter, BigEndianNeedsATreeThatDescribesTheData)
{
    // Its tree has no field, but its data has a value.
    class UndescribedRecord : public Object
    {
    public:
        using Object::Object;

        int32_t ClassIDOfInstance() const override { return 295; }

        void Transfer_TypeTree(TypeTreeTransfer& transfer) override
        {
            transfer.BeginField(CommonName::Base(), "UndescribedRecord", this, 0);
            transfer.EndField();
        }

        void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override
        {
            int32_t value = 1;
            WriteCached(transfer.GetCachedWriter(), value);
        }
    };

    ObjectPtr<UndescribedRecord> record(
        static_cast<UndescribedRecord*>(ProduceObject<UndescribedRecord>(kMemBaseObject, 0)));
    SerializedFileWriter writer(false);
    writer.AddObject(1, *record);
    std::vector<uint8_t> bytes = {1, 2, 3};
    EXPECT_TRUE(writer.WriteToMemory(bytes));
    writer.SetBigEndian(true);
    ReportCapture capture;
    std::vector<uint8_t> kept = bytes;
    EXPECT_FALSE(writer.WriteToMemory(bytes));
    EXPECT_EQ(bytes, kept);
    EXPECT_TRUE(AnyReportContains(capture, "cannot be written big-endian"));
}
