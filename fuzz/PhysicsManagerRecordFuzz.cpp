// The binary, byte-swapped and type-tree-checked reads of the 3D physics manager's record from
// arbitrary bytes, then its after-load step and one fixed step on the kit's scene.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order), then the record's bytes. Whatever was read, the matrix has
// 32 rows, the solver count is in 1..100 and the contact offset is above 0.
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The kit goes in before the classes start, so the module's start-up finds it.
    VorlaPhys::InstallVorlaPhys();
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<PhysicsManager>("PhysicsManager", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    auto* manager = NewFuzzRecordObject<PhysicsManager>(kMemBaseObject);
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(FuzzRecordTree<PhysicsManager>(), FuzzCheckedReadFlags(mode), stream);
        manager->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*manager, mode, FuzzRecordTree<PhysicsManager>(), "PhysicsManager", stream);
    }
    GameManager* previous = GetManagerBySlot(kPhysicsManagerSlot);
    SetManagerBySlot(kPhysicsManagerSlot, manager);
    manager->AfterLoad(0);
    Require(manager->GetSettings().layerCollisionMatrix.size() == size_t(PhysicsManager::kLayerCount));
    Require(manager->GetSolverIterationCount() >= 1 && manager->GetSolverIterationCount() <= 100);
    Require(std::isfinite(manager->GetDefaultContactOffset()) && manager->GetDefaultContactOffset() > 0.0f);
    manager->FixedStep(0.02f);
    SetManagerBySlot(kPhysicsManagerSlot, previous);
    DeleteObjectNow(manager);
    return 0;
}
