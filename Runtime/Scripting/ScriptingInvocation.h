#pragma once

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Native calls into managed methods go through one frame built on the stack. A managed exception
// never reaches native code: the call answers null, the frame keeps the exception and, unless
// logging is switched off, logs it with the context object.
class ScriptingArguments
{
public:
    static constexpr int kMaxArguments = 10;

    enum Kind : int32_t
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
    };

    ScriptingArguments() = default;
    // The pointers of the value kinds address this list's own slots.
    ScriptingArguments(const ScriptingArguments&) = delete;
    ScriptingArguments& operator=(const ScriptingArguments&) = delete;

    // Each answers false, and adds nothing, once the list is full.
    bool AddBoolean(bool value);
    bool AddInt(int32_t value);
    bool AddFloat(float value);
    // Converted to a new managed string now.
    bool AddString(const char* utf8);
    bool AddObject(ScriptingObjectPtr object);
    // The address of a managed value type's data, passed as is.
    bool AddStruct(void* value);
    bool AddArray(ScriptingArrayPtr array);

    int GetCount() const { return m_Count; }

    Kind GetKind(int index) const { return static_cast<Kind>(m_Kinds[index]); }

    void* const* GetArguments() const { return m_Arguments; }

    void SetCount(int count) { m_Count = count; }

private:
    bool AddPointer(void* pointer, Kind kind);

    // Only the first `m_Count` entries are ever read, so the arrays are left unfilled: a frame is
    // built for every script call and filling them cost more than the rest of its set-up.
    uint32_t m_Values[kMaxArguments];
    void* m_Arguments[kMaxArguments];
    int32_t m_Kinds[kMaxArguments];
    int32_t m_Count = 0;
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;

    explicit ScriptingInvocationNoArgs(ScriptingMethodPtr method)
        : method(method)
    {
    }

    virtual ~ScriptingInvocationNoArgs() = default;

    // Null on exception (kept in `exception` and in the frame) and for methods without result.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) { return InvokeWith(nullptr, 0, exception); }

    virtual bool Check() const { return true; }

    ScriptingObjectPtr Invoke()
    {
        ScriptingExceptionPtr ignored = nullptr;
        return Invoke(&ignored);
    }

    // Null without a call when the check fails.
    ScriptingObjectPtr InvokeChecked();
    // False when the call threw; else whether the first byte of the boxed result is set.
    bool InvokeBoolean();
    bool InvokeBoolean(ScriptingExceptionPtr* exception);

    ScriptingMethodPtr method = nullptr;
    ScriptingObjectPtr object = nullptr;
    int32_t objectInstanceIDContextForException = 0;
    bool logException = true;
    ScriptingExceptionPtr exception = nullptr;

protected:
    // Inline, so that a frame built on the stack reaches the runtime's invoke with no call between.
    ScriptingObjectPtr InvokeWith(void* const* args, int32_t count, ScriptingExceptionPtr* outException)
    {
        *outException = nullptr;
        ScriptingObjectPtr result = InvokeScriptingMethod(method, object, args, count, outException, 0);
        if (*outException != nullptr) [[unlikely]]
        {
            return KeepException(*outException);
        }
        return result;
    }

private:
    // Keeps and, unless switched off, logs the exception; answers null.
    ScriptingObjectPtr KeepException(ScriptingExceptionPtr thrown);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;

    explicit ScriptingInvocation(ScriptingMethodPtr method)
        : ScriptingInvocationNoArgs(method)
    {
    }

    // The method is found silently: the class by name, then the first method of that name in it or
    // its parents; it stays null when either is missing.
    ScriptingInvocation(const char* assemblyName, const char* namespaze, const char* className, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    using ScriptingInvocationNoArgs::Invoke;

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override
    {
        return InvokeWith(m_Arguments.GetArguments(), m_Arguments.GetCount(), exception);
    }

    // Whether as many arguments were added as the method has parameters.
    bool Check() const override;
    // Drops the arguments the method has no parameters for.
    void AdjustArgumentCount();

    ScriptingArguments& Arguments() { return m_Arguments; }

    const ScriptingArguments& Arguments() const { return m_Arguments; }

    bool AddBoolean(bool value) { return m_Arguments.AddBoolean(value); }

    bool AddInt(int32_t value) { return m_Arguments.AddInt(value); }

    bool AddFloat(float value) { return m_Arguments.AddFloat(value); }

    bool AddString(const char* utf8) { return m_Arguments.AddString(utf8); }

    bool AddObject(ScriptingObjectPtr value) { return m_Arguments.AddObject(value); }

    bool AddStruct(void* value) { return m_Arguments.AddStruct(value); }

    bool AddArray(ScriptingArrayPtr value) { return m_Arguments.AddArray(value); }

private:
    ScriptingArguments m_Arguments;
};

// Calls a static method with one object argument, the managed wrapper of an engine object.
ScriptingObjectPtr InvokeWithEngineObject(ScriptingMethodPtr method, ScriptingObjectPtr engineObjectWrapper);
