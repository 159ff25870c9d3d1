/*
 * Fills a new script mapper with the game's shaders and with those built-in shaders whose text is
 * in a folder, then makes the latter available by local id. The built-in table is set up twice:
 * first only to list names and ids, then with a resolver that answers from the map filled in
 * between.
 */
#include "GameShaderTable.h"

#include "Game/SpriteBatch/Drawing/GameShaders.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace GameShaderTable
{
namespace
{
// The built-in shaders made from their texts, by their local id in the engine's resource file.
std::map<int64_t, InstanceID> g_BuiltinShaders;

// An id whose text was not found gives 0.
InstanceID ResolveBuiltinShader(const char*, int64_t localID)
{
    const auto found = g_BuiltinShaders.find(localID);
    return found != g_BuiltinShaders.end() ? found->second : 0;
}

// A file that cannot be opened gives an empty string, which Make takes as "no text".
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Shader* MakeShader(const std::string& text)
{
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    shader->SetScript(EngineString(text.c_str()));
    return shader;
}
} // namespace

void Make(const std::filesystem::path& builtinFolder)
{
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kScriptMapperSlot, mapper);
    const auto named = [mapper](Shader* shader)
    {
        mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
    };
    int count = 0;
    const Game::GameShaderText* texts = Game::GameShaderTexts(count);
    for (int i = 0; i < count; ++i)
    {
        named(MakeShader(texts[i].text));
    }
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    builtins.Clear();
    InitializeBuiltinResources();
    // Shaders naming others as dependencies come after the rest, so the ones they name are found.
    for (const bool withDependencies : {false, true})
    {
        for (const BuiltinResourceManager::Entry& entry : builtins.GetEntries())
        {
            // Each shader is made in exactly one of the two passes: a text with a dependency fails
            // the test while withDependencies is false and passes it when true. An empty text is
            // skipped in both.
            const std::string text = entry.classID == Shader::kClassID ? ReadFile(builtinFolder / entry.name) : "";
            if (text.empty() || (text.find("Dependency \"") != std::string::npos) != withDependencies)
            {
                continue;
            }
            Shader* shader = MakeShader(text);
            named(shader);
            g_BuiltinShaders[entry.localID] = shader->GetInstanceID();
        }
    }
    // The entries are registered afresh with the resolver already set and g_BuiltinShaders
    // complete, so a look-up during or after this call finds the shaders.
    builtins.Clear();
    builtins.SetResolver(&ResolveBuiltinShader);
    InitializeBuiltinResources();
}
} // namespace GameShaderTable
