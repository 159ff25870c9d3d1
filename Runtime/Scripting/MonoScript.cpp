/*
 * Ties a script asset to a managed class by its stored assembly, namespace and class names.
 * Reading or Init sets the names, and Rebuild looks the class up by them and takes a reference on
 * a method cache for it. GetClass and GetScriptType answer from that cache alone, so changed names
 * have no effect on them until the next rebuild. One Transfer template serves the storage formats,
 * and its field order is the stored layout.
 */
#include "Runtime/Scripting/MonoScript.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptSerializeHelpers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <type_traits>

namespace
{
constexpr const char* kHashByteNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]", "bytes[4]",  "bytes[5]",
                                            "bytes[6]",  "bytes[7]",  "bytes[8]",  "bytes[9]", "bytes[10]", "bytes[11]",
                                            "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};

} // namespace

void MapOldScriptAssemblyIdentifier(const EngineString& identifier, EngineString& assemblyName, EngineString& namespaze)
{
    if (identifier == "Vorla Engine Special")
    {
        assemblyName = "VorlaEngine.dll";
        namespaze = "VorlaEngine";
    }
    else if (identifier == "Vorla Editor Special")
    {
        assemblyName = "VorlaEditor.dll";
        namespaze = "VorlaEditor";
    }
    else
    {
        // Here the namespace is left as the caller passed it. An identifier of "CSharp" gives
        // "Assembly - CSharp.dll".
        assemblyName = EngineString("Assembly - ") + identifier + ".dll";
    }
}

template <class T>
void ScriptPropertiesHash::Transfer(T& transfer)
{
    // The bytes go out one by one as separate fields, so the hash has no byte order and reads the
    // same in swapped files.
    for (int i = 0; i < 16; ++i)
    {
        ScriptSerialize::TransferValue(transfer, bytes[i], kHashByteNames[i]);
    }
}

template <class T>
void MonoScript::Transfer(T& transfer)
{
    ScriptSerialize::TransferName(transfer, *this);
    if constexpr (std::is_same_v<T, TypeTreeTransfer> || std::is_same_v<T, SafeReadTransfer>)
    {
        transfer.DeclareVersion(4);
    }
    ScriptSerialize::TransferValue(transfer, m_ExecutionOrder, "m_ExecutionOrder", 16);
    if constexpr (std::is_same_v<T, TypeTreeTransfer> || std::is_same_v<T, SafeReadTransfer>)
    {
        // These two transfers work with named, typed nodes, so the hash needs a node of its own
        // around its bytes. The other transfers take the sixteen bytes directly at the same place.
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 16);
    }
    else
    {
        m_PropertiesHash.Transfer(transfer);
    }
    ScriptSerialize::TransferString(transfer, m_ClassName, "m_ClassName", 16);
    ScriptSerialize::TransferString(transfer, m_Namespace, "m_Namespace", 16);
    ScriptSerialize::TransferString(transfer, m_AssemblyName, "m_AssemblyName", 16);
    ScriptSerialize::TransferValue(transfer, m_IsEditorScript, "m_IsEditorScript", 1);
    if constexpr (std::is_same_v<T, SafeReadTransfer>)
    {
        // Must follow the name fields above, because the mapped identifier overwrites what they
        // gave for the assembly and, for the two special identifiers, the namespace.
        if (transfer.FileVersionAtMost(1))
        {
            EngineString identifier;
            bool found = false;
            ConversionFunction converter = nullptr;
            if (transfer.BeginField("m_AssemblyIdentifier", CommonName::String(), &converter, false) > 0)
            {
                transfer.TransferFieldBody(identifier);
                transfer.EndField();
                found = true;
            }
            if (found)
            {
                MapOldScriptAssemblyIdentifier(identifier, m_AssemblyName, m_Namespace);
            }
        }
    }
}

MonoScript::~MonoScript()
{
    ReleaseCache();
}

void MonoScript::ReleaseCache()
{
    // Clearing the pointer makes a repeated call harmless: CleanupBeforeDelete and the destructor
    // both come here, yet the reference is given back once.
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void MonoScript::CleanupBeforeDelete()
{
    ReleaseCache();
}

void MonoScript::AfterLoad(int32_t mode)
{
    TextAsset::AfterLoad(mode);
    // Only the bit with value 2 matters: modes 0, 1 and 4 rebuild the cache, modes 2 and 3 do not.
    if ((mode & 2) == 0)
    {
        Rebuild();
    }
}

void MonoScript::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void MonoScript::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void MonoScript::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void MonoScript::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "MonoScript", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void MonoScript::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void MonoScript::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "MonoScript");
}

// Leaves the cache alone, so GetClass keeps its earlier answer until a rebuild. Without a
// scripting manager the names are still set, but the script is not registered.
void MonoScript::Init(const EngineString& text, const EngineString& className, const EngineString& namespaze,
                      const EngineString& assemblyName, bool isEditorScript)
{
    SetScript(text);
    m_ClassName = className;
    m_Namespace = namespaze;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = ScriptPropertiesHash{};
    if (ScriptingManager* manager = GetScriptingManagerPtr())
    {
        manager->GetScripts().insert(GetInstanceID());
    }
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    EngineString image(GetScriptingClassImageName(klass));
    // The runtime may report the image name with or without its extension.
    if (image.size() < 4 || image.compare(image.size() - 4, 4, ".dll") != 0)
    {
        image += ".dll";
    }
    Init(EngineString(), EngineString(GetScriptingClassName(klass)), EngineString(GetScriptingClassNamespace(klass)),
         image, false);
}

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    auto* script = static_cast<MonoScript*>(CreateObjectByClassID(MonoScript::kClassID, 0, kMemTextAsset));
    if (script == nullptr)
    {
        return nullptr;
    }
    // The order matters: InitFromClass replaces the reset state with the class's names, and
    // AfterLoad comes last because any rebuild it does looks the class up by those names.
    script->Reset();
    script->InitFromClass(klass);
    script->AfterLoad(kAfterLoadCreatedFromCode);
    return script;
}

void MonoScript::Rebuild()
{
    ScriptingClassPtr klass =
        GetScriptingClassByAssembly(m_AssemblyName.c_str(), m_Namespace.c_str(), GetScriptClassName().c_str());
    RebuildFromClass(klass);
}

void MonoScript::RebuildFromClass(ScriptingClassPtr klass)
{
    // The script holds one reference at a time: the old cache is given up before the new one is
    // retained. Behaviour is tied to the class passed in, which need not be the one the stored
    // names lead to.
    ReleaseCache();
    m_ScriptCache = BuildMonoScriptCache(klass, this);
    m_ScriptCache->Retain();
}

ScriptingClassPtr MonoScript::GetClass() const
{
    return m_ScriptCache ? m_ScriptCache->klass : nullptr;
}

int32_t MonoScript::GetScriptType() const
{
    // Before the first rebuild, and after the cache is released, there is no type to report, so a
    // distinct value stands for that state.
    return m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

EngineString MonoScript::GetScriptFullClassName() const
{
    // Avoids a leading dot for classes outside a namespace: "Player" stays "Player", while
    // namespace "Game" gives "Game.Player".
    if (m_Namespace.empty())
    {
        return m_ClassName;
    }
    return m_Namespace + "." + m_ClassName;
}

namespace
{
// Runs during static initialisation; CreateMonoScriptForClass creates its object by this class id.
const bool g_MonoScriptRegistered = []
{
    RegisterClassImplementation(
        MonoScript::kClassID,
        {&ProduceObject<MonoScript>, static_cast<int32_t>(sizeof(MonoScript)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
