#pragma once

// Turns a parse tree into a runtime shader: the default properties, the subshaders with their
// passes (UsePass references resolved to shared passes), the fallback, the dependencies, and the
// pruning of what the device cannot run.
#include <cstdint>
#include <memory>
#include <vector>

namespace Prismark
{
class ParserErrors;
class ParserGrabPass;
class ParserPass;
class Pass;
class RuntimeShader;
class SubShader;
struct ParserShader;
struct ParserSubShader;

// The shader asset as the builder sees it: named in messages, by its name and instance id.
struct ShaderAssetContext
{
    const char* name = "";
    int32_t instanceID = 0;
};

// Never none. Unless `stored`, the dependency list is emptied and the look-up appends the ids of
// the shaders it finds; with `stored` only the listed shaders are searched.
RuntimeShader* BuildRuntimeShader(const ParserShader& tree, std::vector<int32_t>& dependencies, bool stored,
                                  ParserErrors& errors, const ShaderAssetContext* asset);
// None when a UsePass of the subshader adds no pass.
std::unique_ptr<SubShader> BuildSubShader(const ParserSubShader& parsed, std::vector<int32_t>& dependencies,
                                          bool stored, ParserErrors& errors, const ShaderAssetContext* asset);
// One reference for the caller; none for a "Deferred" pass on a device without deferred passes.
Pass* BuildPass(const ParserPass& parsed, const ShaderAssetContext* asset);
Pass* BuildGrabPass(const ParserGrabPass& parsed);
} // namespace Prismark
