#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.UI.StencilMaterial: stencil copies of base materials, shared by every graphic of one
// base material at one mask depth and destroyed when the last holder gives its copy back.
namespace VorlaEngine
{
class Material;
}

namespace VorlaEngine::UI
{
struct StencilMaterial
{
    class MatEntry : public Managed::Object
    {
    public:
        Material* baseMat;
        Material* customMat;
        int32_t count;
        int32_t stencilID;
    };

    static Managed::List<MatEntry*>* m_List;

    // Null for an id below 1, a missing material, or one without the stencil property (warned).
    static Material* Add(Material* baseMat, int32_t stencilID);
    // A material not in the cache, or null, is ignored.
    static void Remove(Material* customMat);
};
} // namespace VorlaEngine::UI
