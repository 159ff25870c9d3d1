#pragma once

// One subshader of a runtime shader: its passes in order (each held by one reference) and the
// values its finalisation derives from them.
#include "Runtime/Shaders/Pass.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Prismark
{
class PropertySheet;

// Bit p: a pass serves render path p (0 vertex-lit, 1 lightmapped vertex-lit, 2 forward,
// 3 prepass, 4 deferred).
using RenderPathMask = int32_t;
constexpr int32_t kRenderPathCount = 5;

class SubShader
{
public:
    SubShader() = default;
    // Releases the passes.
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // A new subshader sharing these passes (each retained); tags and finalisation values copied.
    std::unique_ptr<SubShader> Copy() const;
    // Takes over the caller's reference.
    void AddPass(Pass* pass);
    void UpdateChannelBindings(const PropertySheet* sheet);

    int32_t GetPassCount() const { return int32_t(passes.size()); }

    std::vector<Pass*> passes;
    ShaderTagMap tags;
    int32_t lod = 0;
    RenderPathMask renderPathMask = 0;
    bool hasForwardAddPass = false;
    bool forwardAddShadows = false;
    bool needsDefaultPass = false;
    bool lit = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t renderQueue = -1;
};

// The subshader finalisation and pass check that the shader builder supplies. Until it installs
// its own, finalisation leaves the subshader as built and the check parses each pass's light mode
// and keeps the subshader only when every pass is supported.
struct SubShaderOperations
{
    void (*finalize)(SubShader& subShader) = nullptr;
    // `shadowPassSeen` is shared by every subshader of one pruning.
    bool (*checkPasses)(SubShader& subShader, const PropertySheet* defaults, bool& shadowPassSeen) = nullptr;
};

// Fields left none take the defaults.
void SetSubShaderOperations(const SubShaderOperations& operations);
void FinalizeSubShader(SubShader& subShader);
bool CheckSubShaderPasses(SubShader& subShader, const PropertySheet* defaults, bool& shadowPassSeen);
} // namespace Prismark
