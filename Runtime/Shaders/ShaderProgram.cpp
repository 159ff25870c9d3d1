/*
 * Keeps the keyword variants of a shader stage and picks one for a requested keyword set.
 * GetMatchingSubProgram asks a hash cache first; on a miss MatchAndCache scores the variants,
 * compiles the winner through the graphics device and caches the answer unless the variant proves
 * unable to run. m_SubPrograms and m_KeywordSets are parallel arrays, so entry i of one describes
 * entry i of the other and both must change together. Variants and GPU programs are destroyed
 * through the device if there is one, otherwise by plain delete.
 */
#include "Runtime/Shaders/ShaderProgram.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/ShaderGlobals.h"

#include <sparsehash/dense_hash_map>

#include <bit>
#include <climits>
#include <functional>
#include <new>

namespace Prismark
{
// Maps a requested keyword set to the chosen variant. A null value is a valid entry: it records
// that no variant fits the request.
struct Program::VariantCache
{
    using Map =
        google::dense_hash_map<ShaderKeywordMask, SubProgram*, KeywordSetHasher, std::equal_to<ShaderKeywordMask>>;

    VariantCache() { Reset(); }

    // A fresh map has the default 32 buckets.
    void Reset()
    {
        Map fresh;
        ShaderKeywordMask empty;
        // dense_hash_map needs an empty key before its first insertion, and that key may never be
        // inserted or looked up. Word 0 with all bits set is therefore reserved and must not occur
        // as a request.
        empty.words[0] = ~uint64_t(0);
        empty.words[1] = 0;
        fresh.set_empty_key(empty);
        map.swap(fresh);
    }

    Map map;
};

namespace
{
void DestroySubProgramNow(SubProgram* subProgram)
{
    delete subProgram;
}

// The null renderer accepts every variant; no device counts as the null renderer.
bool IsNullRenderer()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device == nullptr || device->GetRenderer() == kGfxRendererNone;
}

void HandSubProgramToDevice(SubProgram* subProgram)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
    {
        device->DestroySubProgram(subProgram);
    }
    else
    {
        delete subProgram;
    }
}

// A variant that was never compiled, for instance because there is no device, also counts as
// unable to run; MatchAndCache pairs this test with IsNullRenderer for that reason.
bool ProgramCannotRun(const SubProgram& subProgram)
{
    return subProgram.GetGpuProgram() == nullptr || !subProgram.GetGpuProgram()->IsSupported();
}
} // namespace

SubProgram::SubProgram(const char* source, const void* channelDeclaration)
    : m_Parameters(std::make_unique<ProgramParamLayout>())
    , m_Source(source != nullptr ? source : "")
    , m_ShaderName(GetCurrentShaderName())
    , m_ChannelDeclaration(channelDeclaration)
{
    SetSubProgramDeleter(&DestroySubProgramNow);
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram != nullptr)
    {
        GfxDevice* device = GetUncheckedGfxDevice();
        if (device != nullptr)
        {
            device->DestroyGpuProgram(m_GpuProgram);
        }
        else
        {
            delete m_GpuProgram;
        }
        m_GpuProgram = nullptr;
    }
}

void SubProgram::CompileIfNeeded()
{
    if (m_GpuProgram != nullptr)
    {
        return;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        // The source is kept, so a later call can still compile once a device exists.
        return;
    }
    ProgramBuildResult output;
    output.Init();
    m_GpuProgram = device->CreateGpuProgram(m_Source, output);
    device->SetGpuProgramName(m_GpuProgram, m_ShaderName.c_str());
    // The layout is copied into the existing object rather than replacing it, so references
    // obtained from GetParameters stay valid.
    if (output.parameters != nullptr && output.parameters.get() != m_Parameters.get())
    {
        *m_Parameters = *output.parameters;
    }
    if (output.channelBindings != nullptr)
    {
        m_ChannelBindings = *output.channelBindings;
    }
    if (m_GpuProgram != nullptr)
    {
        // Swapping with a temporary releases the storage, which clear() would normally keep. If no
        // program was made, the source stays and the next call tries again.
        std::string().swap(m_Source);
    }
}

Program::Program(int32_t capacity, int32_t inStage)
    : m_Cache(std::make_unique<VariantCache>())
    , stage(inStage)
{
    // A negative capacity would become a huge size_t, so it is treated as zero.
    m_SubPrograms.reserve(size_t(capacity > 0 ? capacity : 0));
    m_KeywordSets.reserve(size_t(capacity > 0 ? capacity : 0));
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
    {
        HandSubProgramToDevice(subProgram);
    }
}

Program* Program::Create(int32_t capacity, int32_t stage)
{
    // The label must be the one that Release passes when the memory is freed.
    void* memory = VORLA_MALLOC(kMemShader, sizeof(Program));
    return new (memory) Program(capacity, stage);
}

void Program::Release(const Program* program)
{
    ThreadSharedObject::Release(program, kMemShader);
}

void Program::AddSubProgram(SubProgram* subProgram)
{
    // Set even when the variant is refused below.
    m_CheckFlag = true;
    // A variant without a GPU program is accepted untested; MatchAndCache judges it after its
    // first compile.
    if (subProgram->GetGpuProgram() == nullptr || subProgram->GetGpuProgram()->IsSupported() || IsNullRenderer())
    {
        m_SubPrograms.push_back(subProgram);
        m_KeywordSets.push_back(subProgram->GetKeywordSet());
        return;
    }
    m_UnsupportedSets.push_back(subProgram->GetKeywordSet());
    HandSubProgramToDevice(subProgram);
}

void Program::UpdateShadowKeywordUse()
{
    constexpr uint64_t kShadowBits = (uint64_t(1) << kKeywordShadowsDepth) | (uint64_t(1) << kKeywordShadowsScreen) |
                                     (uint64_t(1) << kKeywordShadowsCube);
    // The flag is a snapshot: adding or removing variants does not update it, so this must be
    // called again after such changes.
    m_UsesShadowKeywords = false;
    for (const ShaderKeywordMask& set : m_KeywordSets)
    {
        if ((set.words[0] & kShadowBits) != 0)
        {
            m_UsesShadowKeywords = true;
            return;
        }
    }
}

bool Program::IsKeywordSetUnsupported(const ShaderKeywordMask& set) const
{
    for (const ShaderKeywordMask& unsupported : m_UnsupportedSets)
    {
        if (unsupported == set)
        {
            return true;
        }
    }
    return false;
}

void Program::MarkKeywordSetUnsupported(const ShaderKeywordMask& set)
{
    if (!IsKeywordSetUnsupported(set))
    {
        m_UnsupportedSets.push_back(set);
    }
}

void Program::RemoveVariants(std::span<const ShaderKeywordMask> sets)
{
    // Cached answers may point at variants destroyed below, so the cache is emptied first.
    m_Cache->Reset();
    for (const ShaderKeywordMask& set : sets)
    {
        for (size_t i = 0; i < m_SubPrograms.size();)
        {
            // The index advances only when nothing is removed. With sets A, B, C and A listed, C
            // moves to slot 0 and the list becomes C, B; index 0 is then tested again so that C is
            // not missed.
            if (!(m_KeywordSets[i] == set))
            {
                ++i;
                continue;
            }
            HandSubProgramToDevice(m_SubPrograms[i]);
            // Filling the gap from the end avoids shifting but changes the order, which decides
            // between equal scores in FindBestSubProgram.
            m_SubPrograms[i] = m_SubPrograms.back();
            m_KeywordSets[i] = m_KeywordSets.back();
            m_SubPrograms.pop_back();
            m_KeywordSets.pop_back();
        }
    }
}

SubProgram* Program::FindBestSubProgram(const ShaderKeywordMask& requested) const
{
    // The second keyword word counts only when the global keyword state uses it; otherwise
    // differences there do not affect the score.
    const int32_t wordCount = GetGlobalKeywordState().wordCount >= 2 ? 2 : 1;
    SubProgram* best = nullptr;
    int32_t bestScore = INT_MIN;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        const ShaderKeywordMask& set = m_KeywordSets[i];
        int32_t shared = 0;
        int32_t extra = 0;
        for (int32_t w = 0; w < wordCount; ++w)
        {
            shared += std::popcount(set.words[w] & requested.words[w]);
            extra += std::popcount(set.words[w] & ~requested.words[w]);
        }
        // For a request of A, B and C, a variant with A and B scores 2, one without keywords
        // scores 0, and one with A, B, C and D scores 3 - 16 = -13. An unrequested keyword thus
        // outweighs up to 15 shared ones.
        const int32_t score = shared - 16 * extra;
        // The starting score is the lowest integer, so the first supported variant is always kept.
        if ((best == nullptr || score > bestScore) && !IsKeywordSetUnsupported(set))
        {
            best = m_SubPrograms[i];
            bestScore = score;
        }
    }
    return best;
}

SubProgram* Program::GetMatchingSubProgram(const RuntimeShader*, const Pass*, const ShaderKeywordMask& requested,
                                           ShaderKeywordMask& matched, int32_t& status)
{
    status = kProgramMatchUsable;
    // The cache first: it is the common path. A program without source and variants has an empty
    // cache (removing variants resets it), so it still answers none without adding to it.
    const VariantCache::Map& map = m_Cache->map;
    const VariantCache::Map::const_iterator cached = map.find(requested);
    if (cached == map.end()) [[unlikely]]
    {
        return MatchAndCache(requested, matched, status);
    }
    SubProgram* answer = cached->second;
    // A cached null has no keyword set of its own, so the request is handed back instead.
    matched = answer != nullptr ? answer->GetKeywordSet() : requested;
    return answer;
}

[[gnu::noinline]] SubProgram* Program::MatchAndCache(const ShaderKeywordMask& requested, ShaderKeywordMask& matched,
                                                     int32_t& status)
{
    matched = requested;
    if (sourceID == -1 && m_SubPrograms.empty())
    {
        return nullptr;
    }
    SubProgram* best = FindBestSubProgram(requested);
    if (best != nullptr)
    {
        matched = best->GetKeywordSet();
        // Compiling waits until a variant is chosen, so variants that are never requested cost no
        // GPU program.
        best->CompileIfNeeded();
        if (ProgramCannotRun(*best) && !IsNullRenderer())
        {
            MarkKeywordSetUnsupported(requested);
            // Marking the variant's own set makes FindBestSubProgram pass it over, so the next
            // request can fall to another variant. Leaving the cache untouched is what lets that
            // next request search again.
            MarkKeywordSetUnsupported(matched);
            status = kProgramMatchUnsupported;
            m_CheckFlag = true;
            return best;
        }
    }
    // A null result is cached too, so a request without a usable variant is not scored again until
    // RemoveVariants resets the cache.
    m_Cache->map[requested] = best;
    return best;
}

size_t Program::GetCachedAnswerCount() const
{
    // Includes the entries that record a null answer.
    return m_Cache->map.size();
}

size_t Program::GetCacheBucketCount() const
{
    return m_Cache->map.bucket_count();
}
} // namespace Prismark
