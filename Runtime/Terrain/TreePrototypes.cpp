// The tree database's run-time prototypes: each prefab is checked, classified as a mesh tree or an
// LOD tree, measured, and given the material copies the tree renderer draws it with.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr HideFlags kCopyHideFlags = 61;

// Kept whole on one line each, so that a search for the text finds it.
// clang-format off
constexpr const char kNotSoftOcclusion[] = "The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.";
constexpr const char kOtherRendererKind[] = "The tree %s couldn't be instanced because one of its LODs contains renderer of type other than MeshRenderer and BillboardRenderer.";
// clang-format on

const CachedPropertyName g_Color("_Color");
const CachedPropertyName g_Cutoff("_Cutoff");
// Set on the billboard copies as 0.5 / cutoff: an alpha equal to the cutoff, multiplied by this
// factor, gives exactly 0.5.
const CachedPropertyName g_HalfOverCutoff("_HalfOverCutoff");
const CachedPropertyName g_BendTree("_TerrainEngineBendTree");

template <class T>
T* Resolve(int32_t id)
{
    // The cast turns an object of another type into null, so callers need one null test for both a
    // failed lookup and a wrong type.
    return dynamic_cast<T*>(DereferenceInstanceID(id));
}

// `format` must hold exactly one %s, which receives the prefab's name.
void Warn(const char* format, const Vorla::GameObject& prefab)
{
    WarningStringObject(FormatString(format, prefab.GetName()).c_str(), prefab.GetInstanceID());
}

// The renderer's materials, resolved; false (with a warning) when it has none or one is missing.
bool CheckTreeMaterials(const Renderer& renderer, const Vorla::GameObject& prefab, std::vector<Material*>& materials)
{
    // Set passes the same vector for one LOD renderer after another, so the entries of the
    // previous call must go first.
    materials.clear();
    const int32_t count = renderer.GetMaterialCount();
    if (count <= 0)
    {
        Warn("The tree %s couldn't be instanced because it has no material.", prefab);
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        Material* material = Resolve<Material>(renderer.GetMaterial(i));
        if (material == nullptr)
        {
            Warn("The tree %s couldn't be instanced because one of the materials is missing.", prefab);
            return false;
        }
        materials.push_back(material);
    }
    return true;
}

// The slot owns its material: the old one is deleted before its ID is overwritten, since the slot
// holds the reference used to find it. A null replacement stores ID 0.
void ReplaceOwned(PPtr<Material>& slot, Material* replacement)
{
    if (Object* old = FindLoadedObject(slot.GetInstanceID()))
    {
        DeleteObjectNow(old);
    }
    slot = PPtr<Material>(replacement != nullptr ? replacement->GetInstanceID() : 0);
}

// Expects `index` to be valid in both arrays, which run in parallel. Without an owner it returns
// false and leaves the run-time prototype untouched.
bool SetPrototypeStep(TreeDatabase& database, size_t index)
{
    const TreePrototype& source = database.m_TreePrototypes[index];
    TerrainData* owner = database.GetOwner();
    return owner != nullptr && database.m_Prototypes[index].Set(source.prefab, *owner, source.bendFactor);
}

const TreeDatabaseSteps g_TreePrototypeSteps{&SetPrototypeStep};

// The bool exists to run the lambda during static initialisation, which registers the step without
// a call from elsewhere. The step table has static storage, so the pointer handed over stays
// valid.
const bool g_TreePrototypeStepsInstalled = []
{
    SetTreeDatabaseSteps(&g_TreePrototypeSteps);
    return true;
}();
} // namespace

bool TreeDatabase::Prototype::SetMaterial(size_t index, Material& material)
{
    // Four arrays are indexed below, so all four sizes are checked. An ignored index returns true,
    // which keeps Set from reporting a shader problem for it.
    if (index >= materialCopies.size() || index >= billboardMaterials.size() || index >= materialColors.size() ||
        index >= halfOverCutoff.size())
    {
        return true;
    }
    const ColorRGBAf color =
        material.HasProperty(g_Color.Get()) ? material.GetColor(g_Color.Get()) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // A cutoff of zero or below (or not a number) keeps every texel that has any alpha, as the
    // smallest step of an 8-bit alpha does, rather than dividing by it.
    constexpr float kSmallestCutoff = 1.0f / 256.0f;
    // A material without the property gets 0.5, which makes the factor 1. A cutoff of 0.25 gives
    // 2, and one of 0 is raised to 1/256 and gives 128.
    float cutoff = material.HasProperty(g_Cutoff.Get()) ? material.GetFloat(g_Cutoff.Get()) : 0.5f;
    cutoff = cutoff > kSmallestCutoff ? cutoff : kSmallestCutoff;
    const float half = 0.5f / cutoff;
    materialColors[index] = color;
    halfOverCutoff[index] = half;

    // Both copies are made before the shader is examined, so a missing billboard shader still
    // leaves the two slots with their copies.
    ReplaceOwned(materialCopies[index], Material::CreateWithMaterial(&material, kCopyHideFlags));
    Material* billboard = Material::CreateWithMaterial(&material, kCopyHideFlags);
    ReplaceOwned(billboardMaterials[index], billboard);

    Shader* shader = material.GetShader();
    Shader* dependency = shader != nullptr ? shader->FindDependencyShader("BillboardShader") : nullptr;
    if (dependency == nullptr || billboard == nullptr)
    {
        return false;
    }
    billboard->SetShader(dependency);
    billboard->SetColor(g_Color.Get(), color);
    billboard->SetFloat(g_HalfOverCutoff.Get(), half);
    // The billboard copy gets an identity bend matrix, whatever value it took over from the source
    // material.
    Matrix4x4f identity;
    identity.SetIdentity();
    billboard->SetMatrix(g_BendTree.Get(), identity);
    return true;
}

bool TreeDatabase::Prototype::Set(PPtr<Vorla::GameObject> prefabReference, TerrainData& terrainData, float bend)
{
    // Clears what an earlier prefab left, including its owned materials, so that a failure below
    // cannot mix two prefabs.
    Reset();
    auto* gameObject = Resolve<Vorla::GameObject>(prefabReference.GetInstanceID());
    if (gameObject == nullptr)
    {
        ErrorStringObject("A tree couldn't be loaded because the prefab is missing.", terrainData.GetInstanceID());
        return false;
    }
    if (!gameObject->IsPersistent())
    {
        ErrorStringObject(
            FormatString("Tree '%s' couldn't be selected because it is not an asset.", gameObject->GetName()).c_str(),
            terrainData.GetInstanceID());
        return false;
    }
    const Vorla::GameObject& object = *gameObject;
    // From here on a failure leaves `prefab` set, while `kind` stays unusable because it is
    // assigned only after the checks of its branch have passed.
    prefab = object.GetInstanceID();
    auto* filter = static_cast<MeshFilter*>(object.FindComponentDerivedFrom(MeshFilter::kClassID));
    auto* renderer = static_cast<Renderer*>(object.FindComponentDerivedFrom(Renderer::kClassID));
    auto* group = static_cast<LODGroup*>(object.FindComponentDerivedFrom(LODGroup::kClassID));
    Mesh* filterMesh = filter != nullptr ? Resolve<Mesh>(filter->GetSharedMeshRef().GetInstanceID()) : nullptr;

    std::vector<Material*> materials;
    // A resolved mesh together with a renderer takes precedence: an LOD group found on the same
    // prefab is then ignored.
    if (filterMesh != nullptr && renderer != nullptr)
    {
        if (!CheckTreeMaterials(*renderer, object, materials))
        {
            return false;
        }
        kind = kMeshTree;
        mesh = filterMesh->GetInstanceID();
        // All four arrays get one entry per material before the loop, as SetMaterial ignores
        // indices outside them.
        halfOverCutoff.assign(materials.size(), 1.0f);
        materialCopies.assign(materials.size(), PPtr<Material>());
        materialColors.assign(materials.size(), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        billboardMaterials.assign(materials.size(), PPtr<Material>());
        for (size_t i = 0; i < materials.size(); ++i)
        {
            // Without a billboard shader the tree is reported but kept: Set still goes on to
            // return true.
            if (!SetMaterial(i, *materials[i]))
            {
                Warn(kNotSoftOcclusion, object);
            }
        }
        bounds = filterMesh->GetLocalAABB();
    }
    else if (group == nullptr)
    {
        Warn("The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.", object);
        return false;
    }
    else
    {
        const int32_t lodCount = group->GetLODCount();
        for (int32_t lod = 0; lod < lodCount; ++lod)
        {
            for (const LODRenderer& entry : group->GetLOD(lod).renderers)
            {
                // A reference that resolves to nothing fails both casts and ends in the last
                // branch, so a missing renderer rejects the prefab too.
                Object* member = DereferenceInstanceID(entry.renderer.GetInstanceID());
                if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(member))
                {
                    // Here only the verdict matters: LOD trees get no material copies, so the four
                    // material arrays stay empty.
                    if (!CheckTreeMaterials(*meshRenderer, object, materials))
                    {
                        return false;
                    }
                }
                else if (auto* billboard = dynamic_cast<BillboardRenderer*>(member))
                {
                    // With three LODs, a billboard is accepted at index 2 and rejected at 0 or 1.
                    if (lod != lodCount - 1)
                    {
                        Warn("The tree %s couldn't be instanced because billboard can only appear as the last LOD.",
                             object);
                        return false;
                    }
                    // If the last LOD lists several billboards, the last one listed is kept.
                    billboardRenderer = billboard->GetInstanceID();
                }
                else
                {
                    Warn(kOtherRendererKind, object);
                    return false;
                }
            }
        }
        kind = kLODTree;
        lodGroup = group->GetInstanceID();
        const MinMaxAABB local = group->CalculateLocalBounds();
        // Turns corners into centre and half size: (-1, 0, -1) to (1, 4, 3) becomes centre (0, 2,
        // 1) and extent (1, 2, 2).
        bounds = AABB((local.m_Min + local.m_Max) * 0.5f, (local.m_Max - local.m_Min) * 0.5f);
    }

    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    // For that box `top` is 2 + 2 = 4 and `height` is 4, both before any instance's scale.
    top = c.y + e.y;
    height = 2.0f * e.y;
    // The reach is measured from the root, not from the box centre, because the billboard quads
    // are centred on the root. For the box above the farthest side is |1 + 2| = 3, so the width is
    // 5.7 and the aspect 5.7 / 4 = 1.425.
    width = 1.9f * std::max({std::fabs(c.x - e.x), std::fabs(c.x + e.x), std::fabs(c.z - e.z), std::fabs(c.z + e.z)});
    // A flat tree has no height to divide by; its billboards are drawn square.
    aspect = height != 0.0f ? width / height : 1.0f;
    bendFactor = bend;
    return true;
}
