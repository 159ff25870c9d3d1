#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Managers/ManagerTransfers.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct ClassInfo
{
    int32_t assemblyNameIndex = 0;
    int32_t namespaceIndex = 0;
    EngineString className;
    int32_t numOfMethods = 0;
    int32_t methodIndex = 0;
    bool isVorlaClass = false;

    static const char* GetTypeString() { return "ClassInfo"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(assemblyNameIndex, "m_AssemblyNameIndex");
        transfer.Transfer(namespaceIndex, "m_NamespaceIndex");
        transfer.Align();
        transfer.Transfer(className, "m_ClassName");
        transfer.Align();
        transfer.Transfer(numOfMethods, "m_NumOfMethods");
        transfer.Transfer(methodIndex, "m_MethodIndex");
        transfer.Align();
        transfer.Transfer(isVorlaClass, "m_IsVorlaClass");
        transfer.Align();
    }
};

struct ClassMethodInfo
{
    int32_t classIndex = 0;
    EngineString methodName;
    int32_t orderNumber = 0;

    static const char* GetTypeString() { return "ClassMethodInfo"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(classIndex, "m_ClassIndex");
        transfer.Transfer(methodName, "m_MethodName");
        transfer.Align();
        transfer.Transfer(orderNumber, "m_OrderNumber");
        transfer.Align();
    }
};

// How the start-up methods reach the scripts. The scripting side answers only for static methods
// that its assemblies mark as start-up methods, so data can never name an arbitrary method.
class StartupMethodInvoker
{
public:
    virtual ~StartupMethodInvoker() = default;
    // Calls the method without target and arguments; false when the class or the registered
    // start-up method does not exist. Exceptions are logged by the invoker and not passed on.
    virtual bool InvokeStartupMethod(std::string_view assemblyName, std::string_view namespaceName,
                                     std::string_view className, std::string_view methodName) = 0;
};

// None: the start-up lists run nothing.
void SetStartupMethodInvoker(StartupMethodInvoker* invoker);

// The static script methods the build selected to run once when the game has loaded: the engine's
// list, then the project's.
class RuntimeInitializeOnLoadManager final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 300;

    explicit RuntimeInitializeOnLoadManager(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ExecuteInitializeOnLoad();

    std::vector<EngineString> assemblyNames;
    std::vector<EngineString> namespaceNames;
    std::vector<ClassInfo> classInfos;
    std::vector<ClassMethodInfo> classMethodInfos;
    std::vector<int32_t> vorlaMethodExecutionOrders;
    std::vector<int32_t> methodExecutionOrders;

protected:
    ~RuntimeInitializeOnLoadManager() override = default;

private:
    void RunList(const std::vector<int32_t>& order) const;
};

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    transfer.DeclareVersion(1);
    transfer.Transfer(assemblyNames, "m_AssemblyNames");
    transfer.Transfer(namespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(classInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(classMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(vorlaMethodExecutionOrders, "m_VorlaMethodExecutionOrders");
    transfer.Transfer(methodExecutionOrders, "m_MethodExecutionOrders");
    transfer.Align();
}
