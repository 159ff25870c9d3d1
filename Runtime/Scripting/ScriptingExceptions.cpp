#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Runtime/Scripting/ScriptingAPI.h"

#include <cstdio>

namespace
{
[[noreturn]] void RaiseFormatted(ScriptingClassPtr klass, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

[[noreturn]] void RaiseFormatted(ScriptingClassPtr klass, const char* format, va_list args)
{
    // vsnprintf cuts at the buffer and always terminates.
    char message[kScriptingExceptionMessageBufferSize];
    vsnprintf(message, sizeof(message), format, args);
    ThrowScriptingException(klass, message);
}

[[noreturn]] void RaiseCorlib(const char* namespaze, const char* name, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

[[noreturn]] void RaiseCorlib(const char* namespaze, const char* name, const char* format, va_list args)
{
    ScriptingClassPtr klass = GetScriptingClassFromName(GetScriptingCorlibImage(), namespaze, name);
    RaiseFormatted(klass, format, args);
}
} // namespace

void RaiseScriptingExceptionVA(const char* namespaze, const char* name, const char* format, va_list args)
{
    RaiseCorlib(namespaze, name, format, args);
}

#define VORLA_RAISE_WITH(namespaze, name)                                                                              \
    va_list args;                                                                                                      \
    va_start(args, format);                                                                                            \
    RaiseCorlib(namespaze, name, format, args)

void RaiseScriptingException(const char* namespaze, const char* name, const char* format, ...)
{
    VORLA_RAISE_WITH(namespaze, name);
}

void RaiseNullReferenceException(const char* format, ...)
{
    VORLA_RAISE_WITH("System", "NullReferenceException");
}

void RaiseArgumentException(const char* format, ...)
{
    VORLA_RAISE_WITH("System", "ArgumentException");
}

void RaiseIndexOutOfRangeException(const char* format, ...)
{
    VORLA_RAISE_WITH("System", "IndexOutOfRangeException");
}

void RaiseSecurityException(const char* format, ...)
{
    VORLA_RAISE_WITH("System.Security", "SecurityException");
}

#undef VORLA_RAISE_WITH

void RaiseVorlaException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(GetScriptingClassByAssembly("VorlaEngine.dll", "VorlaEngine", "VorlaException"), format, args);
}

void RaiseNullExceptionForObject(ScriptingObjectPtr)
{
    ThrowScriptingException(GetScriptingClassFromName(GetScriptingCorlibImage(), "System", "NullReferenceException"),
                            "");
}

EngineString FormatUnsupportedEnumMessage(ScriptingFieldPtr field)
{
    ScriptingClassPtr enumClass = GetScriptingClassFromType(GetScriptingFieldType(field));
    char* baseName = GetScriptingTypeName(GetScriptingEnumBaseType(enumClass));
    char text[1024];
    snprintf(text, sizeof(text), "Unsupported enum type '%s' used for field '%s' in class '%s'",
             baseName ? baseName : "", GetScriptingFieldName(field),
             GetScriptingClassName(GetScriptingFieldParent(field)));
    FreeScriptingMemory(baseName);
    return EngineString(text);
}
