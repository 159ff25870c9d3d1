#pragma once

// The process-wide table that turns tag keys and tag values into small ids. Keys and values share
// it; texts are interned without regard to ASCII letter case, so "Queue" and "QUEUE" are one id,
// named by the spelling seen first. Ids are dense from 0 in order of first registration.
namespace TagNames
{
int Intern(const char* text);
// "<unknown tag>" for an id never handed out.
const char* GetName(int id);
// Empties the table; the next new text gets id 0 again.
void Clear();
int Count();
} // namespace TagNames

namespace Prismark
{
// The runtime's names for the same table.
inline int GetShaderTagID(const char* text)
{
    return TagNames::Intern(text);
}

inline const char* GetShaderTagName(int id)
{
    return TagNames::GetName(id);
}

// The tag names and values the runtime shader reads, interned once per run (until the table is
// cleared).
struct CommonShaderTags
{
    int queue = -1;
    int ignoreProjector = -1;
    int disableBatching = -1;
    int trueValue = -1;
    int lodFading = -1;
    int lightMode = -1;
    int requireOptions = -1;
    int shadowCaster = -1;
    int shadowCollector = -1;
    int vertex = -1;
    int vertexLM = -1;
    int vertexLMRGBM = -1;
    int deferred = -1;
    int forceNoShadowCasting = -1;
    int shadowSupport = -1;
    bool interned = false;
};

const CommonShaderTags& GetCommonShaderTags();
} // namespace Prismark
