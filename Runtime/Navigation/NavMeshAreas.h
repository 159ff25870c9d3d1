#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Managers/ManagerTransfers.h"

#include <cstdint>

// One entry of the project's area table as it is stored.
struct NavMeshAreaData
{
    EngineString name;
    float cost = 1.0f;

    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "NavMeshAreaData"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(cost, "cost");
    }
};

// The project-wide table of the 32 navigation areas (manager slot 15): each polygon and off-mesh
// entry names one by index, and agents weigh path costs by these costs.
class NavMeshAreas final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 126;
    static constexpr int kAreaCount = 32;

    explicit NavMeshAreas(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Areas 0 to 2 get their names and costs; the others cost 1.0 and keep their names.
    void Reset() override;

    // 0 with an error for an index past the table.
    float GetAreaCost(uint32_t index) const;

    const NavMeshAreaData& GetArea(int index) const { return m_Areas[index]; }

    void SetArea(int index, const char* name, float cost);

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferT>
    void Transfer(TransferT& transfer);

protected:
    ~NavMeshAreas() override = default;

private:
    NavMeshAreaData m_Areas[kAreaCount];
};

// The table in manager slot 15, or none.
NavMeshAreas* GetNavMeshAreas();
