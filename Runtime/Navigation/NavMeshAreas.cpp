/*
 * Holds the names and path costs of the navigation areas, and fills them from defaults, from
 * direct edits or from stored data. Agents read the costs through GetAreaCost when they join the
 * crowd. Reading stored data also brings the old name of area 0 up to date.
 */
#include "Runtime/Navigation/NavMeshAreas.h"

#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int32_t kNavMeshAreasVersion = 2;
// Older data called area 0 this; it is the walkable area.
constexpr char kOldWalkableName[] = "Default";
} // namespace

NavMeshAreas::NavMeshAreas(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
    // Costs stay 0 until Reset, SetArea or a read fills them.
    for (NavMeshAreaData& area : m_Areas)
    {
        area.cost = 0.0f;
    }
}

void NavMeshAreas::Reset()
{
    GlobalGameManager::Reset();
    m_Areas[0].name = "Walkable";
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    for (NavMeshAreaData& area : m_Areas)
    {
        area.cost = 1.0f;
    }
    m_Areas[2].cost = 2.0f;
}

float NavMeshAreas::GetAreaCost(uint32_t index) const
{
    if (index >= uint32_t(kAreaCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Areas[index].cost;
}

// The index is not checked, so callers must keep it within 0 to 31.
void NavMeshAreas::SetArea(int index, const char* name, float cost)
{
    m_Areas[index].name = name;
    m_Areas[index].cost = cost;
}

template <class TransferT>
void NavMeshAreas::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kNavMeshAreasVersion);
    // Goes through a vector because a stored list can have any length; entries past the table's
    // size are dropped on reading.
    std::vector<NavMeshAreaData> areas(std::begin(m_Areas), std::end(m_Areas));
    transfer.Transfer(areas, "areas", 0x800);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // A shorter stored list leaves the entries past it as they were.
        std::copy_n(areas.begin(), std::min<size_t>(areas.size(), kAreaCount), m_Areas);
    }
    if (m_Areas[0].name == kOldWalkableName)
    {
        m_Areas[0].name = "Walkable";
    }
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(NavMeshAreas, "NavMeshAreas")

NavMeshAreas* GetNavMeshAreas()
{
    // The cast gives null when the slot is empty or holds another type.
    return dynamic_cast<NavMeshAreas*>(GetManagerBySlot(kNavMeshAreasSlot));
}
