/*
 * Checks that managers carry their class name, that deleting one calls the slot release hook, and
 * that named objects keep, replace and clear their names. The hook is a global function pointer
 * that writes to static fields, so its test clears them, installs the hook and takes it out again.
 */
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/NamedObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct SlotReleaseLog
{
    static inline std::vector<GameManager*> released;
    static inline bool stillFindable = false;
};

// Called during the deletion, while the manager can still be asked for its id; the look-up shows
// whether the map still knows it.
void RecordRelease(GameManager& manager)
{
    SlotReleaseLog::released.push_back(&manager);
    SlotReleaseLog::stillFindable = DereferenceInstanceID(manager.GetInstanceID()) == &manager;
}
} // namespace

TEST(ManagerBases, ManagersAreNamedAfterTheirClass)
{
    struct Case
    {
        int32_t classID;
        const char* name;
    };

    const Case cases[] = {{78, "TagManager"}, {104, "RenderSettings"}, {5, "TimeManager"}, {29, "SceneSettings"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* manager = CreateObjectByClassID(c.classID, 0, kMemBaseObject, kCreateAndRegister);
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->IsDerivedFrom(GameManager::kClassID));
        EXPECT_STREQ(manager->GetName(), c.name);
        DeleteObjectNow(manager);
    }
}

TEST(ManagerBases, DeletingAManagerReleasesItsSlotsFirst)
{
    SlotReleaseLog::released.clear();
    SetManagerSlotRelease(&RecordRelease);
    Object* manager = CreateObjectByClassID(78, 0, kMemBaseObject, kCreateAndRegister);
    // Not a manager, so its deletion must not reach the hook.
    Object* asset = CreateObjectByClassID(21, 0, kMemBaseObject, kCreateAndRegister);
    DeleteObjectNow(asset);
    EXPECT_TRUE(SlotReleaseLog::released.empty());
    DeleteObjectNow(manager);
    // Reset before the ASSERT, which could leave the test early with the hook still installed.
    SetManagerSlotRelease(nullptr);
    ASSERT_EQ(SlotReleaseLog::released.size(), 1u);
    EXPECT_EQ(static_cast<Object*>(SlotReleaseLog::released[0]), manager);
    EXPECT_FALSE(SlotReleaseLog::stillFindable); // its id has already left the map
}

TEST(NamedObject, SetNameKeepsAnEqualName)
{
    Object* material = CreateObjectByClassID(21, 0, kMemBaseObject, kCreateAndRegister);
    ASSERT_TRUE(material->IsDerivedFrom(NamedObject::kClassID));
    EXPECT_STREQ(material->GetName(), "");
    material->SetName("Sticky floor with a name long enough to live on the heap");
    const char* stored = material->GetName();
    material->SetName("Sticky floor with a name long enough to live on the heap");
    // The addresses are compared, not the text: setting an equal name must leave the stored string
    // where it is.
    EXPECT_EQ(material->GetName(), stored);
    material->SetName("Ice");
    EXPECT_STREQ(material->GetName(), "Ice");
    // Null counts as an empty name.
    material->SetName(nullptr);
    EXPECT_STREQ(material->GetName(), "");
    DeleteObjectNow(material);
}
