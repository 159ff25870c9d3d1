#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/TagNames.h"

namespace ShaderTestBuilder
{
std::vector<int32_t> ScopedTestSubShaderOperations::finalized;
std::vector<int32_t> ScopedTestSubShaderOperations::checked;

Prismark::ShaderTagMap Tags(TagTexts texts)
{
    Prismark::ShaderTagMap tags;
    for (const std::pair<const char*, const char*>& text : texts)
    {
        tags[Prismark::GetShaderTagID(text.first)] = Prismark::GetShaderTagID(text.second);
    }
    return tags;
}

Prismark::Pass* MakePass(int32_t type, TagTexts tags)
{
    Prismark::Pass* pass = new Prismark::Pass(type);
    pass->tags = Tags(tags);
    pass->name = "TestPass";
    return pass;
}

std::unique_ptr<Prismark::SubShader> MakeSubShader(int32_t lod, Prismark::RenderPathMask mask, TagTexts tags,
                                                   int32_t passCount)
{
    std::unique_ptr<Prismark::SubShader> subShader = std::make_unique<Prismark::SubShader>();
    subShader->lod = lod;
    subShader->renderPathMask = mask;
    subShader->tags = Tags(tags);
    for (int32_t i = 0; i < passCount; ++i)
    {
        subShader->AddPass(MakePass());
    }
    return subShader;
}

std::unique_ptr<Prismark::RuntimeShader> MakeShader(const char* name,
                                                    std::vector<std::unique_ptr<Prismark::SubShader>> subShaders)
{
    std::unique_ptr<Prismark::RuntimeShader> shader = std::make_unique<Prismark::RuntimeShader>();
    shader->name = name;
    for (std::unique_ptr<Prismark::SubShader>& subShader : subShaders)
    {
        shader->AddSubShader(std::move(subShader));
    }
    return shader;
}

namespace
{
void TestFinalize(Prismark::SubShader& subShader)
{
    ScopedTestSubShaderOperations::finalized.push_back(subShader.lod);
    subShader.lit = (subShader.renderPathMask & 0xD) != 0;
}

bool TestCheckPasses(Prismark::SubShader& subShader, const Prismark::PropertySheet*, bool&)
{
    ScopedTestSubShaderOperations::checked.push_back(subShader.lod);
    return subShader.tags.count(Prismark::GetShaderTagID("TestUnsupported")) == 0;
}
} // namespace

ScopedTestSubShaderOperations::ScopedTestSubShaderOperations()
{
    finalized.clear();
    checked.clear();
    Prismark::SetSubShaderOperations(Prismark::SubShaderOperations{&TestFinalize, &TestCheckPasses});
}

ScopedTestSubShaderOperations::~ScopedTestSubShaderOperations()
{
    Prismark::SetSubShaderOperations(Prismark::SubShaderOperations{});
}

TableShaderLookup::TableShaderLookup()
{
    Prismark::SetShaderLookup(this);
}

TableShaderLookup::~TableShaderLookup()
{
    Prismark::SetShaderLookup(nullptr);
}

Prismark::ShaderLookup::Found TableShaderLookup::FindShader(const char* name, std::vector<int32_t>& dependencies, bool)
{
    asked.emplace_back(name);
    std::map<std::string, Found>::const_iterator found = shaders.find(name);
    if (found == shaders.end())
    {
        return Found();
    }
    dependencies.push_back(found->second.instanceID);
    return found->second;
}

ShaderTestDevice::ShaderTestDevice()
    : m_Previous(GetUncheckedGfxDevice())
{
    SetGfxDevice(this);
}

ShaderTestDevice::~ShaderTestDevice()
{
    SetGfxDevice(m_Previous);
}

TextureCombiners* ShaderTestDevice::CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                                           const Prismark::PropertySheet* sheet, bool hasVertexColor,
                                                           bool usesAddSpecular)
{
    lastVertexColor = hasVertexColor;
    if (refuseCombiners)
    {
        return nullptr;
    }
    return TestGfxDevice::CreateTextureCombiners(stageCount, stages, sheet, hasVertexColor, usesAddSpecular);
}

void ShaderTestDevice::SetTextureCombiners(TextureCombiners*, const Prismark::PropertySheet*)
{
    ++setCombinersCount;
}

GpuProgram* ShaderTestDevice::CreateGpuProgram(const std::string& source, ProgramBuildResult& output)
{
    GpuProgram* program = TestGfxDevice::CreateGpuProgram(source, output);
    if (program != nullptr && source.find("refused") != std::string::npos)
    {
        static_cast<TestGpuProgram*>(program)->SetSupported(false);
    }
    return program;
}
} // namespace ShaderTestBuilder
