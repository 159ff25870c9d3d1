/*
 * Checks the quality settings from repair and level selection to serialization, using a manager
 * that the fixture registers in its global slot. The free functions under test find the manager
 * through that slot, while a fake preference reader feeds the load step from a global optional.
 * Applying a level writes to global texture, level-of-detail and screen state, so the fixture or
 * the test itself puts that state back. The last two tests write streams in the current and older
 * layouts and read them into managers.
 */
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Camera/Screen/tests/QualitySettingsOldLayouts.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Textures/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
// Empty stands for a preference that was never stored; the reader then hands back the manager's
// own default.
std::optional<int32_t> g_StoredQualityPreference;

int32_t ReadTestPreference(std::string_view key, int32_t defaultValue)
{
    EXPECT_EQ(key, "VorlaGraphicsQuality");
    return g_StoredQualityPreference.value_or(defaultValue);
}

// A manager in slot 11, removed again with the fixture.
class QualitySettingsTest : public testing::Test
{
protected:
    QualitySettingsTest()
    {
        SetQualityPreferenceReader(&ReadTestPreference);
        g_StoredQualityPreference.reset();
        // The settings member is already constructed when this body runs, so the slot receives a
        // live object.
        SetManagerBySlot(kQualitySettingsSlot, settings.get());
    }

    ~QualitySettingsTest() override
    {
        // The slot is emptied before the member releases the manager, so it never points at a
        // destroyed object.
        SetManagerBySlot(kQualitySettingsSlot, nullptr);
        SetQualityPreferenceReader(nullptr);
        // Applying a level changes these process-wide texture values, and later tests must not
        // inherit them.
        Texture::SetMasterTextureLimit(0, false);
        Texture::SetAnisotropicFiltering(1);
    }

    ObjectPtr<QualitySettings> settings = MakeObject<QualitySettings>();
};

} // namespace

TEST_F(QualitySettingsTest, ResetGivesTheSixLevelsAndCheckConsistencyRepairs)
{
    settings->Reset();
    const char* names[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    ASSERT_EQ(settings->GetLevels().size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(Str(settings->GetLevels()[i].name), names[i]);
    }
    EXPECT_EQ(settings->GetCurrentIndex(), 5);
    EXPECT_EQ(settings->GetLevels()[5].particleRaycastBudget, 4096);
    EXPECT_EQ(settings->GetLevels()[3].vSyncCount, 1);

    // With the list emptied, the index is still 5 from the reset, so the check must both add a
    // level and clamp the index to 0.
    settings->GetLevelsForEditing().clear();
    settings->CheckConsistency();
    ASSERT_EQ(settings->GetLevels().size(), 1u);
    EXPECT_EQ(Str(settings->GetLevels()[0].name), "Good");
    EXPECT_EQ(settings->GetCurrentIndex(), 0);

    // The pointer to member lets one loop run the same store, repair and compare steps over
    // different fields.
    struct Case
    {
        const char* field;
        int32_t QualitySetting::*member;
        int32_t stored;
        int32_t repaired;
    };

    // Values between two supported steps go down to the lower one, such as 5 samples to 4, and
    // values past the end stop at the largest, such as 64 to 8.
    const Case cases[] = {
        {"shadowCascades", &QualitySetting::shadowCascades, 3, 2},
        {"shadowCascades", &QualitySetting::shadowCascades, 9, 4},
        {"antiAliasing", &QualitySetting::antiAliasing, 1, 0},
        {"antiAliasing", &QualitySetting::antiAliasing, 3, 2},
        {"antiAliasing", &QualitySetting::antiAliasing, 5, 4},
        {"antiAliasing", &QualitySetting::antiAliasing, 64, 8},
        {"blendWeights", &QualitySetting::blendWeights, 3, 2},
        {"maximumLODLevel", &QualitySetting::maximumLODLevel, 9, 7},
        {"pixelLightCount", &QualitySetting::pixelLightCount, -4, 0},
        {"vSyncCount", &QualitySetting::vSyncCount, 3, 2},
    };
    for (const Case& c : cases)
    {
        QualitySetting level = GetBuiltinQualitySetting(kQualityGood);
        level.*c.member = c.stored;
        level.Repair();
        EXPECT_EQ(level.*c.member, c.repaired) << c.field << " " << c.stored;
    }
    // NaN needs its own case because a plain less-than-zero test would let it through. The
    // equality checks below would then fail, as NaN equals nothing.
    for (float distance : {-1.0f, float(NAN)})
    {
        QualitySetting level;
        level.shadowDistance = distance;
        level.lodBias = distance;
        level.Repair();
        EXPECT_EQ(level.shadowDistance, 0.0f);
        EXPECT_EQ(level.lodBias, 0.0f);
    }
}

TEST_F(QualitySettingsTest, PreferenceSelectsTheLevelAndApplies)
{
    struct Case
    {
        std::optional<int32_t> preference;
        int32_t stored;
        int32_t selected;
    };

    // In order: a preference above the range clamps to 5, one below it clamps to 0, a missing one
    // keeps the stored index 2, and a valid one overrides the stored 4. The last case leaves level
    // 1 applied, which the texture checks after the loop rely on.
    for (const Case& c : {Case{9, 2, 5}, Case{-1, 2, 0}, Case{std::nullopt, 2, 2}, Case{1, 4, 1}})
    {
        settings->Reset();
        settings->SetCurrentIndex(c.stored);
        g_StoredQualityPreference = c.preference;
        settings->AfterLoad(0);
        // The -100 only labels the missing preference in a failure message.
        EXPECT_EQ(settings->GetCurrentIndex(), c.selected) << c.preference.value_or(-100);
    }
    // Level 1 (Fast) drops no mip level and filters per texture... its anisotropy mode is 0.
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 0);
    EXPECT_EQ(Texture::GetAnisotropicFiltering(), 0);
    settings->SetCurrentIndex(0);
    settings->GetCurrentForEditing().lodBias = 0.7f;
    settings->GetCurrentForEditing().maximumLODLevel = 2;
    // No comparison is requested, so -1 can stand in for a previous level.
    settings->ApplySettings(-1, false);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
    // The global level-of-detail manager takes the level's bias and maximum level.
    ASSERT_NE(GetLODGroupManager(), nullptr);
    EXPECT_EQ(GetLODGroupManager()->GetLODBias(), 0.7f);
    EXPECT_EQ(GetLODGroupManager()->GetMaximumLODLevel(), 2);
    // The fixture restores only texture state, so the level-of-detail values changed here are put
    // back by hand.
    GetLODGroupManager()->SetLODBias(1.0f);
    GetLODGroupManager()->SetMaximumLODLevel(0);

    // An empty list still selects a level.
    settings->GetLevelsForEditing().clear();
    // Preference 3 would be valid among six levels, but the list is refilled with a single one, so
    // the index must end at 0.
    g_StoredQualityPreference = 3;
    settings->AfterLoad(0);
    ASSERT_EQ(settings->GetLevels().size(), 1u);
    EXPECT_EQ(settings->GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, ShadowDistanceAndVSyncOfTheCurrentLevel)
{
    settings->Reset();
    // The reset makes the last level current, so this is Fantastic's distance.
    EXPECT_EQ(GetShadowDistance(), 150.0f);
    for (float value : {-5.0f, float(NAN)})
    {
        SetShadowDistance(value);
        EXPECT_EQ(GetShadowDistance(), 0.0f);
    }
    SetShadowDistance(33.0f);
    // The setter writes into the current level itself, so the value shows up in the list at index
    // 5.
    EXPECT_EQ(settings->GetLevels()[5].shadowDistance, 33.0f);
    EXPECT_EQ(GetQualityVSyncCount(), 1);
    // Emptying the slot while the manager still lives shows that the count comes through the slot:
    // it drops from 1 to 0.
    SetManagerBySlot(kQualitySettingsSlot, nullptr);
    EXPECT_EQ(GetQualityVSyncCount(), 0);
    EXPECT_EQ(GetQualitySettingsPtr(), nullptr);
}

TEST_F(QualitySettingsTest, AntialiasingChangeRequestsTheResolutionAgain)
{
    InitializeScreenManager();
    // Gives the screen a recognizable size, since the repeated request is expected to carry the
    // current one.
    GetScreenManager().SetWidthAndHeight(320, 200);
    settings->Reset();
    settings->SetCurrentIndex(5);
    settings->ApplySettings(4, true); // Beautiful to Fantastic: same antialiasing and vSync
    // False means that nothing was pending, so the comparison found no difference.
    EXPECT_FALSE(GetScreenManager().ApplyRequestedResolution());
    settings->ApplySettings(0, true);
    // The request is inspected while still pending; applying it would set these fields back to -1.
    EXPECT_EQ(GetScreenManager().GetRequestedWidth(), 320);
    // A 0 here is an explicit request for a window, distinct from -1 for unset.
    EXPECT_EQ(GetScreenManager().GetRequestedFullScreen(), 0);
    // The screen manager is global and outside the fixture, so the test removes it itself.
    CleanupScreenManager();
}

TEST_F(QualitySettingsTest, WrittenManagerReadsBackThroughEveryRead)
{
    settings->Reset();
    // These edits differ from the built-in values, so a read that skipped a field and kept its
    // default would be noticed.
    settings->GetLevelsForEditing()[2].name = "Odd name";
    settings->GetLevelsForEditing()[4].shadowCascade4Split = Vector3f(0.1f, 0.2f, 0.3f);
    settings->SetCurrentIndex(2);

    TypeTree tree;
    GenerateTypeTree(*settings, "QualitySettings", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    EXPECT_NE(dump.find("data QualitySetting"), std::string::npos) << dump;
    // 0x801 is the common field flag 2048 plus the extra bit 0; the ordinary field below shows
    // 0x800.
    EXPECT_NE(dump.find("softVegetation bool 1 0x801"), std::string::npos) << dump;
    EXPECT_NE(dump.find("lodBias float 4 0x800"), std::string::npos) << dump;
    ASSERT_GT(tree.GetNodeCount(), 0u);
    EXPECT_EQ(TypeNodeCursor(&tree, 0).GetNode().version, 5);
    // The manager and its levels carry separate versions, so the level nodes are checked on their
    // own.
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeNodeCursor node(&tree, i);
        if (std::string(node.TypeName()) == "QualitySetting")
        {
            EXPECT_EQ(node.GetNode().version, 2);
        }
    }

    const auto write = [&](QualitySettings& from, uint32_t flags)
    {
        return TransferTest::Write(flags, [&](BinaryWriteTransfer& t) { from.Transfer_BinaryWrite(t); });
    };
    const std::vector<uint8_t> bytes = write(*settings, 0);
    // The size found by following the type tree must match the written length, which ties the
    // tree's layout and alignment to the writer's.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    // The writer has one byte order; the test's field writer makes the other.
    FieldStreamWriter swappedWriter(true);
    settings->Transfer(swappedWriter);
    const std::vector<uint8_t> swappedBytes = swappedWriter.bytes;

    ObjectPtr<QualitySettings> binary = MakeObject<QualitySettings>();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary->Transfer_BinaryRead(t); });
    ObjectPtr<QualitySettings> swapped = MakeObject<QualitySettings>();
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped->Transfer_SwappedRead(t); });
    ObjectPtr<QualitySettings> checked = MakeObject<QualitySettings>();
    // This read also receives the type tree, unlike the two before it.
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked->Transfer_SafeRead(t); });
    for (QualitySettings* read : {binary.get(), swapped.get(), checked.get()})
    {
        // Writing the result again and comparing bytes covers the fields that are not checked one
        // by one below.
        EXPECT_EQ(write(*read, 0), bytes);
        EXPECT_EQ(read->GetCurrentIndex(), 2);
        ASSERT_EQ(read->GetLevels().size(), 6u);
        EXPECT_EQ(Str(read->GetLevels()[2].name), "Odd name");
    }
}

TEST_F(QualitySettingsTest, OldStreamsTakeTheMobileDefaultAndTheLevelNames)
{
    QualitySettingsV4 v4;
    for (int i = 0; i < 6; ++i)
    {
        v4.levels.push_back(GetBuiltinQualitySetting(i));
        // The placeholder name reveals whether the reader puts the standard names back.
        v4.levels.back().name = "x";
    }
    StoreAndRead(v4, *settings, "QualitySettings");
    // The stream holds 1 as the current index and 4 as the mobile default; the mobile one wins.
    EXPECT_EQ(settings->GetCurrentIndex(), 4);
    ASSERT_EQ(settings->GetLevels().size(), 6u);
    EXPECT_EQ(Str(settings->GetLevels()[0].name), "Fastest");
    EXPECT_EQ(Str(settings->GetLevels()[5].name), "Fantastic");
    // Version 4 is too new for the reset of the shadow fit to 0, so the stored 1 survives.
    EXPECT_EQ(settings->GetLevels()[5].shadowProjection, 1);

    // Five levels keep their stored names.
    v4.levels.pop_back();
    // The names are restored only when the list has exactly six entries.
    StoreAndRead(v4, *settings, "QualitySettings");
    EXPECT_EQ(Str(settings->GetLevels()[0].name), "x");

    QualitySettingsV2 v2;
    // Both values differ from the old layout's defaults, and the built-in Good level has a vSync
    // count of 1, so a 0 afterwards can only come from the converted switch.
    v2.levels[3].syncToVBL = false;
    v2.levels[3].pixelLightCount = 9;
    StoreAndRead(v2, *settings, "QualitySettings");
    // This layout has no current index, so the result comes from its mobile default of 1.
    EXPECT_EQ(settings->GetCurrentIndex(), 1);
    ASSERT_EQ(settings->GetLevels().size(), 6u);
    const QualitySetting& good = settings->GetLevels()[3];
    // The old levels were written without names; the name comes from the level's position.
    EXPECT_EQ(Str(good.name), "Good");
    EXPECT_EQ(good.pixelLightCount, 9);
    EXPECT_EQ(good.vSyncCount, 0);
    // This level kept the switch on, which converts to a count of 1.
    EXPECT_EQ(settings->GetLevels()[0].vSyncCount, 1);
    EXPECT_FLOAT_EQ(good.lodBias, 0.9f);
    // Fields the old level lacks keep the built-in values; version 2 had no stable fit.
    EXPECT_EQ(good.shadowDistance, 40.0f);
    EXPECT_EQ(good.shadowProjection, 0);
}
