/*
 * Tests which loaded objects UnloadUnusedAssets deletes. Each test builds a small graph of
 * objects, runs the collection inside CaptureReports and then looks the objects up by id. Ids are
 * used because a collected object's reference is dangling afterwards. Script reachability is a
 * global hook, so a test that sets it to a local object must reset it to null before that object
 * goes out of scope.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Loading/UnloadUnusedAssets.h"
#include "Runtime/Loading/tests/LoadingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
constexpr int32_t kMaterial = 21;
constexpr int32_t kTexture2D = 28;
constexpr int32_t kShader = 48;
constexpr int32_t kTextAsset = 49;
constexpr int32_t kAssetBundle = 142;

// The cast is unchecked, so T must match what the class table makes for the id; ReferencingAsset
// fits kMaterial and kTexture2D here.
template <class T = Object>
T& Make(int32_t classID)
{
    return *static_cast<T*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
}

// Goes by id and never touches the object, so it can be asked about objects that have been
// deleted.
bool Alive(InstanceID id)
{
    return FindLoadedObject(id) != nullptr;
}

// Marks one id from the "static fields" and nothing else.
class StaticFieldReachability final : public ScriptReachability
{
public:
    void Begin(MarkFunction mark, void* collector) override
    {
        m_Mark = mark;
        m_Collector = collector;
    }

    // Works only between Begin and End: Begin supplies the mark function and its collector, and
    // End clears the function again.
    void MarkFromStatics() override { m_Mark(heldInStatic, m_Collector); }

    InstanceID GetScriptOfBehaviour(Object&) override { return 0; }

    void MarkFromBehaviour(Object&) override {}

    void End() override { m_Mark = nullptr; }

    void PrepareScriptForUnload(Object&) override {}

    InstanceID heldInStatic = 0;

private:
    MarkFunction m_Mark = nullptr;
    void* m_Collector = nullptr;
};

// Reads the deleted and remaining counts out of the captured report. Both stay -1 when the line is
// missing, which no real count can equal, so the caller's comparison fails.
std::pair<int, int> ReportedCounts(const std::string& reports)
{
    const size_t at = reports.find("Unloading ");
    int deleted = -1;
    int left = -1;
    if (at != std::string::npos)
    {
        std::sscanf(reports.c_str() + at, "Unloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.",
                    &deleted, &left);
    }
    return {deleted, left};
}
} // namespace

TEST(UnloadUnusedAssets, KeepsWhatTheSceneReachesAndReportsCounts)
{
    ReferencingAsset& material = Make<ReferencingAsset>(kMaterial);
    Object& shader = Make(kShader);
    ReferencingAsset& texture = Make<ReferencingAsset>(kTexture2D);
    Object& behindTexture = Make(kTextAsset); // only a texture refers to it: textures are not followed
    material.references = {shader.GetInstanceID(), texture.GetInstanceID()};
    texture.references = {behindTexture.GetInstanceID()};

    // A reference from an object that is itself unreachable keeps nothing alive, so this material
    // and its shader both go.
    ReferencingAsset& orphanMaterial = Make<ReferencingAsset>(kMaterial);
    Object& orphanShader = Make(kShader);
    orphanMaterial.references = {orphanShader.GetInstanceID()};

    Object& flagged = Make(kTextAsset);
    // Nothing refers to this object; the flag alone has to keep it. The bundle below is likewise
    // unreferenced and is kept for its class.
    flagged.SetHideFlags(32);
    Object& bundle = Make(kAssetBundle);

    Vorla::GameObject& gameObject = CreateGameObjectWithComponents("renderer", "Transform", nullptr);
    EngineString error;
    auto* renderer = static_cast<ReferencingComponent*>(
        AddComponentWithRequirements(gameObject, ReferencingComponent::kClassID, nullptr, error));
    ASSERT_NE(renderer, nullptr);
    // The link from scene to assets: game object, renderer, material, then shader and texture. The
    // walk ends at the texture, so the text asset behind it is deleted.
    renderer->references = {material.GetInstanceID()};

    const InstanceID kept[] = {material.GetInstanceID(), shader.GetInstanceID(), texture.GetInstanceID(),
                               flagged.GetInstanceID(),  bundle.GetInstanceID(), gameObject.GetInstanceID(),
                               renderer->GetInstanceID()};
    const InstanceID deleted[] = {behindTexture.GetInstanceID(), orphanMaterial.GetInstanceID(),
                                  orphanShader.GetInstanceID()};

    // Taken after the last object is made, so the drop in the count is exactly what the collection
    // removed.
    const size_t before = GetLoadedObjectCount();
    const std::string reports = CaptureReports([] { UnloadUnusedAssets(false); });
    for (InstanceID id : kept)
    {
        EXPECT_TRUE(Alive(id)) << id;
    }
    for (InstanceID id : deleted)
    {
        EXPECT_FALSE(Alive(id)) << id;
    }
    const auto [reportedDeleted, reportedLeft] = ReportedCounts(reports);
    EXPECT_EQ(reportedDeleted, int(before - GetLoadedObjectCount())) << reports;
    // The three listed objects are the minimum; unused objects from elsewhere in the process may
    // be collected in the same run.
    EXPECT_GE(reportedDeleted, 3);
    EXPECT_EQ(reportedLeft, int(GetLoadedObjectCount()));
    EXPECT_NE(reports.find("Total: "), std::string::npos);
    EXPECT_NE(reports.find("MarkObjects: "), std::string::npos);
    EXPECT_NE(reports.find(" ms  DeleteObjects: "), std::string::npos);

    // Once the scene's component is gone, what it held goes too; the bundle still stays.
    DestroyGameObject(gameObject);
    CaptureReports([] { UnloadUnusedAssets(false); });
    // Entries 0 and 1 are the material and its shader, which were reachable only through the
    // destroyed renderer.
    EXPECT_FALSE(Alive(kept[0]));
    EXPECT_FALSE(Alive(kept[1]));
    EXPECT_TRUE(Alive(flagged.GetInstanceID()));
    EXPECT_TRUE(Alive(bundle.GetInstanceID()));
    DeleteObjectNow(&flagged);
    // Entry 4 is the bundle. It survives collections, so the test has to delete it by hand.
    DeleteObjectNow(FindLoadedObject(kept[4]));
}

TEST(UnloadUnusedAssets, ScriptStaticsCountOnlyWhenIncluded)
{
    StaticFieldReachability scripts;
    SetScriptReachability(&scripts);
    // The same object is held by a static in both rounds. With true the statics are walked and it
    // survives; with false they are ignored and it is collected.
    for (bool include : {true, false})
    {
        SCOPED_TRACE(include);
        Object& held = Make(kTextAsset);
        scripts.heldInStatic = held.GetInstanceID();
        CaptureReports([include] { UnloadUnusedAssets(include); });
        EXPECT_EQ(Alive(scripts.heldInStatic), include);
        DeleteObjectNow(FindLoadedObject(scripts.heldInStatic));
    }
    SetScriptReachability(nullptr);
}

TEST(UnloadUnusedAssets, ObjectMadeDuringMarkingIsReportedAndCollectionGoesOn)
{
    // A liveness walk that loads an object breaks the counts the collection relies on.
    class LoadingWalk final : public ScriptReachability
    {
    public:
        void Begin(MarkFunction, void*) override {}

        // Creates an object in the middle of marking, after the collection has begun.
        void MarkFromStatics() override { made = Make(kTextAsset).GetInstanceID(); }

        InstanceID GetScriptOfBehaviour(Object&) override { return 0; }

        void MarkFromBehaviour(Object&) override {}

        void End() override {}

        void PrepareScriptForUnload(Object&) override {}

        InstanceID made = 0;
    };

    LoadingWalk scripts;
    SetScriptReachability(&scripts);
    Object& orphan = Make(kTextAsset);
    const InstanceID orphanID = orphan.GetInstanceID();
    // Passing true makes the collection walk the statics, which is what triggers the creation
    // above. The mistake must be reported, and the orphan must still be collected.
    const std::string reports = CaptureReports([] { UnloadUnusedAssets(true); });
    SetScriptReachability(nullptr);
    EXPECT_NE(reports.find("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks "
                           "or crashes."),
              std::string::npos)
        << reports;
    EXPECT_FALSE(Alive(orphanID));
    EXPECT_TRUE(Alive(scripts.made)); // not a candidate of this collection
    DeleteObjectNow(FindLoadedObject(scripts.made));
}
