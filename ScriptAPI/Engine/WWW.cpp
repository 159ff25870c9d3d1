#include "ScriptAPI/Engine/WWW.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Encoding.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/AssetBundle.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/VorlaException.h"

#include <string>
#include <string_view>

namespace VorlaEngine
{
namespace
{
using Managed::ArrayOf;
using Managed::String;

constinit Managed::InternalCallSite s_InitWWW("VorlaEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])");
constinit Managed::InternalCallSite s_DestroyWWW("VorlaEngine.WWW::DestroyWWW(System.Boolean)");
constinit Managed::InternalCallSite s_IsDone("VorlaEngine.WWW::get_isDone()");
constinit Managed::InternalCallSite s_ResponseHeadersString("VorlaEngine.WWW::get_responseHeadersString()");
constinit Managed::InternalCallSite s_Bytes("VorlaEngine.WWW::get_bytes()");
constinit Managed::InternalCallSite s_Error("VorlaEngine.WWW::get_error()");
constinit Managed::InternalCallSite s_Progress("VorlaEngine.WWW::get_progress()");
constinit Managed::InternalCallSite s_GetTexture("VorlaEngine.WWW::GetTexture(System.Boolean)");
constinit Managed::InternalCallSite s_AssetBundle("VorlaEngine.WWW::get_assetBundle()");

// The lines of a text as a text reader gives them: each ends at "\n", "\r" or "\r\n"; text after
// the last line end is a last line, an empty end is none.
template <class Visit>
void ForEachLine(std::u16string_view text, Visit visit)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
        {
            ++end;
        }
        visit(text.substr(start, end - start));
        if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
        {
            ++end;
        }
        start = end + 1;
    }
}

std::u16string_view TrimView(std::u16string_view text, std::u16string_view characters)
{
    while (!text.empty() && characters.find(text.front()) != std::u16string_view::npos)
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && characters.find(text.back()) != std::u16string_view::npos)
    {
        text.remove_suffix(1);
    }
    return text;
}

constexpr std::u16string_view kWhiteSpace = u" \t\r\n\v\f";
constexpr std::u16string_view kQuotes = u"'\"";

// The finalizer must not let an exception into the collector's frames.
void FinalizeWWW(Managed::Object* object)
{
    try
    {
        reinterpret_cast<WWW*>(object)->Finalize();
    }
    catch (const Managed::ManagedException&)
    {
    }
}
} // namespace

void WWW::Construct(WWW* self, String* url)
{
    self->InitWWW(url, nullptr, nullptr);
}

void WWW::Construct(WWW* self, String* url, ArrayOf<uint8_t>* postData, HeaderDictionary* headers)
{
    self->InitWWW(url, postData, FlattenedHeadersFrom(headers));
}

void WWW::InitWWW(String* url, ArrayOf<uint8_t>* postData, ArrayOf<String*>* iHeaders)
{
    s_InitWWW.Get<void(WWW*, String*, ArrayOf<uint8_t>*, ArrayOf<String*>*)>()(this, url, postData, iHeaders);
}

void WWW::Dispose()
{
    DestroyWWW(true);
}

void WWW::DestroyWWW(bool cancel)
{
    s_DestroyWWW.Get<void(WWW*, bool)>()(this, cancel);
}

void WWW::Finalize()
{
    // The base finalizer does nothing; an exception of the release is raised after it.
    DestroyWWW(false);
}

bool WWW::get_isDone()
{
    return s_IsDone.Get<bool(WWW*)>()(this);
}

String* WWW::get_responseHeadersString()
{
    return s_ResponseHeadersString.Get<String*(WWW*)>()(this);
}

ArrayOf<uint8_t>* WWW::get_bytes()
{
    return s_Bytes.Get<ArrayOf<uint8_t>*(WWW*)>()(this);
}

String* WWW::get_error()
{
    return s_Error.Get<String*(WWW*)>()(this);
}

Object* WWW::GetTexture(bool markNonReadable)
{
    return s_GetTexture.Get<Object*(WWW*, bool)>()(this, markNonReadable);
}

Object* WWW::get_texture()
{
    return GetTexture(false);
}

float WWW::get_progress()
{
    return s_Progress.Get<float(WWW*)>()(this);
}

AssetBundle* WWW::get_assetBundle()
{
    return s_AssetBundle.Get<AssetBundle*(WWW*)>()(this);
}

ArrayOf<String*>* WWW::FlattenedHeadersFrom(HeaderDictionary* headers)
{
    if (headers == nullptr)
    {
        return nullptr;
    }
    auto* flat =
        reinterpret_cast<ArrayOf<String*>*>(Managed::NewArray(Managed::GetCorlib().string, 2 * headers->Count()));
    if (flat == nullptr)
    {
        Managed::Raise(Managed::GetCorlib().outOfMemory, "Out of memory.");
    }
    int32_t at = 0;
    headers->ForEach(
        [&](String* name, String* value)
        {
            (*flat)[at++] = name;
            (*flat)[at++] = value;
        });
    return flat;
}

WWW::HeaderDictionary* WWW::get_responseHeaders()
{
    if (!get_isDone())
    {
        Managed::Raise(Managed::ClassOf<VorlaException>(), ScriptTexts::kResponseHeadersNotDoneMessage);
    }
    return ParseHTTPHeaderString(get_responseHeadersString());
}

WWW::HeaderDictionary* WWW::ParseHTTPHeaderString(String* header)
{
    if (header == nullptr)
    {
        Managed::RaiseArgument(ScriptTexts::kNullHeaderStringMessage);
    }
    HeaderDictionary* dictionary = Managed::NewDictionary<String*, String*>();
    const std::u16string_view separator = ScriptTexts::kHeaderNameValueSeparator;
    bool first = true;
    ForEachLine(Managed::StringView(header),
                [&](std::u16string_view line)
                {
                    const bool status =
                        first && line.substr(0, std::u16string_view(ScriptTexts::kStatusLinePrefix).size()) ==
                                     ScriptTexts::kStatusLinePrefix;
                    first = false;
                    if (status)
                    {
                        dictionary->Set(Managed::NewString(std::u16string_view(ScriptTexts::kStatusKey)),
                                        Managed::NewString(line));
                        return;
                    }
                    const size_t at = line.find(separator);
                    if (at == std::u16string_view::npos)
                    {
                        return;
                    }
                    String* name = Managed::StringToUpperInvariant(Managed::NewString(line.substr(0, at)));
                    dictionary->Set(name, Managed::NewString(line.substr(at + separator.size())));
                });
    return dictionary;
}

Managed::String* WWW::get_text()
{
    if (!get_isDone())
    {
        Managed::Raise(Managed::ClassOf<VorlaException>(), ScriptTexts::kTextNotDoneMessage);
    }
    ArrayOf<uint8_t>* bytes = get_bytes();
    return GetTextEncoder()->GetString(bytes->Elements(), bytes->Length());
}

Managed::String* WWW::CharsetOfContentType(String* contentType)
{
    if (contentType == nullptr)
    {
        return nullptr;
    }
    const std::u16string_view parameter = ScriptTexts::kCharsetParameter;
    const int32_t charset = Managed::StringIndexOf(contentType, parameter, 0, true);
    if (charset < 0)
    {
        return nullptr;
    }
    const int32_t equals = Managed::StringIndexOf(contentType, u'=', charset + static_cast<int32_t>(parameter.size()));
    if (equals < 0)
    {
        return nullptr;
    }
    // Cut at the next parameter first, so a quoted name followed by one loses both quotes.
    std::u16string_view name = Managed::StringView(contentType).substr(static_cast<size_t>(equals) + 1);
    name = name.substr(0, name.find(u';'));
    return Managed::NewString(TrimView(TrimView(TrimView(name, kWhiteSpace), kQuotes), kWhiteSpace));
}

Managed::EncodingObject* WWW::GetTextEncoder()
{
    HeaderDictionary* headers = get_responseHeaders();
    String* key = Managed::NewString(std::u16string_view(ScriptTexts::kContentTypeKey));
    String** contentType = headers->Find(key);
    String* encodingName = contentType != nullptr ? CharsetOfContentType(*contentType) : nullptr;
    if (encodingName != nullptr)
    {
        try
        {
            return Managed::EncodingObject::GetEncoding(encodingName);
        }
        catch (const Managed::ManagedException& e)
        {
            if (!Managed::IsInstanceOf(e.GetObject(), Managed::GetCorlib().argument))
            {
                throw;
            }
            const std::string message = std::string(ScriptTexts::kUnknownEncodingPrefix) +
                                        Managed::ToUtf8(encodingName) + ScriptTexts::kUnknownEncodingSuffix;
            Debug::Log(Managed::NewString(message));
        }
    }
    return Managed::EncodingObject::get_UTF8();
}

namespace
{
using Managed::kMethodPrivate;
using Managed::kMethodPublic;
using Managed::kMethodVirtual;

Managed::Class* const s_WWW =
    Managed::ClassBuilder<WWW>(kEngineImage, "VorlaEngine", "WWW")
        .Implements<Managed::DisposableInterface>()
        .Field<&WWW::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
        .Constructor<static_cast<void (*)(WWW*, String*)>(&WWW::Construct)>()
        .Constructor<static_cast<void (*)(WWW*, String*, ArrayOf<uint8_t>*, WWW::HeaderDictionary*)>(&WWW::Construct)>()
        .Method<&WWW::InitWWW>("InitWWW", kMethodPrivate)
        .Method<&WWW::Dispose>("Dispose", kMethodPublic | kMethodVirtual)
        .Method<&WWW::DestroyWWW>("DestroyWWW", kMethodPrivate)
        .Method<&WWW::Finalize>("Finalize", kMethodVirtual)
        .Method<&WWW::get_isDone>("get_isDone")
        .Method<&WWW::get_responseHeadersString>("get_responseHeadersString")
        .Method<&WWW::get_bytes>("get_bytes")
        .Method<&WWW::get_error>("get_error")
        .Method<&WWW::get_progress>("get_progress")
        .Method<&WWW::GetTexture>("GetTexture")
        .Method<&WWW::get_texture>("get_texture")
        .Method<&WWW::get_assetBundle>("get_assetBundle")
        .Method<&WWW::FlattenedHeadersFrom>("FlattenedHeadersFrom", kMethodPrivate)
        .Method<&WWW::get_responseHeaders>("get_responseHeaders")
        .Method<&WWW::ParseHTTPHeaderString>("ParseHTTPHeaderString", kMethodPrivate)
        .Method<&WWW::get_text>("get_text")
        .Method<&WWW::GetTextEncoder>("GetTextEncoder", kMethodPrivate)
        .Method<&WWW::CharsetOfContentType>("CharsetOfContentType", kMethodPrivate)
        .Finalizer(&FinalizeWWW)
        .Register();
} // namespace
} // namespace VorlaEngine
