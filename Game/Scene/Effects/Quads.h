#pragma once

#include "Platform/Managed/CollectionTypes.h"

#include <cstdint>

namespace VorlaEngine
{
class Mesh;
}

// Process-wide caches of meshes with one degenerate quad (or triangle) per cell of a grid: every
// corner sits at the cell's point (2u - 1, 2v - 1, 1) and only the first texture coordinates tell the
// corners apart; the second ones are the cell's (u, v). A mesh holds at most kQuadsPerMesh quads or
// kTrianglesPerMesh triangles, so its vertices fit 16-bit indices.
namespace Game::Scene
{
struct Quads
{
    static constexpr int32_t kQuadsPerMesh = 10833;

    static Managed::ArrayOf<VorlaEngine::Mesh*>* meshes;
    static int32_t currentQuads;

    // The cached meshes for totalWidth x totalHeight cells, built when the count changed or a cached
    // mesh is gone. The previous meshes are not destroyed here: that is Cleanup's.
    static Managed::ArrayOf<VorlaEngine::Mesh*>* GetMeshes(int32_t totalWidth, int32_t totalHeight);
    // `triCount` quads for the cells from `triOffset` on.
    static VorlaEngine::Mesh* GetMesh(int32_t triCount, int32_t triOffset, int32_t totalWidth, int32_t totalHeight);
    // True when the cache exists and none of its meshes is gone (an empty cache included).
    static bool HasMeshes();
    static void Cleanup();
};

struct Triangles
{
    static constexpr int32_t kTrianglesPerMesh = 21666;

    static Managed::ArrayOf<VorlaEngine::Mesh*>* meshes;
    static int32_t currentTris;

    static Managed::ArrayOf<VorlaEngine::Mesh*>* GetMeshes(int32_t totalWidth, int32_t totalHeight);
    static VorlaEngine::Mesh* GetMesh(int32_t triCount, int32_t triOffset, int32_t totalWidth, int32_t totalHeight);
    static bool HasMeshes();
    static void Cleanup();
};
} // namespace Game::Scene
