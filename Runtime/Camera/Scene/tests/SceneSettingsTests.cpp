/*
 * Changes the settings of an occlusion area and an occlusion portal, writes both to bytes and
 * reads them back into new objects. The area is read with the help of its type tree and the portal
 * by the plain binary reader, so one test covers both ways of reading.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Camera/Scene/SceneSettings.h"
#include "Runtime/Camera/Scene/tests/RendererSceneTestSupport.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
TEST(OcclusionComponents, DefaultsAndRecordsRoundTrip)
{
    ObjectPtr<OcclusionArea> area = MakeObject<OcclusionArea>();
    ObjectPtr<OcclusionPortal> portal = MakeObject<OcclusionPortal>();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(area->GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(area->IsViewVolume());
    EXPECT_TRUE(portal->GetOpen());
    EXPECT_EQ(portal->GetPortalIndex(), -1);
    // The sizes and flags set here differ from the defaults checked above, so a field lost on the
    // way would show up as its default.
    area->SetSize(Vector3f(2.0f, 3.0f, 4.0f));
    area->SetCenter(Vector3f(-1.0f, 0.5f, 9.0f));
    area->SetIsViewVolume(false);
    portal->SetOpen(false);
    portal->SetCenter(Vector3f(1.0f, 2.0f, 3.0f));
    portal->SetSize(Vector3f(4.0f, 5.0f, 6.0f));

    TypeTree areaTree;
    GenerateTypeTree(*area, "OcclusionArea", areaTree, 0);
    TypeTree portalTree;
    GenerateTypeTree(*portal, "OcclusionPortal", portalTree, 0);
    const std::string portalDump = TransferTest::DumpTree(portalTree);
    // The plain binary record has no field names, so the order of the fields is part of the
    // format. If m_Open were missing, find would return npos, the largest value, and the
    // comparison would fail too.
    EXPECT_LT(portalDump.find("m_Open bool"), portalDump.find("m_Center Vector3f")) << portalDump;
    const std::vector<uint8_t> areaBytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { area->Transfer_BinaryWrite(t); });
    const std::vector<uint8_t> portalBytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { portal->Transfer_BinaryWrite(t); });

    ObjectPtr<OcclusionArea> areaRead = MakeObject<OcclusionArea>();
    // The tree describes the layout the bytes were written in, and the reader finds each field
    // through it.
    TransferTest::SafeRead(areaTree, areaBytes, 0,
                           [&](SafeReadTransfer& t) { t.TransferRoot(*areaRead, "OcclusionArea"); });
    EXPECT_EQ(areaRead->GetSize(), Vector3f(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(areaRead->GetCenter(), Vector3f(-1.0f, 0.5f, 9.0f));
    EXPECT_FALSE(areaRead->IsViewVolume());
    ObjectPtr<OcclusionPortal> portalRead = MakeObject<OcclusionPortal>();
    // No tree is used here, so reading works only if it visits the same fields in the same order
    // as writing did.
    TransferTest::Read<BinaryReadTransfer>(portalBytes, 0, [&](auto& t) { portalRead->Transfer_BinaryRead(t); });
    EXPECT_FALSE(portalRead->GetOpen());
    EXPECT_EQ(portalRead->GetCenter(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(portalRead->GetSize(), Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(portalRead->GetPortalIndex(), -1) << "the gate index is not stored";
}
} // namespace
