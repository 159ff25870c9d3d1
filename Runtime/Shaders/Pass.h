#pragma once

// One pass of a subshader: shared by reference count between a shader and the shaders that fall
// back to it or use its passes.
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Properties/TextureStageDesc.h"
#include "Runtime/Shaders/ShaderValues.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TextureCombiners;

namespace Prismark
{
class PassState;
class PropertySheet;
class RuntimeShader;
struct GlobalShaderState;

// An interned tag name or tag value (TagNames).
using ShaderTagID = int32_t;
using ShaderTagMap = std::map<ShaderTagID, ShaderTagID>; // name -> value

enum PassType : int32_t
{
    kPassNormal = 0,
    kPassUsePlaceholder = 1,
    kPassGrab = 2,
};

// Index into the light-mode names: "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE",
// "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META".
enum PassLightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrepassBase = 6,
    kLightModePrepassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeDeferred = 10,
    kLightModeMeta = 11,
    kLightModeCount = 12,
};

const char* GetLightModeName(int32_t lightMode);

constexpr int32_t kMaxTextureStages = 4;

// Every texture dimension can be sampled but 3D, which needs the device's 3D textures.
bool TextureDimensionUsable(int32_t dimension);

class Pass
{
public:
    // The count starts at 1; the pass state starts with the values of a default-made state.
    explicit Pass(int32_t type);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Retain() { ++refCount; }

    // The last release destroys the pass: combiners back to the device, state and programs freed.
    void Release();

    void ParseLightModeTags();
    // Warnings name the shader being parsed.
    bool IsSupported(const PropertySheet* sheet);
    void BuildFixedFunctionBindings(const PropertySheet* sheet);
    void UpdateChannelBindings(const PropertySheet* sheet);
    // The bindings to draw with (the vertex variant's, else the fixed-function ones) or none.
    const ShaderChannelBindings* ApplyPass(uint32_t stateHash, const PropertySheet* sheet,
                                           const GlobalShaderState* state, const RuntimeShader* shader);
    // Hashes the pass's address, the keyword set and its variants' parameter values: pass batching
    // key for shadow casters, meaningful within one run.
    uint32_t ComputeShadowCasterHash(const ShaderKeywordMask& keywords, const PropertySheet* sheet,
                                     const GlobalShaderState* state, const RuntimeShader* shader) const;

    bool HasProgram(int32_t stage) const;

    std::unique_ptr<PassState> passState;
    int32_t lightMode = kLightModeAlways;
    ShaderChannelBindings fixedFunctionBindings;
    std::string name;
    int32_t type = kPassNormal;
    std::vector<TextureStageDesc> textureStages; // the SetTexture combiner stages
    TextureCombiners* textureCombiners = nullptr;
    int32_t refCount = 1;
    bool requiresSoftVegetation = false;
    ShaderTagMap tags;
    FastPropertyName grabTextureName; // -1: "_GrabTexture"
    ReferencedProperties referencedProperties;

private:
    ~Pass();
    void ApplyGrab();
};

// Whether the current quality level has soft vegetation, for passes whose "REQUIREOPTIONS" tag asks
// for it. The quality settings sit above the shader layer and install the answer; none restores the
// default, which allows every pass.
using SoftVegetationQuery = bool (*)();
void SetSoftVegetationQuery(SoftVegetationQuery query);
bool IsSoftVegetationAllowed();
} // namespace Prismark
