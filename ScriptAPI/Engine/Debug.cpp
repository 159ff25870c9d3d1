/*
 * Sends script log calls into the engine through two internal calls, one taking a level and a
 * text, the other an exception. The public overloads fix the level (0 for logs, 1 for warnings, 2
 * for errors), turn the message object into a managed string and pass the context on, or null
 * where there is none. Which text helper an overload uses decides what a null message does: TextOf
 * substitutes a placeholder, RequiredTextOf raises.
 */
#include "ScriptAPI/Engine/Debug.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Formatting.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

#include <algorithm>
#include <string_view>

namespace VorlaEngine
{
namespace
{
// The argument types in this name and the function type given to Get in Internal_Log describe the
// same call, so a change to one needs the same change in the other.
constinit Managed::InternalCallSite
    s_Log("VorlaEngine.Debug::Internal_Log(System.Int32,System.String,VorlaEngine.Object)");
constinit Managed::InternalCallSite
    s_LogException("VorlaEngine.Debug::Internal_LogException(System.Exception,VorlaEngine.Object)");

// A message's text as the report takes it. Text goes through UTF-8 and back, which need not give
// unpaired surrogates back as they were; a string without surrogates comes out of that unchanged, so
// it is handed on as it is rather than converted twice more.
Managed::String* MessageText(Managed::Object* message)
{
    // The message must not be null here; both callers test it first. The class is compared
    // exactly, so the cast below reads the String layout only from a real string.
    if (Managed::GetObjectClass(message) == Managed::GetCorlib().string)
    {
        auto* string = reinterpret_cast<Managed::String*>(message);
        const std::u16string_view units(string->Chars(), size_t(string->m_Length));
        // 0xD800 to 0xDFFF are the UTF-16 surrogates. "abc" has none and comes back as the same
        // object; U+1F600 is the pair D83D DE00, so its text takes the conversion below although
        // it is well paired.
        if (std::none_of(units.begin(), units.end(), [](char16_t unit) { return unit >= 0xD800 && unit < 0xE000; }))
        {
            return string;
        }
    }
    return Managed::NewString(Managed::ObjectToText(message));
}

Managed::String* TextOf(Managed::Object* message)
{
    return message ? MessageText(message) : Managed::NewString(ScriptTexts::kNullMessagePlaceholder);
}

// The text of a message that must not be null.
Managed::String* RequiredTextOf(Managed::Object* message)
{
    if (!message)
    {
        Managed::RaiseNullReference();
    }
    return MessageText(message);
}
} // namespace

void Debug::Internal_Log(int32_t level, Managed::String* msg, Object* obj)
{
    s_Log.Get<void(int32_t, Managed::String*, Object*)>()(level, msg, obj);
}

void Debug::Internal_LogException(Managed::ExceptionObject* exception, Object* obj)
{
    s_LogException.Get<void(Managed::ExceptionObject*, Object*)>()(exception, obj);
}

void Debug::Log(Managed::Object* message)
{
    Internal_Log(0, TextOf(message), nullptr);
}

void Debug::LogError(Managed::Object* message)
{
    Internal_Log(2, TextOf(message), nullptr);
}

void Debug::LogError(Managed::Object* message, Object* context)
{
    Internal_Log(2, RequiredTextOf(message), context);
}

void Debug::LogWarning(Managed::Object* message)
{
    Internal_Log(1, RequiredTextOf(message), nullptr);
}

void Debug::LogWarning(Managed::Object* message, Object* context)
{
    Internal_Log(1, RequiredTextOf(message), context);
}

// The exception is not tested, so a null one reaches the internal call as null.
void Debug::LogException(Managed::ExceptionObject* exception)
{
    Internal_LogException(exception, nullptr);
}

void Debug::LogException(Managed::ExceptionObject* exception, Object* context)
{
    Internal_LogException(exception, context);
}

namespace
{
using D = Debug;
using Managed::Object;

// Overloads share one script name, so each cast picks a C++ signature. Object alone means
// Managed::Object in this block, which is why the context type is written VorlaEngine::Object.
Managed::Class* const s_Debug =
    Managed::ClassBuilder<D>(kEngineImage, "VorlaEngine", "Debug")
        .StaticClass()
        .Method<static_cast<void (*)(Object*)>(&D::Log)>("Log")
        .Method<static_cast<void (*)(Object*)>(&D::LogError)>("LogError")
        .Method<static_cast<void (*)(Object*, VorlaEngine::Object*)>(&D::LogError)>("LogError")
        .Method<static_cast<void (*)(Object*)>(&D::LogWarning)>("LogWarning")
        .Method<static_cast<void (*)(Object*, VorlaEngine::Object*)>(&D::LogWarning)>("LogWarning")
        .Method<static_cast<void (*)(Managed::ExceptionObject*)>(&D::LogException)>("LogException")
        .Method<static_cast<void (*)(Managed::ExceptionObject*, VorlaEngine::Object*)>(&D::LogException)>(
            "LogException")
        .Method<&D::Internal_Log>("Internal_Log", Managed::kMethodPrivate)
        .Method<&D::Internal_LogException>("Internal_LogException", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
