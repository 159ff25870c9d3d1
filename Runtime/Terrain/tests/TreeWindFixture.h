#pragma once

// What the tree wind tests share: a fresh manager per test, wind zones made as components, assets
// holding hand-made parameter blocks, and frames stepped by hand.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class TreeWindTest : public testing::Test
{
protected:
    // A tree a spherical zone at the origin reaches.
    static constexpr AABB kTree{Vector3f(5.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)};

    void SetUp() override
    {
        SpeedTreeWindManager::Cleanup();
        SpeedTreeWindManager::Initialize();
        ASSERT_NE(GetSpeedTreeWindManager(), nullptr);
        ASSERT_NE(GetSpeedTreeWindManager()->GetKit(), nullptr);
    }

    void TearDown() override
    {
        for (Vorla::GameObject* object : m_Objects)
        {
            DestroyObjectChecked(object, true);
        }
        for (SpeedTreeWindAsset* asset : m_Assets)
        {
            DeleteObjectNow(asset);
        }
    }

    SpeedTreeWindManager& Manager() { return *GetSpeedTreeWindManager(); }

    const TreeWindKit& Kit() { return *GetTreeWindKit(); }

    size_t LiveEntries() const { return GetSpeedTreeWindDataPool()->GetAllocatedCount(); }

    // A directional zone blows along +x.
    WindZone& MakeZone(int32_t mode, float main, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Zone", "Transform", "WindZone", nullptr);
        m_Objects.push_back(&object);
        Transform& transform = *GetTransformOf(object);
        transform.SetPosition(position);
        transform.SetRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
        auto* zone = static_cast<WindZone*>(object.FindComponentOfExactClass(WindZone::kClassID));
        zone->SetMode(mode);
        zone->SetWindMain(main);
        return *zone;
    }

    static void MoveZone(WindZone& zone, const Vector3f& position)
    {
        GetTransformOf(*zone.GetGameObjectPtr())->SetPosition(position);
    }

    // The default block with every clock running at its own speed, `variant` apart, and no gusts.
    static SpeedTreeWindParams MakeBlock(float variant = 0.0f)
    {
        SpeedTreeWindParams params = MakeDefaultSpeedTreeWindParams();
        for (int row = 0; row < kWindOscillationRows; ++row)
        {
            for (int i = 0; i < kWindCurveSamples; ++i)
            {
                params.m_sParams.m_afOscillation[row][i] = float(row + 1) + 0.1f * float(i) + variant;
            }
        }
        params.m_sParams.m_afGlobalDistance[9] = 0.25f + variant;
        params.m_sParams.m_fGustFrequency = 0.0f;
        return params;
    }

    // An asset that read `params` from a stored record.
    SpeedTreeWindAsset& MakeAsset(const SpeedTreeWindParams& params, const char* name = "")
    {
        auto* asset =
            static_cast<SpeedTreeWindAsset*>(CreateObjectByClassID(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject));
        m_Assets.push_back(asset);
        asset->SetName(name);
        std::vector<uint8_t> bytes =
            TransferTest::Write(0, [&](BinaryWriteTransfer& t) { asset->Transfer_BinaryWrite(t); });
        // After the name's length word and its bytes, padded to four.
        const size_t start = bytes.size() - sizeof(SpeedTreeWindParams);
        std::memcpy(&bytes[start], &params, sizeof(params));
        TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { asset->Transfer_BinaryRead(t); });
        EXPECT_EQ(std::memcmp(&asset->GetParams(), &params, sizeof(params)), 0);
        return *asset;
    }

    static TreeWindClocks FreshClocks()
    {
        TreeWindClocks clocks;
        clocks.Reset();
        return clocks;
    }

    std::vector<Vorla::GameObject*> m_Objects;
    std::vector<SpeedTreeWindAsset*> m_Assets;
};
