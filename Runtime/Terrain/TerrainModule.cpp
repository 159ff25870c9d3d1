// The module's registration: its classes replace the class table's stand-ins. The wind-zone list and
// its records' source come and go with the start-up callbacks (WindZone.cpp).
#include "Runtime/Terrain/TerrainModule.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace
{
// Constant-initialized to null, so a pointer stored by another file's static initializer is not
// overwritten when this file's own initializers run.
void (*g_RegisterComponentClasses)() = nullptr;
} // namespace

void SetTerrainComponentClassRegistration(void (*registerComponents)())
{
    // Storing does not run the function. If RegisterTerrainClasses has already run, the component
    // classes stay unregistered until it runs again.
    g_RegisterComponentClasses = registerComponents;
}

void RegisterTerrainClasses()
{
    RegisterClassImplementation(
        WindZone::kClassID,
        ClassImplementation{&ProduceObject<WindZone>, int32_t(sizeof(WindZone)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(
        SpeedTreeWindAsset::kClassID,
        ClassImplementation{&ProduceObject<SpeedTreeWindAsset>, int32_t(sizeof(SpeedTreeWindAsset)),
                            &SpeedTreeWindAsset::InitializeClass, nullptr, &SpeedTreeWindAsset::CleanupClass});
    RegisterClassImplementation(
        TerrainData::kClassID, ClassImplementation{&TerrainData::CreateInstance, int32_t(sizeof(TerrainData)),
                                                   &TerrainData::InitializeClass, nullptr, &TerrainData::CleanupClass});
    // Runs last, after the terrain data's class is in place; with nothing stored, the three
    // classes above are still registered.
    if (g_RegisterComponentClasses != nullptr)
    {
        g_RegisterComponentClasses();
    }
}

namespace
{
// The initializer runs for its side effects before main: it registers the classes at once and
// leaves the same function in the module's entry for a later call. The bool only gives it
// something to initialize.
const bool g_TerrainProvided = []
{
    RegisterTerrainClasses();
    GetEngineModuleEntry(kEngineModuleTerrain).registerClasses = &RegisterTerrainClasses;
    return true;
}();
} // namespace
