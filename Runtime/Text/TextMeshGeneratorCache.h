#pragma once

#include <cstddef>

namespace TextRenderingPrivate
{
// The cache of laid-out text meshes. Aging runs once per player-loop frame; the flush runs after
// every scene load and at shutdown.
void AgeTextMeshGenerators();
void FlushTextMeshGenerators();
size_t GetTextMeshGeneratorCount();
} // namespace TextRenderingPrivate
