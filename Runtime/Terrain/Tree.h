#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

#include <cstdint>

class Renderer;
class SpeedTreeWindAsset;

VORLA_PPTR_TYPE_STRING(SpeedTreeWindAsset, "SpeedTreeWindAsset")

// Sits on a tree prefab and, whenever one of its game object's renderers is about to draw, writes
// the wind the tree shaders read into that renderer's property block: the wind zones' force as
// "_Wind" without a wind asset, the tree wind parameter set with one.
class Tree final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 193;

    explicit Tree(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The game object's renderers are marked for "OnWillRenderObject".
    uint32_t GetChangeInterestMask() const override;
    // The mesh renderer goes back to batching with an empty property block.
    void WillDestroy() override;

    static void RegisterMessages();

    static void Cleanup() {}

    void OnWillRenderObject();
    // True when the leader's block marks wind as on.
    bool UpdateSpeedTreeWind(SpeedTreeWindAsset& asset);

    PPtr<SpeedTreeWindAsset> GetWindAsset() const { return m_SpeedTreeWindAsset; }

    void SetWindAsset(PPtr<SpeedTreeWindAsset> asset) { m_SpeedTreeWindAsset = asset; }

    // The frame time of this tree's last wind update as a leader; -1 before and after a failed one.
    float GetLastWindUpdateTime() const { return m_LastWindUpdateTime; }

    const TreeWindClocks& GetWindState() const { return m_WindState; }

protected:
    ~Tree() override = default;

private:
    PPtr<SpeedTreeWindAsset> m_SpeedTreeWindAsset;
    float m_LastWindUpdateTime = -1.0f;
    TreeWindClocks m_WindState;
};
