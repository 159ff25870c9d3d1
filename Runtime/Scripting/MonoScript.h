#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Scripting/TextAsset.h"

#include <cstdint>

struct MonoScriptCache;

// A stored 128-bit hash, kept and written back as it is.
struct ScriptPropertiesHash
{
    uint8_t bytes[16] = {};

    static const char* GetTypeString() { return "Hash128"; }

    template <class T>
    void Transfer(T& transfer);
};

// The script asset: names one managed class by assembly, namespace and name, and holds the shared
// method cache of that class.
class MonoScript : public TextAsset
{
public:
    static constexpr int32_t kClassID = 115;

    explicit MonoScript(MemLabelIdentifier label)
        : TextAsset(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;

    void AfterRead() override { Rebuild(); }

    bool ClassQueryA() const override { return true; }

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;
    void Transfer_Remap(RemapTransfer& transfer) override;
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

    const EngineString& GetScriptClassName() const override { return m_ClassName; }

    // Sets the text and names, clears the hash and makes the asset known to the scripting manager.
    void Init(const EngineString& text, const EngineString& className, const EngineString& namespaze,
              const EngineString& assemblyName, bool isEditorScript);
    // Init with an empty text, the class's names and its image name with the extension "dll".
    void InitFromClass(ScriptingClassPtr klass);
    void Rebuild();
    void RebuildFromClass(ScriptingClassPtr klass);

    ScriptingClassPtr GetClass() const;
    int32_t GetScriptType() const;
    EngineString GetScriptFullClassName() const;

    const EngineString& GetNamespace() const { return m_Namespace; }

    const EngineString& GetAssemblyName() const { return m_AssemblyName; }

    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }

    // Takes effect for behaviours that join their update lists afterwards.
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }

    template <class T>
    void Transfer(T& transfer);

protected:
    ~MonoScript() override;

private:
    void ReleaseCache();

    int32_t m_ExecutionOrder = 0;
    ScriptPropertiesHash m_PropertiesHash;
    MonoScriptCache* m_ScriptCache = nullptr;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript = false;
};

// Files of node version 1 and older named the assembly by an identifier; this gives the assembly
// file name and, for the engine's own assemblies, the namespace.
void MapOldScriptAssemblyIdentifier(const EngineString& identifier, EngineString& assemblyName,
                                    EngineString& namespaze);

// A new run-time script asset for the class, reset, initialised and loaded as created from code.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
