/*
 * Tests load operations step by step: draining the integration queue within a budget, choosing
 * scene objects by load mode, finding the preload list and holding back activation. The steps are
 * called directly on the test's thread, except for the activation test, which drives an operation
 * through the preload manager. A separate test writes a PreloadData object to memory and reads it
 * back into a new one.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/tests/LoadingTestSupport.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileDump.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

#include <gtest/gtest.h>

namespace
{
// Objects made by the fake stay alive after a load, so tests collect their ids in created and
// TearDown deletes them. Each id must name a live object and be listed once, as a second lookup
// would find nothing.
class LoadOperationTest : public testing::Test
{
protected:
    void SetUp() override { SetLoadingBackend(&backend); }

    void TearDown() override
    {
        SetLoadingBackend(nullptr);
        for (InstanceID id : created)
        {
            DeleteObjectNow(FindLoadedObject(id));
        }
    }

    // Every object the fake made, so the test can delete them.
    void Track(const dynamic_array<InstanceID>& ids) { created.insert(created.end(), ids.begin(), ids.end()); }

    FakeLoadingBackend backend;
    std::vector<InstanceID> created;
};

// Adds nothing, so the tests see the behaviour of LoadOperation itself.
class PlainLoad final : public LoadOperation
{
};

// The lookup adds an empty entry for a path that was never loaded, so such a path gives an empty
// list.
std::vector<int64_t> LocalIDsLoaded(FakeLoadingBackend& backend, const std::string& path)
{
    return backend.loadedLocalIDs[path];
}
} // namespace

TEST_F(LoadOperationTest, IntegrationAnswersTrueOnlyTheStepAfterTheLastObject)
{
    PlainLoad* operation = new PlainLoad;
    // No objects exist for these ids; none are needed, because the fake only writes down what it
    // is asked to integrate.
    for (InstanceID id : {-20, -22, -24})
    {
        operation->GetIntegrationQueue().Push(id);
    }
    backend.integrationLocked = true;
    EXPECT_FALSE(operation->IntegrateWithinBudget(50)); // lock busy: nothing integrated
    EXPECT_TRUE(backend.integrated.empty());
    backend.integrationLocked = false;

    // This step integrates all three ids and still answers false. Only the next one, which finds
    // the queue empty from the start, answers true.
    EXPECT_FALSE(operation->IntegrateWithinBudget(50));
    EXPECT_EQ(backend.integrated, (std::vector<InstanceID>{-20, -22, -24}));
    EXPECT_TRUE(operation->IntegrateWithinBudget(50));

    // A budget of 0 integrates nothing.
    operation->GetIntegrationQueue().Push(-26);
    EXPECT_FALSE(operation->IntegrateWithinBudget(0));
    EXPECT_EQ(backend.integrated.size(), 3u);
    operation->Release();
}

TEST_F(LoadOperationTest, CompleteImmediatelyIsDoneWithoutTheManager)
{
    PlainLoad* operation = new PlainLoad;
    // Perform is never called and no manager is asked, yet the operation must count as done with
    // full progress.
    operation->CompleteImmediately();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
}

TEST_F(LoadOperationTest, SceneFileLeavesOutManagersByMode)
{
    // 141 build settings (global), 104 render settings (level), 157 lightmap and 196 nav-mesh
    // settings (level, kept in additive loads), 1 game object, 21 material.
    backend.files["level1"] = {{1, 141}, {2, 104}, {3, 157}, {4, 196}, {5, 1}, {6, 21}};
    // Local id 1, the global manager, is left out in both modes. The additive load also drops id
    // 2, the render settings, but keeps 3 and 4.
    const std::pair<int32_t, std::vector<int64_t>> cases[] = {
        {kLoadLevelReplace, {2, 3, 4, 5, 6}},
        {kLoadLevelAdditive, {3, 4, 5, 6}},
    };
    for (const auto& [mode, expected] : cases)
    {
        SCOPED_TRACE(mode);
        // The fake adds to these records with each load, so without clearing, the second mode
        // would see the first one's entries.
        backend.loadedLocalIDs.clear();
        backend.closedStreams.clear();
        LoadLevelOperation* operation = new LoadLevelOperation("level1", "sharedassets1.assets", 1, mode, false);
        operation->Perform();
        EXPECT_EQ(LocalIDsLoaded(backend, "level1"), expected);
        // Perform ends at 0.9; the rest of the progress belongs to activation, which doesn't
        // happen here.
        EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
        EXPECT_TRUE(operation->GetPreloadList().empty()); // no preload data at local id 1
        // Both streams must be closed, in this order, even though the fake holds no objects for
        // the shared assets file.
        EXPECT_EQ(backend.closedStreams, (std::vector<std::string>{"level1", "sharedassets1.assets"}));

        // Materials wake on their own (queued for integration); the rest waits for activation.
        std::vector<InstanceID> queued;
        InstanceID id = 0;
        while (operation->GetIntegrationQueue().Pop(id))
        {
            queued.push_back(id);
        }
        // The fake queues each object it created, so there must be one queued id for every
        // expected local id.
        EXPECT_EQ(queued.size(), expected.size());
        dynamic_array<InstanceID> made;
        made.assign(queued.data(), queued.data() + queued.size());
        // The ids have left the queue without being integrated, so this list is what lets TearDown
        // find the objects.
        Track(made);
        operation->Release();
    }
}

TEST_F(LoadOperationTest, PreloadListComesFromPreloadDataAtLocalIDOne)
{
    PreloadData* preload = static_cast<PreloadData*>(CreateObjectByClassID(PreloadData::kClassID, 0, kMemBaseObject));
    Object* asset = CreateObjectByClassID(21, 0, kMemBaseObject);
    preload->assets.push_back(asset->GetInstanceID());
    created = {preload->GetInstanceID(), asset->GetInstanceID()};

    Object* other = CreateObjectByClassID(49, 0, kMemBaseObject);
    created.push_back(other->GetInstanceID());

    // The same slot, local id 1 of the shared assets file, first holds a PreloadData with one
    // asset and then an object of class 49. The second must give an empty list: the object's type
    // has to be checked before its assets are read.
    const std::pair<InstanceID, size_t> cases[] = {{preload->GetInstanceID(), 1}, {other->GetInstanceID(), 0}};
    for (auto [atLocalIDOne, expectedSize] : cases)
    {
        backend.instanceIDs[{"sharedassets2.assets", 1}] = atLocalIDOne;
        // The scene path is empty, so only the shared assets file plays a part.
        LoadLevelOperation* operation =
            new LoadLevelOperation("", "sharedassets2.assets", 2, kLoadLevelAdditive, false);
        operation->Perform();
        ASSERT_EQ(operation->GetPreloadList().size(), expectedSize);
        if (expectedSize == 1)
        {
            EXPECT_EQ(operation->GetPreloadList()[0], asset->GetInstanceID());
        }
        operation->Release();
    }
}

TEST_F(LoadOperationTest, DisallowedActivationHoldsProgressAtNineTenths)
{
    backend.files["level3"] = {{1, 1}};
    LoadLevelOperation* operation = CreateLoadLevelOperation("level3", "", 3, kLoadLevelAdditive, false);
    EXPECT_TRUE(operation->GetActivationAllowed());
    operation->SetActivationAllowed(false);
    EXPECT_FALSE(operation->GetActivationAllowed());
    PreloadManager& manager = GetPreloadManager();
    // How many steps it takes until the operation is performed is not fixed, so the manager is
    // stepped until the status says so.
    while (operation->GetStatus() != PreloadManagerOperation::kPerformed)
    {
        manager.MainThreadStep(false);
    }
    // Extra steps show that the operation really waits and was not just one step short of
    // finishing.
    for (int i = 0; i < 3; ++i)
    {
        manager.MainThreadStep(false);
    }
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);

    // Once activation is allowed, a single step must finish the operation.
    operation->SetActivationAllowed(true);
    manager.MainThreadStep(false);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
    for (InstanceID id : backend.integrated)
    {
        created.push_back(id);
    }
    DestroyPreloadManager();
}

TEST(PreloadData, WrittenFileReadsBack)
{
    PreloadData* written = static_cast<PreloadData*>(CreateObjectByClassID(PreloadData::kClassID, 0, kMemBaseObject));
    written->SetName("preload");
    written->dependencies = {"bundle a", "b"};
    SerializedFileWriter writer(true);
    // Written at local id 1, the place where a level load looks for preload data.
    ASSERT_TRUE(writer.AddObject(1, *written));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));

    SerializedFilePtr file(new SerializedFile());
    // The reader takes over the bytes by move, so the vector must not be used after this.
    ASSERT_TRUE(file->InitWithReader(std::make_unique<MemoryCacherRead>(std::move(bytes), 256, "sharedassets0.assets"),
                                     nullptr, 0));
    EXPECT_EQ(file->GetClassID(1), PreloadData::kClassID);
    std::string text;
    DumpSerializedFile(*file, text);
    for (const char* field : {"PreloadData", "m_Name", "m_Assets", "m_Dependencies", "bundle a"})
    {
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
    }

    // Read into a fresh object, so that the name and dependencies found below can only come from
    // the file.
    PreloadData* read = static_cast<PreloadData*>(CreateObjectByClassID(PreloadData::kClassID, 0, kMemBaseObject));
    file->ReadObject(1, true, nullptr, nullptr, *read);
    EXPECT_STREQ(read->GetName(), "preload");
    ASSERT_EQ(read->dependencies.size(), 2u);
    EXPECT_EQ(read->dependencies[0], "bundle a");
    EXPECT_TRUE(read->assets.empty());
    EXPECT_TRUE(read->ClassQueryA());
    DeleteObjectNow(written);
    DeleteObjectNow(read);
}
