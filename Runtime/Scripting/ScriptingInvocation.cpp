#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingMethodSearch.h"

#include <cstring>

bool ScriptingArguments::AddPointer(void* pointer, Kind kind)
{
    // The arrays are fixed; an eleventh argument is refused rather than written past them.
    if (m_Count >= kMaxArguments)
    {
        ErrorString("Too many arguments for a scripting invocation (at most 10)");
        return false;
    }
    m_Arguments[m_Count] = pointer;
    m_Kinds[m_Count] = kind;
    ++m_Count;
    return true;
}

bool ScriptingArguments::AddBoolean(bool value)
{
    if (m_Count >= kMaxArguments)
    {
        return AddPointer(nullptr, kBoolean);
    }
    m_Values[m_Count] = value ? 1 : 0;
    return AddPointer(&m_Values[m_Count], kBoolean);
}

bool ScriptingArguments::AddInt(int32_t value)
{
    if (m_Count >= kMaxArguments)
    {
        return AddPointer(nullptr, kInt);
    }
    memcpy(&m_Values[m_Count], &value, sizeof(value));
    return AddPointer(&m_Values[m_Count], kInt);
}

bool ScriptingArguments::AddFloat(float value)
{
    if (m_Count >= kMaxArguments)
    {
        return AddPointer(nullptr, kFloat);
    }
    memcpy(&m_Values[m_Count], &value, sizeof(value));
    return AddPointer(&m_Values[m_Count], kFloat);
}

bool ScriptingArguments::AddString(const char* utf8)
{
    if (m_Count >= kMaxArguments)
    {
        return AddPointer(nullptr, kString);
    }
    return AddPointer(NewScriptingString(utf8 ? utf8 : ""), kString);
}

bool ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    return AddPointer(object, kObject);
}

bool ScriptingArguments::AddStruct(void* value)
{
    return AddPointer(value, kStruct);
}

bool ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    return AddPointer(array, kArray);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::KeepException(ScriptingExceptionPtr thrown)
{
    exception = thrown;
    if (logException)
    {
        LogScriptingException(thrown, objectInstanceIDContextForException, "");
    }
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeChecked()
{
    if (!Check())
    {
        return nullptr;
    }
    return Invoke();
}

bool ScriptingInvocationNoArgs::InvokeBoolean(ScriptingExceptionPtr* outException)
{
    ScriptingObjectPtr result = Invoke(outException);
    if (*outException != nullptr || result == nullptr)
    {
        return false;
    }
    return *(reinterpret_cast<const unsigned char*>(result) + kScriptingObjectHeaderSize) != 0;
}

bool ScriptingInvocationNoArgs::InvokeBoolean()
{
    ScriptingExceptionPtr ignored = nullptr;
    return InvokeBoolean(&ignored);
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* namespaze, const char* className,
                                         const char* methodName)
    : ScriptingInvocation(GetScriptingClassByAssembly(assemblyName, namespaze, className), methodName)
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
{
    method = klass ? FindScriptingMethod(klass, methodName, -1) : nullptr;
}

bool ScriptingInvocation::Check() const
{
    return method != nullptr && m_Arguments.GetCount() == GetScriptingMethodParamCount(method);
}

void ScriptingInvocation::AdjustArgumentCount()
{
    int32_t params = GetScriptingMethodParamCount(method);
    if (params < m_Arguments.GetCount())
    {
        m_Arguments.SetCount(params);
    }
}

ScriptingObjectPtr InvokeWithEngineObject(ScriptingMethodPtr method, ScriptingObjectPtr engineObjectWrapper)
{
    ScriptingInvocation invocation(method);
    invocation.AddObject(engineObjectWrapper);
    return invocation.Invoke();
}
