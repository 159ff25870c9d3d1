#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxShaderKeywords = 128;

// A set of keywords: keyword k is bit (k mod 64) of word (k / 64).
struct ShaderKeywordMask
{
    uint64_t words[2] = {0, 0};

    void Enable(int keyword) { words[keyword >> 6] |= uint64_t(1) << (keyword & 63); }

    void Disable(int keyword) { words[keyword >> 6] &= ~(uint64_t(1) << (keyword & 63)); }

    bool IsEnabled(int keyword) const { return (words[keyword >> 6] >> (keyword & 63)) & 1; }

    bool IsEmpty() const { return words[0] == 0 && words[1] == 0; }

    bool operator==(const ShaderKeywordMask& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1];
    }

    // The names of the set keywords sorted by bytes.
    static std::vector<std::string> GetNames(const ShaderKeywordMask& mask);
    // The sorted names joined by single spaces; "" for the empty set.
    static std::string ToString(const ShaderKeywordMask& mask);
};

// What drawing reads: the 64-bit words that registered keywords occupy (1 or 2) and the set.
struct ShaderKeywordState
{
    int32_t wordCount = 1;
    ShaderKeywordMask mask;
};

// The built-in keywords, registered first, so their indexes are fixed.
enum BuiltinShaderKeyword : int
{
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kKeywordShadowsOff = 5,
    kKeywordShadowsDepth = 6,
    kKeywordShadowsScreen = 7,
    kKeywordShadowsCube = 8,
    kKeywordShadowsSoft = 9,
    kKeywordShadowsSplitSpheres = 10,
    kKeywordShadowsNative = 11,
    kKeywordShadowsSingleCascade = 12,
    kKeywordLightmapOff = 13,
    kKeywordLightmapOn = 14,
    kKeywordDirLightmapOff = 15,
    kKeywordDirLightmapCombined = 16,
    kKeywordDirLightmapSeparate = 17,
    kKeywordDynamicLightmapOff = 18,
    kKeywordDynamicLightmapOn = 19,
    kKeywordFogLinear = 20,
    kKeywordFogExp = 21,
    kKeywordFogExp2 = 22,
    kKeywordVertexLightOn = 23,
    kKeywordSoftParticlesOn = 24,
    kKeywordHDROn = 25,
    kKeywordLODFadePercentage = 26,
    kKeywordLODFadeCrossfade = 27,
    kBuiltinShaderKeywordCount = 28,
};

// The process-wide keyword registry: names to indexes 0..127, handed out in registration order.
namespace ShaderKeyword
{
void RegisterBuiltins();
// A registered name answers its index; past 128 names the overflow is reported once and 127 answers.
int Create(const char* name);
// "" for an index without a name.
const char* GetName(int index);
int GetKeywordCount();
void Cleanup();
} // namespace ShaderKeyword

// The keywords enabled engine-wide, with the word count the registry keeps.
ShaderKeywordState& GetGlobalKeywordState();

// Splits at spaces (code 32 only), skipping empty pieces, and registers every new name it meets.
ShaderKeywordMask ParseShaderKeywordSet(const char* text);
