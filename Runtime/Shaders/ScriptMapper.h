#pragma once

// The project's shader name table, a project manager in slot 4 of the manager table: finds shaders
// by the name written in their text, for scripts, materials and the shader builder's fallbacks,
// dependencies and used passes.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Shaders/ShaderNameTable.h"

#include <cstdint>
#include <vector>

class Shader;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class RemapTransfer;
class TypeTreeTransfer;
class SwappedReadTransfer;
class SafeReadTransfer;

class ScriptMapper : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 94;

    explicit ScriptMapper(MemLabelIdentifier label)
        : GlobalGameManager(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_TRANSFER_OVERRIDES

    // The name table is stored only without transfer flag bit 25 or with the preload flag set.
    template <class T>
    void Transfer(T& transfer);

    // The last resolved visible shader of the name, else the first resolved; none when no shader
    // carries it.
    Shader* FindShader(const char* name) const;
    // FindShader, then the current name of an old built-in shader name.
    Shader* FindShaderByName(const char* name) const;
    // False for a shader already in the table.
    bool AddShader(int32_t instanceID, const EngineString& name);

    // What the shader builder asks for a fallback, dependency or used pass: with `baked` only the
    // listed shaders, else the manager's table (the found shader is appended to the list).
    static Shader* FindShaderForDependency(const char* name, std::vector<int32_t>& dependencies, bool baked);

    const NameToObjectMap& GetShaders() const { return m_Shaders; }

    NameToObjectMap& GetShaders() { return m_Shaders; }

    bool GetPreloadShaders() const { return m_PreloadShaders; }

    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

protected:
    ~ScriptMapper() override = default;

private:
    bool m_PreloadShaders = false;
    NameToObjectMap m_Shaders;
};

// The manager in slot 4, or none.
ScriptMapper* GetScriptMapper();
