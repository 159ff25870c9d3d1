#pragma once

// The compiled keyword variants of one shader stage of a pass.
#include "Runtime/Core/Allocator/ThreadSharedObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class GpuProgram;
class ProgramParamLayout;

namespace Prismark
{
class Pass;
class RuntimeShader;

// Hashes word 0 only: the variant cache is asked with keyword states that mostly differ there.
struct KeywordSetHasher
{
    size_t operator()(const ShaderKeywordMask& set) const
    {
        uint64_t h = set.words[0] + (set.words[0] << 12) + 0x7ED55D16u;
        h = (h ^ (h >> 19)) ^ 0xC761C23Cu;
        h = h + (h << 5) + 0x165667B1u;
        return size_t(h);
    }
};

// The program text for one keyword combination and, once used, the device's GPU program made of it.
class SubProgram
{
public:
    // `channelDeclaration` is the pass's, borrowed; the shader name is the one being parsed now.
    SubProgram(const char* source, const void* channelDeclaration);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Makes the GPU program on first use and takes the device's parameter layout and channel
    // bindings; the source text is freed once a program exists.
    void CompileIfNeeded();

    ProgramParamLayout& GetParameters() { return *m_Parameters; }

    const ProgramParamLayout& GetParameters() const { return *m_Parameters; }

    const ShaderChannelBindings& GetChannelBindings() const { return m_ChannelBindings; }

    // The builder fills the bindings the text declares; a GPU program that reports its own replaces them.
    ShaderChannelBindings& GetChannelBindingsForBuild() { return m_ChannelBindings; }

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }

    const ShaderKeywordMask& GetKeywordSet() const { return m_KeywordSet; }

    void SetKeywordSet(const ShaderKeywordMask& set) { m_KeywordSet = set; }

    const std::string& GetSource() const { return m_Source; }

    const std::string& GetShaderName() const { return m_ShaderName; }

    const void* GetChannelDeclaration() const { return m_ChannelDeclaration; }

private:
    std::unique_ptr<ProgramParamLayout> m_Parameters;
    ShaderChannelBindings m_ChannelBindings;
    GpuProgram* m_GpuProgram = nullptr;
    ShaderKeywordMask m_KeywordSet;
    std::string m_Source;
    std::string m_ShaderName;
    const void* m_ChannelDeclaration = nullptr;
};

enum ProgramMatchStatus : int
{
    kProgramMatchUsable = 0,
    kProgramMatchUnsupported = 2, // the returned variant cannot run on the device
};

// The variants of one stage (0 none, 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain) with a
// cache from requested keyword set to chosen variant. Reference counted: make with Create, drop
// with ThreadSharedObject::Release(program, kMemShader).
class Program : public ThreadSharedObject
{
public:
    struct VariantCache;

    Program(int32_t capacity, int32_t stage);
    ~Program() override;

    static Program* Create(int32_t capacity, int32_t stage);
    static void Release(const Program* program);

    // Takes ownership. A variant whose GPU program exists and reports itself unsupported is kept
    // only as an unsupported keyword set (on the null renderer every variant is kept).
    void AddSubProgram(SubProgram* subProgram);
    void UpdateShadowKeywordUse();
    void MarkKeywordSetUnsupported(const ShaderKeywordMask& set);
    // Empties the cache and destroys every variant whose keyword set is listed.
    void RemoveVariants(std::span<const ShaderKeywordMask> sets);

    bool NeedsVariantCheck() const { return m_CheckFlag && !m_SubPrograms.empty(); }

    // The best-scoring supported variant: one per shared keyword, minus 16 per keyword the
    // variant has and the request lacks; the first of equal scores wins.
    SubProgram* FindBestSubProgram(const ShaderKeywordMask& requested) const;
    // The cached or best variant for the request; `matched` gets the variant's keyword set.
    // Status kProgramMatchUnsupported: the variant cannot run, both sets are now unsupported and
    // the answer is not cached.
    SubProgram* GetMatchingSubProgram(const RuntimeShader* shader, const Pass* pass, const ShaderKeywordMask& requested,
                                      ShaderKeywordMask& matched, int32_t& status);

    size_t GetSubProgramCount() const { return m_SubPrograms.size(); }

    SubProgram* GetSubProgram(size_t index) const { return m_SubPrograms[index]; }

    const dynamic_array<ShaderKeywordMask>& GetKeywordSets() const { return m_KeywordSets; }

    const dynamic_array<ShaderKeywordMask>& GetUnsupportedKeywordSets() const { return m_UnsupportedSets; }

    bool IsKeywordSetUnsupported(const ShaderKeywordMask& set) const;
    size_t GetCachedAnswerCount() const;
    size_t GetCacheBucketCount() const;

    bool GetCheckFlag() const { return m_CheckFlag; }

    void SetCheckFlag(bool value) { m_CheckFlag = value; }

    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }

private:
    // The cache miss of GetMatchingSubProgram, kept out of line so that the cache hit stays short.
    SubProgram* MatchAndCache(const ShaderKeywordMask& requested, ShaderKeywordMask& matched, int32_t& status);

    dynamic_array<SubProgram*> m_SubPrograms;
    dynamic_array<ShaderKeywordMask> m_KeywordSets;
    std::unique_ptr<VariantCache> m_Cache;

public:
    int32_t sourceID = -1; // copied from the pass by the builder; -1 with no variants answers none
    int32_t stage = 0;

private:
    dynamic_array<ShaderKeywordMask> m_UnsupportedSets;
    bool m_CheckFlag = false;
    bool m_UsesShadowKeywords = false;
};
} // namespace Prismark
