/*
 * Builds and caches grid meshes for two parallel sets of functions, one making quads and the other
 * triangles. GetMeshes returns the cached array while its meshes are alive and the cell count is
 * unchanged; otherwise Rebuild cuts the grid into runs of cells and has GetMesh, by way of
 * GridMesh, fill one mesh for each run. Cleanup destroys the meshes and drops the array, so the
 * next GetMeshes builds again. The arrays and counts are static, so all callers share them.
 */
#include "Game/Scene/Effects/Quads.h"

#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Mesh.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <algorithm>
#include <type_traits>

namespace Game::Scene
{
using VorlaEngine::Mesh;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

Managed::ArrayOf<Mesh*>* Quads::meshes = nullptr;
int32_t Quads::currentQuads = 0;
Managed::ArrayOf<Mesh*>* Triangles::meshes = nullptr;
int32_t Triangles::currentTris = 0;

namespace
{
// Strips the pointer to find the element class: an array of Mesh* is made from the class of Mesh,
// while a value type such as Vector3 passes through unchanged.
template <class T>
Managed::ArrayOf<T>* NewArrayOf(int32_t count)
{
    return reinterpret_cast<Managed::ArrayOf<T>*>(
        Managed::NewArray(Managed::ClassOf<std::remove_pointer_t<T>>(), count));
}

bool AllAlive(Managed::ArrayOf<Mesh*>* cache)
{
    if (cache == nullptr)
    {
        return false;
    }
    for (int32_t i = 0; i < cache->Length(); ++i)
    {
        // The engine's own test stands in for a null comparison, because a mesh can be destroyed
        // while the array still points to it. One dead mesh is enough to make GetMeshes rebuild
        // the full set.
        if (!Object::op_Implicit((*cache)[i]))
        {
            return false;
        }
    }
    return true;
}

// Takes the pointer by reference, so the static cache itself becomes null and HasMeshes turns
// false. The stored count may keep its old value, because GetMeshes asks HasMeshes first.
void DestroyAll(Managed::ArrayOf<Mesh*>*& cache)
{
    if (cache == nullptr)
    {
        return;
    }
    for (int32_t i = 0; i < cache->Length(); ++i)
    {
        DestroyEffectObject((*cache)[i]);
        (*cache)[i] = nullptr;
    }
    cache = nullptr;
}

// One mesh of `count` primitives of `corners` corners each, for the cells from `offset` on.
Mesh* GridMesh(int32_t count, int32_t offset, int32_t totalWidth, int32_t totalHeight, int32_t corners)
{
    auto* mesh = reinterpret_cast<Mesh*>(Managed::NewObject(Managed::ClassOf<Mesh>()));
    Mesh::Construct(mesh);
    mesh->set_hideFlags(VorlaEngine::HideFlags(kSharedEffectHideFlags));
    const int32_t vertexCount = count * corners;
    auto* vertices = NewArrayOf<Vector3>(vertexCount);
    auto* uvs = NewArrayOf<Vector2>(vertexCount);
    auto* uvs2 = NewArrayOf<Vector2>(vertexCount);
    auto* triangles = NewArrayOf<int32_t>(corners == 4 ? count * 6 : count * 3);
    // Triangles use just the first three of these: (0, 0), (1, 0) and (0, 1).
    const Vector2 quadCorners[] = {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)};
    // Float divisions: the grid sizes are pixel counts.
    const float width = float(std::max(totalWidth, 1));
    const float height = float(std::max(totalHeight, 1));
    for (int32_t i = 0; i < count; ++i)
    {
        // Cells are numbered row by row over the whole grid, not within the mesh. In a 4 x 2 grid
        // cell 5 is column 1 of row 1, so u = 0.25, v = 0.5 and its corners all sit at (-0.5, 0,
        // 1).
        const int32_t cell = offset + i;
        const float u = float(cell % std::max(totalWidth, 1)) / width;
        const float v = float(cell / std::max(totalWidth, 1)) / height;
        for (int32_t k = 0; k < corners; ++k)
        {
            (*vertices)[i * corners + k] = Vector3(2.0f * u - 1.0f, 2.0f * v - 1.0f, 1.0f);
            (*uvs)[i * corners + k] = quadCorners[k];
            (*uvs2)[i * corners + k] = Vector2(u, v);
        }
        if (corners == 4)
        {
            // The two triangles share corners 1 and 2: the quad with i = 1 gets the indices 4, 5,
            // 6 and 5, 6, 7.
            const int32_t first[] = {4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 1, 4 * i + 2, 4 * i + 3};
            for (int32_t k = 0; k < 6; ++k)
            {
                (*triangles)[i * 6 + k] = first[k];
            }
        }
        else
        {
            for (int32_t k = 0; k < 3; ++k)
            {
                (*triangles)[i * 3 + k] = 3 * i + k;
            }
        }
    }
    mesh->set_vertices(vertices);
    mesh->set_triangles(triangles);
    mesh->set_uv(uvs);
    mesh->set_uv2(uvs2);
    return mesh;
}

Managed::ArrayOf<Mesh*>* Rebuild(int32_t totalWidth, int32_t totalHeight, int32_t perMesh,
                                 Mesh* (*getMesh)(int32_t, int32_t, int32_t, int32_t))
{
    const int64_t n = std::max<int64_t>(0, int64_t(totalWidth) * int64_t(totalHeight));
    // Rounds up, so a partly filled last mesh is counted: 25000 cells at 10833 per mesh give 3
    // meshes, holding 10833, 10833 and 3334 cells. No cells give an empty array, which HasMeshes
    // accepts as a valid cache.
    const int32_t meshCount = int32_t((n + perMesh - 1) / perMesh);
    auto* cache = NewArrayOf<Mesh*>(meshCount);
    for (int32_t k = 0; int64_t(k) * perMesh < n; ++k)
    {
        const int32_t count = int32_t(std::clamp<int64_t>(n - int64_t(k) * perMesh, 0, perMesh));
        (*cache)[k] = getMesh(count, k * perMesh, totalWidth, totalHeight);
    }
    return cache;
}
} // namespace

Managed::ArrayOf<Mesh*>* Quads::GetMeshes(int32_t totalWidth, int32_t totalHeight)
{
    const int32_t n = totalWidth * totalHeight;
    // The count alone is not enough: it still matches after Cleanup, or after the meshes were
    // destroyed elsewhere.
    if (HasMeshes() && currentQuads == n)
    {
        return meshes;
    }
    currentQuads = n;
    meshes = Rebuild(totalWidth, totalHeight, kQuadsPerMesh, &Quads::GetMesh);
    return meshes;
}

Mesh* Quads::GetMesh(int32_t triCount, int32_t triOffset, int32_t totalWidth, int32_t totalHeight)
{
    return GridMesh(triCount, triOffset, totalWidth, totalHeight, 4);
}

bool Quads::HasMeshes()
{
    return AllAlive(meshes);
}

void Quads::Cleanup()
{
    DestroyAll(meshes);
}

// Follows the steps of Quads::GetMeshes with an array and a count of its own, so a new grid size
// here leaves the quads' cache alone.
Managed::ArrayOf<Mesh*>* Triangles::GetMeshes(int32_t totalWidth, int32_t totalHeight)
{
    const int32_t n = totalWidth * totalHeight;
    if (HasMeshes() && currentTris == n)
    {
        return meshes;
    }
    currentTris = n;
    meshes = Rebuild(totalWidth, totalHeight, kTrianglesPerMesh, &Triangles::GetMesh);
    return meshes;
}

Mesh* Triangles::GetMesh(int32_t triCount, int32_t triOffset, int32_t totalWidth, int32_t totalHeight)
{
    return GridMesh(triCount, triOffset, totalWidth, totalHeight, 3);
}

bool Triangles::HasMeshes()
{
    return AllAlive(meshes);
}

void Triangles::Cleanup()
{
    DestroyAll(meshes);
}

namespace
{
// The static fields are registered by address, so the registered class and the functions above
// work on the same variables.
Managed::Class* const s_Quads = Managed::ClassBuilder<Quads>(kGameImage, "Game.Scene", "Quads")
                                    .StaticClass()
                                    .StaticField<Managed::ArrayOf<Mesh*>*>("meshes", &Quads::meshes)
                                    .StaticField<int32_t>("currentQuads", &Quads::currentQuads)
                                    .Method<&Quads::GetMeshes>("GetMeshes")
                                    .Method<&Quads::GetMesh>("GetMesh")
                                    .Method<&Quads::HasMeshes>("HasMeshes")
                                    .Method<&Quads::Cleanup>("Cleanup")
                                    .Register();

Managed::Class* const s_Triangles = Managed::ClassBuilder<Triangles>(kGameImage, "Game.Scene", "Triangles")
                                        .StaticClass()
                                        .StaticField<Managed::ArrayOf<Mesh*>*>("meshes", &Triangles::meshes)
                                        .StaticField<int32_t>("currentTris", &Triangles::currentTris)
                                        .Method<&Triangles::GetMeshes>("GetMeshes")
                                        .Method<&Triangles::GetMesh>("GetMesh")
                                        .Method<&Triangles::HasMeshes>("HasMeshes")
                                        .Method<&Triangles::Cleanup>("Cleanup")
                                        .Register();
} // namespace
} // namespace Game::Scene
