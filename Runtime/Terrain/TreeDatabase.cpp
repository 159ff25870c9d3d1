/*
 * Keeps a terrain's tree prototypes and placed instances consistent with each other.
 * RefreshPrototypes rebuilds the run-time prototypes through an installed table of steps and then
 * notifies the owner's users, while ValidateTrees clamps positions and drops instances whose
 * prototype index is out of range. A prototype owns its material copies and billboard materials,
 * so moving, resetting or destroying one decides when those objects are deleted. FindPrototype and
 * GetTreeInstanceMatrix turn an instance into its prototype and its world matrix.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <utility>

namespace
{
// The release store pairs with the acquire load in RefreshPrototypes, so a thread that sees the
// pointer also sees the table filled in before it was stored. Null means no steps are installed.
std::atomic<const TreeDatabaseSteps*> g_TreeSteps{nullptr};

// Materials that are no longer loaded are skipped. Each reference is cleared, so a second pass,
// such as the destructor's after Cleanup, does not meet the old ids again.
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
        // The old materials must go before their references are overwritten, or nothing would be
        // left to delete them by. The self-assignment test above keeps a prototype from destroying
        // its own.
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

void SetTreeDatabaseSteps(const TreeDatabaseSteps* steps)
{
    g_TreeSteps.store(steps, std::memory_order_release);
}

void TreeDatabase::RefreshPrototypes()
{
    // Clearing first runs the old prototypes' destructors and so deletes their materials; resize
    // alone would keep the existing entries.
    m_Prototypes.clear();
    m_Prototypes.resize(m_TreePrototypes.size());
    const TreeDatabaseSteps* steps = g_TreeSteps.load(std::memory_order_acquire);
    for (size_t i = 0; i < m_Prototypes.size(); ++i)
    {
        if (steps == nullptr || steps->setPrototype == nullptr || !steps->setPrototype(*this, i))
        {
            // A failed step may leave a half-filled prototype, so it goes back to defaults. The
            // entry stays in place because instances refer to prototypes by index.
            m_Prototypes[i].Reset();
        }
    }
    m_Owner->NotifyUsers(TerrainChangedFlags::RebuildAll);
}

// Compacts in place and keeps the order of the surviving trees. With two prototypes and instance
// indices 0, 5, 1, 5, the trees with 0 and 1 remain, and the set yields one message for index 5
// rather than two.
void TreeDatabase::ValidateTrees()
{
    std::set<int32_t> removed;
    const int64_t prototypeCount = int64_t(m_TreePrototypes.size());
    size_t kept = 0;
    for (size_t i = 0; i < m_Instances.size(); ++i)
    {
        TreeInstance& tree = m_Instances[i];
        // A comparison with NaN fails both ways, so a position that is not a number becomes 0.
        for (float* component : {&tree.position.x, &tree.position.y, &tree.position.z})
        {
            *component = *component > 1.0f ? 1.0f : (*component >= 0.0f ? *component : 0.0f);
        }
        if (tree.index < 0 || tree.index >= prototypeCount)
        {
            removed.insert(tree.index);
            continue;
        }
        if (kept != i)
        {
            m_Instances[kept] = tree;
        }
        ++kept;
    }
    // The count can only shrink or stay the same here, so no uninitialized element appears.
    m_Instances.resize_uninitialized(kept);
    for (int32_t index : removed)
    {
        ErrorStringObject(FormatString("Tree removed: invalid prototype %d", index).c_str(),
                          m_Owner != nullptr ? m_Owner->GetInstanceID() : 0);
    }
}

// Deletes the materials but leaves the prototype entries, so indices still resolve afterwards.
void TreeDatabase::Cleanup()
{
    for (Prototype& prototype : m_Prototypes)
    {
        prototype.DestroyMaterials();
    }
}

// Checks against the built prototypes, not the stored list, so it returns null for valid indices
// too until RefreshPrototypes has run.
const TreeDatabase::Prototype* TreeDatabase::FindPrototype(const TreeInstance& instance) const
{
    if (instance.index < 0 || size_t(instance.index) >= m_Prototypes.size())
    {
        return nullptr;
    }
    return &m_Prototypes[size_t(instance.index)];
}

Matrix4x4f GetTreeInstanceMatrix(const TreeDatabase::Prototype& prototype, const Vector3f& worldPosition,
                                 const TreeInstance& instance)
{
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (prototype.kind == TreeDatabase::Prototype::kLODTree)
    {
        // A turn about y in radians, stored as a quaternion of the half angle: a rotation of pi
        // gives (0, 1, 0, 0), a half turn. Other kinds of tree keep the identity and ignore the
        // instance's rotation.
        const float half = instance.rotation * 0.5f;
        rotation = Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
    }
    Matrix4x4f matrix;
    // The width scale applies to both x and z: width 2 and height 3 scale by (2, 3, 2).
    matrix.SetTRS(worldPosition, rotation, Vector3f(instance.widthScale, instance.heightScale, instance.widthScale));
    return matrix;
}
