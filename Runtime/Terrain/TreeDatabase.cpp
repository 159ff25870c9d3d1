#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Terrain/TerrainData.h"

#include <utility>

namespace
{
void DestroyOwned(std::vector<PPtr<Material>>& materials)
{
    for (PPtr<Material>& material : materials)
    {
        if (Object* object = FindLoadedObject(material.GetInstanceID()))
        {
            DeleteObjectNow(object);
        }
        material = PPtr<Material>();
    }
}
} // namespace

TreeDatabase::Prototype::~Prototype()
{
    DestroyMaterials();
}

TreeDatabase::Prototype::Prototype(Prototype&& other) noexcept
{
    *this = std::move(other);
}

TreeDatabase::Prototype& TreeDatabase::Prototype::operator=(Prototype&& other) noexcept
{
    if (this != &other)
    {
        DestroyMaterials();
        prefab = other.prefab;
        kind = other.kind;
        lodGroup = other.lodGroup;
        billboardRenderer = other.billboardRenderer;
        mesh = other.mesh;
        halfOverCutoff = std::move(other.halfOverCutoff);
        materialCopies = std::move(other.materialCopies);
        materialColors = std::move(other.materialColors);
        billboardMaterials = std::move(other.billboardMaterials);
        height = other.height;
        top = other.top;
        width = other.width;
        aspect = other.aspect;
        bounds = other.bounds;
        bendFactor = other.bendFactor;
        // The moved-from prototype owns nothing any more.
        other.materialCopies.clear();
        other.billboardMaterials.clear();
    }
    return *this;
}

void TreeDatabase::Prototype::DestroyMaterials()
{
    DestroyOwned(billboardMaterials);
    DestroyOwned(materialCopies);
}

void TreeDatabase::Prototype::Reset()
{
    *this = Prototype();
}

TreeDatabase::TreeDatabase(TerrainData* owner)
    : m_Owner(owner)
{
}

void TreeDatabase::RefreshPrototypes()
{
    m_Owner->NotifyUsers(TerrainChangedFlags::RebuildAll);
}
