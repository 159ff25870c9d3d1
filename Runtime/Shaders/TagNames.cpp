/*
 * Interns tag texts into dense ids through one map ordered without regard to letter case, and
 * caches the ids the runtime shader code reads. The cache lives beside the table and is valid just
 * until Clear, which resets both.
 */
#include "Runtime/Shaders/TagNames.h"

#include "Runtime/Core/Utilities/StringUtilities.h"

#include <map>
#include <string>

namespace
{
struct TagTextLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};

struct TagTable
{
    std::map<std::string, int, TagTextLess> ids;
    int next = 0;
};

TagTable& Table()
{
    static TagTable table;
    return table;
}
} // namespace

namespace
{
Prismark::CommonShaderTags& CommonTags()
{
    static Prismark::CommonShaderTags tags;
    return tags;
}
} // namespace

namespace TagNames
{
int Intern(const char* text)
{
    TagTable& table = Table();
    // An existing entry keeps its id and first spelling, and the counter moves only on insertion:
    // in an empty table "Queue" gets 0, "QUEUE" returns 0, and the next new text gets 1.
    auto [it, inserted] = table.ids.try_emplace(std::string(text), table.next);
    if (inserted)
    {
        ++table.next;
    }
    return it->second;
}

const char* GetName(int id)
{
    // A linear search, since the map is keyed by text. The pointer returned belongs to the map
    // entry and dies with Clear.
    for (const auto& [text, textId] : Table().ids)
    {
        if (textId == id)
        {
            return text.c_str();
        }
    }
    return "<unknown tag>";
}

void Clear()
{
    TagTable& table = Table();
    table.ids.clear();
    table.next = 0;
    // Cached ids would otherwise name other texts once the numbering restarts; the reset flag
    // makes GetCommonShaderTags intern them again.
    CommonTags() = Prismark::CommonShaderTags();
}

int Count()
{
    return Table().next;
}
} // namespace TagNames

namespace Prismark
{
const CommonShaderTags& GetCommonShaderTags()
{
    CommonShaderTags& tags = CommonTags();
    if (!tags.interned)
    {
        tags.queue = GetShaderTagID("QUEUE");
        tags.ignoreProjector = GetShaderTagID("IGNOREPROJECTOR");
        tags.disableBatching = GetShaderTagID("DisableBatching");
        tags.trueValue = GetShaderTagID("true");
        tags.lodFading = GetShaderTagID("LodFading");
        tags.lightMode = GetShaderTagID("LIGHTMODE");
        tags.requireOptions = GetShaderTagID("REQUIREOPTIONS");
        tags.shadowCaster = GetShaderTagID("SHADOWCASTER");
        tags.shadowCollector = GetShaderTagID("SHADOWCOLLECTOR");
        tags.vertex = GetShaderTagID("Vertex");
        tags.vertexLM = GetShaderTagID("VertexLM");
        tags.vertexLMRGBM = GetShaderTagID("VertexLMRGBM");
        tags.deferred = GetShaderTagID("Deferred");
        tags.forceNoShadowCasting = GetShaderTagID("ForceNoShadowCasting");
        tags.shadowSupport = GetShaderTagID("SHADOWSUPPORT");
        tags.interned = true;
    }
    return tags;
}
} // namespace Prismark
