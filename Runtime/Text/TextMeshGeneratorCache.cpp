#include "Runtime/Text/TextMeshGeneratorCache.h"

namespace TextRenderingPrivate
{
namespace
{
size_t g_GeneratorCount = 0;
} // namespace

void AgeTextMeshGenerators() {}

void FlushTextMeshGenerators()
{
    g_GeneratorCount = 0;
}

size_t GetTextMeshGeneratorCount()
{
    return g_GeneratorCount;
}
} // namespace TextRenderingPrivate
