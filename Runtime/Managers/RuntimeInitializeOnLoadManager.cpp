/*
 * Runs the start-up methods named by the stored tables, through an invoker that has to be set
 * beforehand. Each order list holds indices into the method table; a method leads to its class,
 * and the class to its assembly and namespace names. The engine's list runs to its end before the
 * project's begins.
 */
#include "Runtime/Managers/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"

namespace
{
// Shared by the whole process and not owned: whoever sets it must keep the object alive until it
// is replaced or set to null.
StartupMethodInvoker* g_Invoker = nullptr;

const bool g_RuntimeInitializeOnLoadManagerProvided = []
{
    RegisterClassImplementation(RuntimeInitializeOnLoadManager::kClassID,
                                ClassImplementation{&ProduceObject<RuntimeInitializeOnLoadManager>,
                                                    int32_t(sizeof(RuntimeInitializeOnLoadManager)), nullptr, nullptr,
                                                    nullptr});
    return true;
}();

std::string_view NameView(const EngineString& text)
{
    return std::string_view(text.data(), text.size());
}

// The sign is tested before the cast, so a negative index is rejected as such and not turned into
// a large unsigned one.
template <class T>
bool InRange(const std::vector<T>& list, int32_t index)
{
    return index >= 0 && size_t(index) < list.size();
}
} // namespace

void SetStartupMethodInvoker(StartupMethodInvoker* invoker)
{
    g_Invoker = invoker;
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
}

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad()
{
    // Copies, so that a called method changing the lists cannot disturb the run.
    const std::vector<int32_t> engineOrder = vorlaMethodExecutionOrders;
    RunList(engineOrder);
    // Copied only after the engine's list has run, so changes that those methods make to the
    // project's list still take effect.
    const std::vector<int32_t> projectOrder = methodExecutionOrders;
    RunList(projectOrder);
}

// An order entry of 2 picks classMethodInfos[2]; if its classIndex is 1, classInfos[1] supplies
// the class name and the indices of the other two names.
void RuntimeInitializeOnLoadManager::RunList(const std::vector<int32_t>& order) const
{
    if (g_Invoker == nullptr)
    {
        return;
    }
    for (int32_t k : order)
    {
        // Indices outside their tables come only from a damaged file; the entry is skipped.
        if (!InRange(classMethodInfos, k))
        {
            continue;
        }
        const ClassMethodInfo& method = classMethodInfos[k];
        if (!InRange(classInfos, method.classIndex))
        {
            continue;
        }
        const ClassInfo& klass = classInfos[method.classIndex];
        if (!InRange(assemblyNames, klass.assemblyNameIndex) || !InRange(namespaceNames, klass.namespaceIndex))
        {
            continue;
        }
        // The result is ignored, so a method that cannot be found does not keep later ones from
        // running. The views point into this manager's strings and hold no copies.
        g_Invoker->InvokeStartupMethod(NameView(assemblyNames[klass.assemblyNameIndex]),
                                       NameView(namespaceNames[klass.namespaceIndex]), NameView(klass.className),
                                       NameView(method.methodName));
    }
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return dynamic_cast<RuntimeInitializeOnLoadManager*>(GetManagerBySlot(kRuntimeInitializeOnLoadManagerSlot));
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(RuntimeInitializeOnLoadManager, "RuntimeInitializeOnLoadManager")
