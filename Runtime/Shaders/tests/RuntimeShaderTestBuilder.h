#pragma once

// Small makers of passes for the tests, shaders built from texts, a look-up over a table of shader
// texts and a recording device that can refuse combiners and programs.
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/ParserErrors.h"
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
// A text of Data/Shaders; empty when it cannot be read.
std::string ReadBuiltinShaderText(const char* file);

// A pass with one reference for the caller.
Prismark::Pass* MakePass(int32_t type = Prismark::kPassNormal, TagTexts tags = {});

// Parses and builds one text (renderer 11 by default) and runs the post-load step, as the shader asset
// does; the tree is destroyed. None when the parse or the build answered none.
struct BuiltShader
{
    std::unique_ptr<Prismark::RuntimeShader> shader;
    Prismark::ParserErrors errors;
    std::vector<int32_t> dependencies;
    std::string name; // the current shader name after the build
};

// `rendererType` is the one the grammar filters program texts for; `instanceID` names the asset.
std::unique_ptr<BuiltShader> BuildShaderText(const std::string& text, bool dependenciesStored = false,
                                             std::vector<int32_t> dependencies = {}, int rendererType = 11,
                                             int32_t instanceID = 0);

// Shader texts by name, each parsed and built on its first request as parsing on demand does;
// installed for its scope. A shader asked for while its own build runs is found without a
// runtime shader. With the stored flag only the listed ids are searched; otherwise a found id is
// appended to the list when absent.
class TextShaderLookup : public Prismark::ShaderLookup
{
public:
    TextShaderLookup();
    ~TextShaderLookup() override;
    TextShaderLookup(const TextShaderLookup&) = delete;
    TextShaderLookup& operator=(const TextShaderLookup&) = delete;

    // The id is 100 plus the order of adding.
    int32_t Add(const std::string& name, const std::string& text);
    Found FindShader(const char* name, std::vector<int32_t>& dependencies, bool stored) override;
    // Builds on first use; none when the text gave no runtime shader.
    Prismark::RuntimeShader* Get(const std::string& name);
    // Drops the runtime shader of a built text (as unloading its asset does).
    void Unload(const std::string& name);

    std::vector<std::string> asked;

private:
    struct Entry
    {
        int32_t instanceID = 0;
        std::string text;
        std::unique_ptr<BuiltShader> built;
        bool building = false;
    };

    std::map<std::string, Entry> m_Shaders;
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

    bool refuseCombiners = false;
    bool lastVertexColor = false;
    int setCombinersCount = 0;

private:
    GfxDevice* m_Previous;
};
} // namespace ShaderTestBuilder
