#pragma once

// One subshader of a runtime shader: its passes in order (each held by one reference, shared
// with the subshaders that use them) and the values its tags and passes say about light modes,
// shadows and its queue.
#include "Runtime/Shaders/Pass.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Prismark
{
class PropertySheet;

// Bit g: a pass of light-mode group g exists (0 vertex-lit, 1 lightmapped vertex-lit, 2 forward,
// 3 prepass, 4 deferred); the groups are also the render paths.
using RenderPathMask = int32_t;
constexpr int32_t kRenderPathCount = 5;

// The render-path group of a light mode; the modes of group 5 serve no render path.
enum LightModeGroup : int32_t
{
    kLightModeGroupVertex = 0,
    kLightModeGroupVertexLightmapped = 1,
    kLightModeGroupForward = 2,
    kLightModeGroupPrepass = 3,
    kLightModeGroupDeferred = 4,
    kLightModeGroupOther = 5,
};

LightModeGroup GetLightModeGroup(int32_t lightMode);

class SubShader
{
public:
    SubShader() = default;
    // Releases the passes.
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Shares every pass of `other` (each retained) with its valid-pass count, tags, LOD,
    // casts-shadows and shadow-caster index; group mask and flags cleared, queue -1.
    void CopyFrom(const SubShader& other);
    // A new subshader made with CopyFrom.
    std::unique_ptr<SubShader> Copy() const;
    // Appends, each retained, the passes named exactly `name`.
    void FindPassesByName(const char* name, std::vector<Pass*>& found) const;
    // Shares the pass and puts it first.
    void InsertPassAtFront(Pass* pass);
    // Takes over the caller's reference.
    void AddPass(Pass* pass);
    // Removes the passes the device cannot run, with their console lines (naming the current
    // shader); false when the subshader cannot be used. `shadowPassSeen` is shared by every
    // subshader of one shader, visited from the last to the first.
    bool PruneUnsupportedPasses(const PropertySheet* defaults, bool& shadowPassSeen);
    // The group mask, lighting and forward-add flags, shadow-caster pass, casts-shadows and the
    // queue from the passes and tags.
    void ResolveTags();
    void UpdateChannelBindings(const PropertySheet* sheet);

    int32_t GetPassCount() const { return int32_t(passes.size()); }

    std::vector<Pass*> passes;
    // The passes that count; one fewer than the array when an unsupported shadow pass was kept.
    int32_t validPassCount = 0;
    ShaderTagMap tags;
    int32_t lod = 0;
    RenderPathMask renderPathMask = 0; // the light-mode group mask
    bool hasForwardAddPass = false;
    bool forwardAddShadows = false;
    bool needsDefaultPass = false;
    bool lit = false; // has lighting passes
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t renderQueue = -1;

private:
    void RemovePassAt(size_t index);
};
} // namespace Prismark
