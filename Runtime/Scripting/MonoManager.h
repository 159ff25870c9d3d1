#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <vector>

class MonoScript;

// The scripting manager as the project stores it: the managed assemblies the game was built with
// (image 0 is the engine's script-side assembly) and the script assets the project knows. Its
// load step resolves the assemblies, then fills the common classes and the class-id maps.
class MonoManager : public GlobalGameManager, public ScriptingManager
{
public:
    static constexpr int32_t kClassID = 116;
    // The manager table's project-manager slot.
    static constexpr int32_t kManagerSlot = 5;

    explicit MonoManager(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;
    void Transfer_Remap(RemapTransfer& transfer) override;
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

    // No bounds check.
    ScriptingImagePtr GetAssemblyImage(size_t index) const { return m_AssemblyImages[index]; }

    // UINT32_MAX when absent.
    uint32_t GetAssemblyIndex(ScriptingImagePtr image) const;

    // The class in namespace "VorlaEngine" of image 0; a missing required class is reported.
    ScriptingClassPtr GetEngineClass(const char* name, bool optional) const;

    // Dead entries met on the way are dropped.
    MonoScript* FindScriptByClassName(const char* name);
    MonoScript* FindScriptByClass(ScriptingClassPtr klass);
    void RegisterScript(const MonoScript* script);

    std::vector<EngineString>& GetAssemblyNames() { return m_AssemblyNames; }

protected:
    ~MonoManager() override;

private:
    template <class Read>
    void ReadStream(Read& transfer);

    std::vector<EngineString> m_AssemblyNames;
    std::vector<ScriptingImagePtr> m_AssemblyImages;
};

// The engine's class registry as a scripting manager sees it.
const ScriptingClassRegistry& GetEngineClassRegistryView();

// The manager in the manager table's slot; also the current scripting manager once loaded.
MonoManager& GetMonoManager();
// Null while the slot is empty.
MonoManager* GetMonoManagerPtr();
// MonoManager::GetEngineClass of the manager in the slot; null without one.
ScriptingClassPtr GetEngineScriptingClass(const char* name, bool optional);

// The loaded image of a compiled-in assembly, by file name; null when the runtime has none.
ScriptingImagePtr FindScriptingImageByAssemblyName(const char* assemblyName);
