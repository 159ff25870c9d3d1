#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/tests/AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ManifestTest = BundleTest;

// The caller owns the result and has to delete it with DeleteObjectNow.
AssetBundleManifest& NewManifest()
{
    return *static_cast<AssetBundleManifest*>(CreateObjectByClassID(AssetBundleManifest::kClassID, 0, kMemBaseObject));
}

// A manifest record without the variant table, as an older writer might store it.
class ManifestWithoutVariants final : public NamedObject
{
public:
    explicit ManifestWithoutVariants(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    // Returns the real manifest's class id, so the file names that type and the reader creates an
    // AssetBundleManifest from the record.
    int32_t ClassIDOfInstance() const override { return AssetBundleManifest::kClassID; }

    // The data and the type tree go through the same Transfer template, so the description cannot
    // drift from the bytes it describes.
    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }

    void Transfer_TypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.BeginField(CommonName::Base(), "AssetBundleManifest", this, 0);
        Transfer(transfer);
        transfer.EndField();
    }

    // Lays out one table entry as a pair of an integer and a string. The type string and the two
    // field names have to match what the reader expects of a pair.
    struct Name
    {
        int32_t first = 0;
        EngineString second;

        static const char* GetTypeString() { return "pair"; }

        template <class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };

    // The info table is left out as well as the variant table, so a name table with the single
    // entry 4, "levels" is all that follows the base fields.
    template <class T>
    void Transfer(T& transfer)
    {
        NamedObject::Transfer(transfer);
        std::vector<Name> names{{4, "levels"}};
        transfer.Transfer(names, "AssetBundleNames");
    }

protected:
    // Being protected, it rules out a plain delete from the tests, which use
    // DeleteUnregisteredObject instead.
    ~ManifestWithoutVariants() override = default;
};

// Writes the object at local id 1 of a file, opens it and reads the object back.
Object* WriteAndRead(Object& object, bool trees, bool bigEndian, const std::string& name)
{
    SerializedFileWriter writer(trees);
    // The byte order has to be chosen before WriteToMemory produces the bytes.
    writer.SetBigEndian(bigEndian);
    writer.AddObject(1, object);
    std::vector<uint8_t> bytes;
    // A fatal assertion cannot be used in a function that returns a value, so failures here are
    // recorded and the callers check the returned pointer.
    EXPECT_TRUE(writer.WriteToMemory(bytes));
    FileSystem::Get().MountMemoryFileSystem();
    const std::string file = "mem:/" + name;
    EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), file.c_str()));
    // A stream stays loaded for the process: each call opens its own archive, also on a repeated run.
    static int s_Opened = 0;
    // If "manifest-checked" is the first name passed in, the path is
    // "archive:/CAB-manifest-checked-1/CAB-manifest-checked". The counter is shared by all
    // callers.
    const std::string path = "archive:/CAB-" + name + "-" + std::to_string(++s_Opened) + "/CAB-" + name;
    EXPECT_TRUE(GetPersistentManager().LoadExternalStream(path.c_str(), file.c_str(), 256, 0, -1));
    return DereferenceInstanceID(IDInFile(path, 1));
}

// Fills the 16 bytes with consecutive values, so 1 gives 1 to 16 and 40 gives 40 to 55. As the
// bytes differ, a reordered or shifted hash would not compare equal.
Hash128 SequenceHash(uint8_t first)
{
    Hash128 hash;
    for (uint8_t i = 0; i < 16; ++i)
    {
        hash.hashData.bytes[i] = uint8_t(first + i);
    }
    return hash;
}
} // namespace

TEST_F(ManifestTest, TablesKeepTheirStoredOrderInEveryForm)
{
    AssetBundleManifest& fresh = NewManifest();
    EXPECT_EQ(fresh.GetHideFlags(), 61u);
    EXPECT_TRUE(fresh.AssetBundleNames.empty() && fresh.AssetBundleInfos.empty() &&
                fresh.AssetBundlesWithVariant.empty());
    fresh.SetName("manifest");
    // The keys are deliberately out of order, 7 before 2, so a reader that sorted the tables would
    // fail the checks by index below.
    fresh.AssetBundleNames = {{7, SharedString("zeta")}, {2, SharedString("alpha")}};
    fresh.AssetBundlesWithVariant = {7, 2, 5};
    // One entry has dependencies and the other has none, which covers an empty nested list too.
    fresh.AssetBundleInfos = {{7, AssetBundleInfo{SequenceHash(1), {2, 5}}},
                              {2, AssetBundleInfo{SequenceHash(40), {}}}};

    struct Case
    {
        const char* name;
        bool trees;
        bool bigEndian;
    };

    const Case cases[] = {
        {"manifest-checked", true, false}, {"manifest-binary", false, false}, {"manifest-swapped", true, true}};
    // The same source object is written in each pass, so it has to stay alive until the loop ends,
    // while each copy read back is deleted within its pass.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* read = dynamic_cast<AssetBundleManifest*>(WriteAndRead(fresh, c.trees, c.bigEndian, c.name));
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetName(), "manifest");
        ASSERT_EQ(read->AssetBundleNames.size(), 2u);
        EXPECT_EQ(read->AssetBundleNames[0].first, 7);
        EXPECT_STREQ(read->AssetBundleNames[0].second.c_str(), "zeta");
        EXPECT_STREQ(read->AssetBundleNames[1].second.c_str(), "alpha");
        EXPECT_EQ(read->AssetBundlesWithVariant, (std::vector<int32_t>{7, 2, 5}));
        ASSERT_EQ(read->AssetBundleInfos.size(), 2u);
        EXPECT_EQ(read->AssetBundleInfos[0].first, 7);
        EXPECT_EQ(read->AssetBundleInfos[0].second.AssetBundleHash, SequenceHash(1));
        EXPECT_EQ(read->AssetBundleInfos[0].second.AssetBundleDependencies, (std::vector<int32_t>{2, 5}));
        EXPECT_EQ(read->AssetBundleInfos[1].second.AssetBundleHash, SequenceHash(40));
        EXPECT_EQ(read->GetHideFlags(), 61u);
        DeleteObjectNow(read);
    }
    DeleteObjectNow(&fresh);
}

TEST_F(ManifestTest, AStoredTreeWithoutATableLeavesItEmpty)
{
    // Made without being registered, so it has to be destroyed with DeleteUnregisteredObject
    // rather than DeleteObjectNow.
    auto* partial = static_cast<ManifestWithoutVariants*>(ProduceObject<ManifestWithoutVariants>(kMemBaseObject, 0));
    partial->SetName("partial");
    // Type trees have to be on here, because the stored tree is what tells the reader which tables
    // the record lacks.
    auto* read = dynamic_cast<AssetBundleManifest*>(WriteAndRead(*partial, true, false, "manifest-partial"));
    DeleteUnregisteredObject(partial);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->AssetBundleNames.size(), 1u);
    EXPECT_STREQ(read->AssetBundleNames[0].second.c_str(), "levels");
    EXPECT_TRUE(read->AssetBundlesWithVariant.empty());
    EXPECT_TRUE(read->AssetBundleInfos.empty());
    DeleteObjectNow(read);
}
