#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdarg>

// Managed exceptions raised from native code. None returns: each throws into the managed caller of
// the running internal call. Messages are cut at kScriptingExceptionMessageBufferSize bytes.
[[noreturn]] void RaiseScriptingExceptionVA(const char* namespaze, const char* name, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
[[noreturn]] void RaiseScriptingException(const char* namespaze, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// VorlaEngine.VorlaException of the engine's assembly.
[[noreturn]] void RaiseVorlaException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullExceptionForObject(ScriptingObjectPtr object);

// Throws System.NullReferenceException "(null)" for null, else hands the reference back.
template <class T>
T* RaiseIfNull(T* reference)
{
    if (reference == nullptr)
    {
        RaiseNullReferenceException("%s", "(null)");
    }
    return reference;
}

// "Unsupported enum type '%s' used for field '%s' in class '%s'" for an enum field.
EngineString FormatUnsupportedEnumMessage(ScriptingFieldPtr field);
