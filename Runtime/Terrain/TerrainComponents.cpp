// The terrain and tree components replace the class table's stand-ins. They live apart from the
// terrain data because they draw: their library has the renderers, materials and cameras.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tree.h"

namespace
{
const bool g_ComponentsProvided = []
{
    RegisterClassImplementation(
        Terrain::kClassID,
        ClassImplementation{&Terrain::CreateInstance, int32_t(sizeof(Terrain)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(Tree::kClassID, ClassImplementation{&ProduceObject<Tree>, int32_t(sizeof(Tree)),
                                                                    &Tree::RegisterMessages, nullptr, &Tree::Cleanup});
    return true;
}();
} // namespace
