#pragma once

// The shader asset: a text asset whose text is a shader description. Loading or setting the text
// builds the runtime shader; a text that yields nothing runnable gets the error shader's runtime
// shader (the placeholder), so every shader can be drawn.
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

namespace Prismark
{
class Pass;
class PropertySheet;
class RuntimeShader;
struct GlobalShaderState;
} // namespace Prismark
struct ShaderChannelBindings;

class Shader : public TextAsset
{
public:
    static constexpr int32_t kClassID = 48;

    Shader(MemLabelIdentifier label, int32_t mode);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // The name written in the shader text.
    const char* GetName() const override { return m_ParsedName.c_str(); }

    const EngineString& GetPathName() const override { return m_ParsedName; }

    void AfterLoad(int32_t mode) override;
    void AfterRead() override;
    void CleanupBeforeDelete() override;
    bool SetScript(const EngineString& text) override;

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;
    void Transfer_Remap(RemapTransfer& transfer) override;
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

    template <class T>
    void Transfer(T& transfer);

    // Stores the text and the name it gives its shader without parsing, for tools that write shaders
    // and draw nothing; loading the stored shader parses it.
    void SetTextWithoutParsing(const EngineString& text, const EngineString& parsedName);

    void Parse(const char* text, size_t length);
    void PostLoad();
    // Parses the stored text again when the runtime data was dropped, keeping the parser's current
    // shader name.
    void ParseIfNeeded();

    bool IsSupported() const;
    int32_t GetUsedSubShaderIndex() const;
    // A copy of the default properties, or none without a runtime shader; the caller owns it.
    Prismark::PropertySheet* CreatePropertySheet() const;
    // The bindings to draw with, or none; none without touching the device for an index out of range.
    const ShaderChannelBindings* ApplyPass(int32_t subShaderIndex, int32_t passIndex, uint32_t stateHash,
                                           const Prismark::PropertySheet* sheet,
                                           const Prismark::GlobalShaderState* state);
    Prismark::Pass* GetShadowCasterPass(int32_t subShaderIndex, int32_t& passIndex) const;

    // The first pass over all subshaders whose light mode is the shadow caster's, or none.
    Prismark::Pass* GetShaderShadowCasterPass() const { return m_ShadowCasterPass; }

    int32_t FindSubShaderWithTag(int32_t tagName, int32_t tagValue) const;
    Shader* FindDependencyShader(const char* dependencyName);
    bool GetBatchingDisabled(float lodFade) const;

    Prismark::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }

    bool NeedsReparse() const { return m_NeedsReparse; }

    std::vector<int32_t>& GetDependencies() { return m_Dependencies; }

    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }

    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }

    static Shader* GetErrorShader();
    static Shader* GetClearShader();
    static Prismark::RuntimeShader* GetPlaceholder();
    static int32_t GetGlobalMaximumLOD();
    static void QueueForDisable(const Shader* shader);
    static void QueueForPruning(const Shader* shader);
    static void PruneUnsupportedShaders();
    static void UnloadAllRuntimeShaders(std::vector<int32_t>& shaders);
    static void ReparseAll(const std::vector<int32_t>& shaders);
    static void ReloadAll();
    // Shutdown: the placeholder, then the shader system's process-wide tables.
    static void CleanupPrismark();
    // Graphics start-up: the shader system's tables, then the error shader.
    static void LoadBuiltinShaders();

    // What a re-parse of every shader calls so that materials rebuild their state; set by materials.
    using MaterialsDirtyHook = void (*)();
    static void SetMaterialsDirtyHook(MaterialsDirtyHook hook);

protected:
    ~Shader() override;

private:
    void DestroyRuntimeShader();
    void FindShadowCasterPass();

    Prismark::RuntimeShader* m_RuntimeShader = nullptr;
    Prismark::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    EngineString m_ParsedName;
    std::vector<int32_t> m_Dependencies; // instance ids of shaders
    bool m_ShaderIsBaked = false;
    bool m_NeedsReparse = false;
};

VORLA_PPTR_TYPE_STRING(Shader, "Shader")

// A text asset of the shader system that keeps two strings this engine never fills.
class CGProgram : public TextAsset
{
public:
    static constexpr int32_t kClassID = 109;

    explicit CGProgram(MemLabelIdentifier label)
        : TextAsset(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    const EngineString& GetPathName() const override { return m_ProgramPath; }

protected:
    ~CGProgram() override = default;

private:
    EngineString m_ProgramText;
    EngineString m_ProgramPath;
};

// The pass a script set last for immediate mesh drawing: its shader and the bindings it returned.
struct LastSetPass
{
    int32_t shaderInstanceID = 0;
    const ShaderChannelBindings* channels = nullptr;
};

LastSetPass& GetLastSetPass();
// Clears the record when it belongs to this shader.
void ForgetLastSetPass(int32_t shaderInstanceID);
