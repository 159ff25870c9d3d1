#pragma once

// Small makers of runtime shaders for the tests, a test finalisation and pass check, a look-up
// over a table of shaders and a recording device that can refuse combiners and programs.
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLookup.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ShaderTestBuilder
{
using TagTexts = std::initializer_list<std::pair<const char*, const char*>>;

Prismark::ShaderTagMap Tags(TagTexts texts);
// A pass with one reference for the caller.
Prismark::Pass* MakePass(int32_t type = Prismark::kPassNormal, TagTexts tags = {});
// A subshader of `passCount` plain passes.
std::unique_ptr<Prismark::SubShader> MakeSubShader(int32_t lod, Prismark::RenderPathMask mask, TagTexts tags = {},
                                                   int32_t passCount = 1);
std::unique_ptr<Prismark::RuntimeShader> MakeShader(const char* name,
                                                    std::vector<std::unique_ptr<Prismark::SubShader>> subShaders);

// Finalisation: lit from the render-path mask (bits 0, 2, 3). Check: a subshader tagged
// "TestUnsupported" cannot run. Both record what they visit, by LOD.
class ScopedTestSubShaderOperations
{
public:
    ScopedTestSubShaderOperations();
    ~ScopedTestSubShaderOperations();
    ScopedTestSubShaderOperations(const ScopedTestSubShaderOperations&) = delete;
    ScopedTestSubShaderOperations& operator=(const ScopedTestSubShaderOperations&) = delete;

    static std::vector<int32_t> finalized;
    static std::vector<int32_t> checked;
};

// Shaders found by name; installed for its scope.
class TableShaderLookup : public Prismark::ShaderLookup
{
public:
    TableShaderLookup();
    ~TableShaderLookup() override;
    TableShaderLookup(const TableShaderLookup&) = delete;
    TableShaderLookup& operator=(const TableShaderLookup&) = delete;

    Found FindShader(const char* name, std::vector<int32_t>& dependencies, bool stored) override;

    std::map<std::string, Found> shaders;
    std::vector<std::string> asked;
};

// The recording device with switches: combiners refused, or programs whose text contains
// "refused" made but unsupported. Current for its scope, restoring the previous device.
class ShaderTestDevice : public TestGfxDevice
{
public:
    ShaderTestDevice();
    ~ShaderTestDevice() override;

    TextureCombiners* CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                             const Prismark::PropertySheet* sheet, bool hasVertexColor,
                                             bool usesAddSpecular) override;
    void SetTextureCombiners(TextureCombiners* combiners, const Prismark::PropertySheet* sheet) override;
    GpuProgram* CreateGpuProgram(const std::string& source, ProgramBuildResult& output) override;

    bool refuseCombiners = false;
    bool lastVertexColor = false;
    int setCombinersCount = 0;

private:
    GfxDevice* m_Previous;
};
} // namespace ShaderTestBuilder
