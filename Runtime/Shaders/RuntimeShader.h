#pragma once

// The runtime form of one parsed shader: its subshaders (in text order, then the fallback's), the
// choice of subshader per render path, and the tag-driven settings of the used subshader.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/SubShader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Prismark
{
class ParserErrors;
class PropertySheet;
struct GlobalShaderState;

enum DisableBatchingMode : int32_t
{
    kDisableBatchingNever = 0,
    kDisableBatchingAlways = 1,
    kDisableBatchingWhenLODFading = 2,
};

constexpr int32_t kDefaultRenderQueue = 2000;

class RuntimeShader
{
public:
    RuntimeShader();
    // Releases the default sheet and destroys the subshaders (which release their passes).
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    // Finalises every subshader, then picks the used subshader and one per render path and reads
    // the used subshader's queue, projector and batching tags.
    void PostLoad();
    // The value id, or -1. With `usedOnly` only the used subshader is asked, else the first that
    // has the tag.
    int32_t GetTag(int32_t tagName, bool usedOnly) const;
    int32_t GetSubShaderRenderQueue(int32_t index) const;
    // A copy of the default properties; the caller owns its one reference.
    PropertySheet* CreateDefaultPropertySheet() const;
    // Exact, case-sensitive; none when the dependency is not declared.
    const std::string* FindDependency(const char* dependencyName) const;
    // Appends copies of the fallback shader's subshaders, which share its passes.
    void ResolveFallback(std::vector<int32_t>& dependencies, bool stored);
    void ResolveDependencies(std::vector<int32_t>& dependencies, bool stored, ParserErrors* errors);
    // Drops, from the last to the first, the subshaders whose passes cannot run.
    void PruneUnsupportedSubShaders();
    void CreateStateObjectsForHash(uint32_t stateHash, const PropertySheet* sheet, const GlobalShaderState* state);

    // Takes ownership; the default sheet keeps the caller's reference.
    void AddSubShader(std::unique_ptr<SubShader> subShader);
    void SetDefaultProperties(PropertySheet* sheet);

    int32_t GetSubShaderCount() const { return int32_t(subShaders.size()); }

    SubShader& GetSubShader(int32_t index) const { return *subShaders[size_t(index)]; }

    std::vector<std::unique_ptr<SubShader>> subShaders;
    int32_t renderPathSubShaders[kRenderPathCount] = {-1, -1, -1, -1, -1};
    int32_t usedSubShader = 0;
    int32_t renderQueue = kDefaultRenderQueue;
    int32_t maximumLOD = -1; // -1: the global maximum LOD
    bool ignoreProjector = false;
    int32_t disableBatching = kDisableBatchingNever;
    bool lit = false;
    dynamic_array<FastPropertyName> stateProperties;
    PropertySheet* defaultProperties = nullptr;
    std::string name;
    int32_t assetInstanceID = 0;  // the shader asset built from the text; 0 for none
    std::string customEditorName; // kept, never read here
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies; // (dependency name, shader name)
};

// Reads a queue text such as "Transparent+1" (names in any letter case, an optional signed number
// after the name). A bare number or an unknown name fails and leaves `queue` unwritten. The sum
// saturates to the 32-bit range.
bool ParseRenderQueue(const char* text, int32_t& queue);

// MurmurHash2A of each listed property's float value (sheet, global sheet, built-ins, zero); 0 for
// an empty list.
uint32_t ComputeStatePropertyHash(const dynamic_array<FastPropertyName>& names, const PropertySheet* sheet,
                                  const GlobalShaderState* state);
} // namespace Prismark
