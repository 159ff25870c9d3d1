// The terrain data asset as a container: its class, the user set and the notices it sends through
// its life cycle.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
// A component class of a module this program does not link, so its stand-in is free to take a
// handler for the notice.
constexpr int32_t kReceiverClass = 195;

// One delivery of the notice as the receiver saw it. The three sizes stay 0 unless g_Watched is
// set, so they mean something only in a test that sets it.
struct Notice
{
    int32_t user;
    int32_t flags;
    int32_t typeID;
    // What the receiver still found in the data when told.
    size_t heights;
    size_t splats;
    size_t trees;
};

// Global because the handler is a plain function without access to the fixture; SetUp empties it
// so counts start from 0 in each test.
std::vector<Notice> g_Notices;
// The data whose sizes the handler samples, or null for no sampling. It must not outlive its use:
// the handler reads through it without any further check.
TerrainData* g_Watched = nullptr;

void RecordNotice(Object* receiver, int32_t, MessageData& data)
{
    // The cast relies on the handler being registered for a component class; the user's id then
    // comes from the game object that holds the component.
    auto* component = static_cast<Vorla::Component*>(receiver);
    Notice notice{component->GetGameObjectPtr()->GetInstanceID(), data.GetInt(), data.typeID, 0, 0, 0};
    if (g_Watched != nullptr)
    {
        notice.heights = g_Watched->GetHeightmap().m_Heights.size();
        notice.splats = g_Watched->GetSplatDatabase().m_Splats.size();
        notice.trees = g_Watched->GetTreeDatabase().m_Instances.size();
    }
    g_Notices.push_back(notice);
}

// Owns what the tests create through m_Objects, which is kept in destruction order: users at the
// front, data at the back.
class TerrainDataTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The handler goes into the table before the dispatch is built from it. Both are global,
        // so once for the suite is enough.
        RegisterMessageHandler(kReceiverClass, kTerrainChanged, &RecordNotice, kMessageParamInt);
        GetMessageHandlerTable().BuildMessageDispatch();
    }

    void SetUp() override
    {
        g_Notices.clear();
        g_Watched = nullptr;
    }

    void TearDown() override
    {
        // Cleared before anything is destroyed, so that a notice sent during the teardown cannot
        // make the handler read data that is already deleted.
        g_Watched = nullptr;
        for (Object* object : m_Objects)
        {
            // A game object goes through DestroyGameObject, which takes its receiver component
            // along; other objects are deleted directly.
            if (auto* user = dynamic_cast<Vorla::GameObject*>(object))
            {
                DestroyGameObject(*user);
            }
            else
            {
                DeleteObjectNow(object);
            }
        }
    }

    // The reference holds until TearDown. A test that deletes the data itself must first take it
    // out of m_Objects, or it would be deleted twice.
    TerrainData& NewData(const TerrainRecipe& recipe = SmallTerrainRecipe())
    {
        TerrainData* data = MakeTerrainData(recipe);
        m_Objects.push_back(data);
        return *data;
    }

    // A game object under the given id (0: a new one), with the receiver when asked.
    Vorla::GameObject& NewUser(int32_t id = 0, bool receiver = true)
    {
        auto* object = static_cast<Vorla::GameObject*>(CreateObjectByClassID(1, id, kMemBaseObject));
        if (receiver)
        {
            EXPECT_NE(CreateComponentOnGameObject(*object, kReceiverClass, nullptr, nullptr), nullptr);
        }
        // Inserted at the front so that users are destroyed before the data they are listed in.
        // Several tests also rely on the newest user being m_Objects.begin().
        m_Objects.insert(m_Objects.begin(), object);
        return *object;
    }

    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(TerrainDataTest, IsTheRegisteredClassAndStartsEmpty)
{
    EXPECT_FALSE(IsPlaceholderClass(TerrainData::kClassID));
    // Created by class id and not through NewData, since a recipe would fill in the very values
    // that are checked for their defaults here.
    auto* data = static_cast<TerrainData*>(CreateObjectByClassID(TerrainData::kClassID, 0, kMemBaseObject));
    ASSERT_NE(data, nullptr);
    m_Objects.push_back(data);
    EXPECT_STREQ(data->GetClassName(), "TerrainData");
    EXPECT_EQ(data->ClassIDOfInstance(), 156);
    // The address itself must be a multiple of 16, whatever alignment the caller asked for.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);

    const Heightmap& map = data->GetHeightmap();
    EXPECT_EQ(map.m_Width, 0);
    EXPECT_EQ(map.m_Height, 0);
    EXPECT_EQ(map.m_Levels, 0);
    EXPECT_EQ(map.m_Thickness, 1.0f);
    EXPECT_EQ(map.m_Scale.x, 1.0f);
    EXPECT_EQ(map.m_Scale.y, 1.0f);
    EXPECT_EQ(map.m_Heights.get_label(), kMemTerrain);
    EXPECT_EQ(map.GetOwner(), data);
    EXPECT_EQ(data->GetSplatDatabase().GetOwner(), data);
    EXPECT_EQ(data->GetDetailDatabase().GetOwner(), data);
    EXPECT_EQ(data->GetTreeDatabase().GetOwner(), data);
    EXPECT_TRUE(data->GetUsers().empty());

    // The tree prototypes' run-time records start unusable.
    const TreeDatabase::Prototype prototype;
    EXPECT_EQ(prototype.kind, 0);
    EXPECT_EQ(prototype.prefab, 0);
    EXPECT_EQ(prototype.height, 1.0f);
    EXPECT_EQ(prototype.top, 1.0f);
    EXPECT_EQ(prototype.width, 1.0f);
    EXPECT_EQ(prototype.aspect, 1.0f);
    EXPECT_EQ(prototype.bendFactor, 0.0f);
    EXPECT_TRUE(prototype.materialCopies.empty());
}

TEST_F(TerrainDataTest, UsersAreASortedSetOfIds)
{
    TerrainData& data = NewData();
    Vorla::GameObject& a = NewUser();
    EXPECT_TRUE(data.AddUser(&a));
    // A repeated add reports false and leaves the set as it was, which the size of 1 confirms.
    EXPECT_FALSE(data.AddUser(&a));
    EXPECT_EQ(data.GetUsers().size(), 1u);
    EXPECT_TRUE(data.HasUser(&a));
    // Null gets no special treatment: it is not found until it is added, and it has to be removed
    // like any other user.
    EXPECT_FALSE(data.HasUser(nullptr));
    EXPECT_TRUE(data.AddUser(nullptr)) << "none counts as id 0";
    EXPECT_TRUE(data.HasUser(nullptr));
    EXPECT_TRUE(data.RemoveUser(&a));
    EXPECT_FALSE(data.RemoveUser(&a));
    EXPECT_FALSE(data.HasUser(&a));
    EXPECT_TRUE(data.RemoveUser(nullptr));
    EXPECT_TRUE(data.GetUsers().empty());

    // Growth takes the larger of twice the capacity and the new size.
    for (int i = 0; i < 5; ++i)
    {
        // Whether the set starts from no room or from the room of the two earlier users, the
        // capacity passes 2 and 4, and the fifth id doubles 4 to 8. Growing just to the new size
        // would end at 5.
        data.AddUser(&NewUser(0, false));
    }
    EXPECT_EQ(data.GetUsers().size(), 5u);
    EXPECT_EQ(data.GetUsers().capacity(), 8u);
}

TEST_F(TerrainDataTest, NotifiesUsersInAscendingIdOrderAndSkipsGoneOnes)
{
    TerrainData& data = NewData();
    // Deliberately unsorted and of both signs, so that neither the order of adding nor an unsigned
    // comparison would give the expected sequence.
    const int32_t ids[] = {-5, 9, -3, 3};
    for (int32_t id : ids)
    {
        ASSERT_TRUE(data.AddUser(&NewUser(id)));
    }
    // A user without the receiver is told too, and hears nothing; one that is gone is skipped.
    Vorla::GameObject& silent = NewUser(0, false);
    data.AddUser(&silent);
    Vorla::GameObject& gone = NewUser(-7);
    data.AddUser(&gone);
    // NewUser put the object at the front, so this drops exactly that entry; TearDown would
    // otherwise destroy it a second time.
    m_Objects.erase(m_Objects.begin());
    DestroyGameObject(gone);

    data.NotifyUsers(TerrainChangedFlags::Trees);
    std::vector<std::pair<int32_t, int32_t>> heard;
    for (const Notice& notice : g_Notices)
    {
        heard.emplace_back(notice.user, notice.flags);
        EXPECT_EQ(notice.typeID, kMessageParamInt);
    }
    // Signed order of the four living receivers, each with the Trees flag as 2. The id -7 would
    // have come first had it not been skipped.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{-5, 2}, {-3, 2}, {3, 2}, {9, 2}};
    EXPECT_EQ(heard, expected);
    // Four ids from the array, the silent user and the destroyed one make 6; sending a notice does
    // not prune the set.
    EXPECT_EQ(data.GetUsers().size(), 6u) << "the gone id stays listed";
    EXPECT_TRUE(std::binary_search(data.GetUsers().begin(), data.GetUsers().end(), -7));
}

TEST_F(TerrainDataTest, LifeCycleNoticesReachUsersWithTheDataIntact)
{
    TerrainData& data = NewData();
    // Written from the data itself, so reading the bytes back below leaves it with the same
    // contents for the deletion check.
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { data.Transfer_BinaryWrite(t); });
    Vorla::GameObject& user = NewUser();
    data.AddUser(&user);

    // A load tells the users twice that everything changed.
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { data.Transfer_BinaryRead(t); });
    data.AfterRead();
    data.AfterLoad(0);
    // The count covers the read, AfterRead and AfterLoad together; it does not tell which of them
    // sent which notice.
    ASSERT_EQ(g_Notices.size(), 2u);
    EXPECT_EQ(g_Notices[0].flags, 8);
    EXPECT_EQ(g_Notices[1].flags, 8);

    // The consistency check tells no one.
    g_Notices.clear();
    data.CheckConsistency();
    EXPECT_TRUE(g_Notices.empty());

    // Deleting tells each user before any part is torn down.
    g_Watched = &data;
    // The test deletes the data itself, so the fixture must give it up first.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &data));
    DeleteObjectNow(&data);
    ASSERT_EQ(g_Notices.size(), 1u);
    EXPECT_EQ(g_Notices[0].flags, 256);
    // The sample recipe has 33 x 33 = 1089 heights. A notice sent after the parts were freed would
    // show smaller sizes here.
    EXPECT_EQ(g_Notices[0].heights, 33u * 33u);
    EXPECT_EQ(g_Notices[0].splats, 2u);
    EXPECT_EQ(g_Notices[0].trees, 5u);
}

TEST_F(TerrainDataTest, DataWithoutUsersLoadsChecksAndDeletesSilently)
{
    TerrainData& data = NewData();
    NewUser(); // a receiver that is not a user
    data.AfterRead();
    data.AfterLoad(0);
    data.CheckConsistency();
    // The data is the last entry, because NewUser inserts at the front; this keeps TearDown from
    // deleting it again.
    m_Objects.pop_back();
    DeleteObjectNow(&data);
    EXPECT_TRUE(g_Notices.empty());
}

TEST_F(TerrainDataTest, ARunTimeTreePrototypeDestroysTheMaterialsItOwns)
{
    // Any object stands in for a material copy: the prototype holds ids.
    const auto newObject = []
    {
        return CreateObjectByClassID(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject);
    };
    // None of the three objects enters m_Objects: destroying them is the prototype's job, and a
    // second owner would delete them twice.
    Object* copy = newObject();
    Object* billboard = newObject();
    Object* replaced = newObject();
    // The ids are taken while the objects live, as the pointers dangle once a prototype has
    // destroyed them. Looking up an id then shows whether its object still exists.
    const int32_t copyID = copy->GetInstanceID();
    const int32_t billboardID = billboard->GetInstanceID();
    const int32_t replacedID = replaced->GetInstanceID();
    {
        TreeDatabase::Prototype kept;
        kept.kind = TreeDatabase::Prototype::kMeshTree;
        kept.materialCopies.push_back(PPtr<Material>(copyID));
        kept.billboardMaterials.push_back(PPtr<Material>(billboardID));
        // The source must give up its ids here; it is destroyed at the end of the scope too and
        // would otherwise take the materials with it.
        TreeDatabase::Prototype moved = std::move(kept);
        EXPECT_NE(FindLoadedObject(copyID), nullptr) << "a move hands the materials on";

        TreeDatabase::Prototype other;
        other.materialCopies.push_back(PPtr<Material>(replacedID));
        other = std::move(moved);
        EXPECT_EQ(FindLoadedObject(replacedID), nullptr) << "replacing a prototype destroys the old materials";
        EXPECT_EQ(other.kind, TreeDatabase::Prototype::kMeshTree);

        // Reset destroys the objects in both lists, the copies and the billboard materials, and
        // puts the kind back to unusable.
        other.Reset();
        EXPECT_EQ(FindLoadedObject(copyID), nullptr);
        EXPECT_EQ(FindLoadedObject(billboardID), nullptr);
        EXPECT_EQ(other.kind, TreeDatabase::Prototype::kUnusable);
        EXPECT_TRUE(other.materialCopies.empty());
    }
}
