// The terrain and tree components replace the class table's stand-ins. They live apart from the
// terrain data because they draw: their library has the renderers, materials and cameras.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/Tree.h"

namespace
{
void RegisterTerrainComponentClasses()
{
    RegisterClassImplementation(
        Terrain::kClassID,
        ClassImplementation{&Terrain::CreateInstance, int32_t(sizeof(Terrain)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(Tree::kClassID, ClassImplementation{&ProduceObject<Tree>, int32_t(sizeof(Tree)),
                                                                    &Tree::RegisterMessages, nullptr, &Tree::Cleanup});
}

// The module's registration runs again at engine start and then takes these in their place after
// the terrain data; registering here as well covers a terrain module already registered.
const bool g_ComponentsProvided = []
{
    SetTerrainComponentClassRegistration(&RegisterTerrainComponentClasses);
    RegisterTerrainComponentClasses();
    return true;
}();
} // namespace
