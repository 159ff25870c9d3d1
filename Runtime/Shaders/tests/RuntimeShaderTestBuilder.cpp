/*
 * Supplies the tests with passes, with shaders built from text, and with a shader look-up and a
 * device that install themselves as the current ones for their lifetime. Building a text can
 * re-enter this code: a request for another shader arrives in FindShader, which goes through Get
 * to a nested BuildShaderText. The building flag ends cycles in that recursion, and the saved
 * shader name keeps the nested build from disturbing the outer one.
 */
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/TagNames.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ShaderTestBuilder
{
Prismark::ShaderTagMap Tags(TagTexts texts)
{
    Prismark::ShaderTagMap tags;
    for (const std::pair<const char*, const char*>& text : texts)
    {
        // Names and values are both stored as tag ids. When a name is repeated, the last value
        // wins.
        tags[Prismark::GetShaderTagID(text.first)] = Prismark::GetShaderTagID(text.second);
    }
    return tags;
}

Prismark::Pass* MakePass(int32_t type, TagTexts tags)
{
    Prismark::Pass* pass = new Prismark::Pass(type);
    pass->tags = Tags(tags);
    // An expected warning in the pass tests quotes this name, so the two have to change together.
    pass->name = "TestPass";
    return pass;
}

std::string ReadBuiltinShaderText(const char* file)
{
    // Joined as a path: GCC 12 misreads the inlined string concatenation as an out-of-bounds copy.
    std::ifstream in(std::filesystem::path(VORLA_SHADER_DATA_DIR) / file, std::ios::binary);
    std::ostringstream text;
    // If the file did not open, nothing is inserted and only the fail bit of the string stream is
    // set, so the result is an empty string.
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<BuiltShader> BuildShaderText(const std::string& text, bool dependenciesStored,
                                             std::vector<int32_t> dependencies, int rendererType, int32_t instanceID)
{
    std::unique_ptr<BuiltShader> built = std::make_unique<BuiltShader>();
    // Moved in before the parse, which works on this very list, so ids appended during parsing are
    // there for the caller to read.
    built->dependencies = std::move(dependencies);
    Prismark::ParserShader* tree = nullptr;
    Prismark::ShaderAssetContext asset;
    asset.name = "TestAsset";
    asset.instanceID = instanceID;
    built->shader.reset(Prismark::ParseShader(text.data(), text.size(), built->dependencies, dependenciesStored, tree,
                                              built->errors, rendererType, &asset));
    Prismark::DestroyParserShader(tree);
    // Read right after the parse, before the post-load step runs. A failed build still returns the
    // object, with a null shader, so its errors and name can be examined.
    built->name = Prismark::GetCurrentShaderName();
    if (built->shader != nullptr)
    {
        built->shader->PostLoad();
    }
    return built;
}

TextShaderLookup::TextShaderLookup()
{
    Prismark::SetShaderLookup(this);
}

TextShaderLookup::~TextShaderLookup()
{
    // Leaves no look-up installed instead of restoring an earlier one, so these objects are not
    // meant to be nested.
    Prismark::SetShaderLookup(nullptr);
}

int32_t TextShaderLookup::Add(const std::string& name, const std::string& text)
{
    Entry& entry = m_Shaders[name];
    // The entry is already in the map when its size is read, so the first text gets 101 and the
    // second 102.
    entry.instanceID = 100 + int32_t(m_Shaders.size());
    entry.text = text;
    return entry.instanceID;
}

Prismark::RuntimeShader* TextShaderLookup::Get(const std::string& name)
{
    std::map<std::string, Entry>::iterator found = m_Shaders.find(name);
    // If A asks for B and B asks for A, the inner request for A ends here with null instead of
    // recursing without end.
    if (found == m_Shaders.end() || found->second.building)
    {
        return nullptr;
    }
    Entry& entry = found->second;
    // A failed build is kept too, with a null shader inside, so the text is not parsed again on
    // each request.
    if (entry.built == nullptr)
    {
        entry.building = true;
        entry.built = BuildShaderText(entry.text);
        entry.building = false;
    }
    return entry.built->shader.get();
}

void TextShaderLookup::Unload(const std::string& name)
{
    std::map<std::string, Entry>::iterator found = m_Shaders.find(name);
    if (found != m_Shaders.end())
    {
        // The text and the id stay, so the next Get builds the shader anew under the same id.
        // Pointers that Get returned earlier are dangling after this.
        found->second.built.reset();
    }
}

Prismark::ShaderLookup::Found TextShaderLookup::FindShader(const char* name, std::vector<int32_t>& dependencies,
                                                           bool stored)
{
    // Logged before any check, so requests that find nothing are recorded as well.
    asked.emplace_back(name);
    std::map<std::string, Entry>::iterator found = m_Shaders.find(name);
    if (found == m_Shaders.end())
    {
        return Found();
    }
    const int32_t id = found->second.instanceID;
    const bool listed = std::find(dependencies.begin(), dependencies.end(), id) != dependencies.end();
    // A stored list acts as a filter and is not extended; otherwise an id is appended once,
    // however often its shader is asked for.
    if (stored && !listed)
    {
        return Found();
    }
    if (!stored && !listed)
    {
        dependencies.push_back(id);
    }
    // Copied because the nested build overwrites the current name. Without the restore below, the
    // outer build would record the name of the inner shader as its own.
    const std::string saved = Prismark::GetCurrentShaderName();
    Found result;
    result.instanceID = id;
    result.shader = Get(name);
    Prismark::GetCurrentShaderName() = saved;
    return result;
}

ShaderTestDevice::ShaderTestDevice()
    : m_Previous(GetUncheckedGfxDevice())
{
    SetProgramFailure("refused", kProgramFailsAtFirstUse);
    SetGfxDevice(this);
}

ShaderTestDevice::~ShaderTestDevice()
{
    // Devices may nest, provided they are destroyed in the reverse order of their creation.
    SetGfxDevice(m_Previous);
}

TextureCombiners* ShaderTestDevice::CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                                           const Prismark::PropertySheet* sheet, bool hasVertexColor,
                                                           bool usesAddSpecular)
{
    // Recorded before the refusal, so the flag can be read in either case. A refused call does not
    // reach the base class, which does the call recording.
    lastVertexColor = hasVertexColor;
    if (refuseCombiners)
    {
        return nullptr;
    }
    return TestGfxDevice::CreateTextureCombiners(stageCount, stages, sheet, hasVertexColor, usesAddSpecular);
}

// Not passed on to the base class, so tests read setCombinersCount here. Every call counts,
// whatever pointer it brings.
void ShaderTestDevice::SetTextureCombiners(TextureCombiners*, const Prismark::PropertySheet*)
{
    ++setCombinersCount;
}

} // namespace ShaderTestBuilder
