/*
 * Decodes byte arrays into managed strings and offers the decoder to scripts as a managed class.
 * An encoding object holds nothing but a code page number: the static factories create one with
 * that number set, and both decoding and naming branch on it. The classes here register from
 * namespace-scope constants, so registration happens during static initialization and needs no
 * call.
 */
#include "Platform/Managed/Encoding.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

#include <string>
#include <string_view>

namespace Managed
{
namespace
{
constexpr int32_t kUtf8CodePage = 65001;
constexpr int32_t kAsciiCodePage = 20127;
constexpr int32_t kLatin1CodePage = 28591;

struct EncodingName
{
    std::u16string_view name;
    int32_t codePage;
};

// Names are stored in upper case because GetEncoding upper-cases its argument before comparing; an
// entry with a lower-case letter would not be found.
constexpr EncodingName kEncodingNames[] = {
    {u"UTF-8", kUtf8CodePage},        {u"UTF8", kUtf8CodePage},         {u"US-ASCII", kAsciiCodePage},
    {u"ASCII", kAsciiCodePage},       {u"ISO-8859-1", kLatin1CodePage}, {u"ISO8859-1", kLatin1CodePage},
    {u"ISO_8859-1", kLatin1CodePage}, {u"LATIN1", kLatin1CodePage},     {u"L1", kLatin1CodePage},
};

// Makes a new object on each call, so two requests for the same encoding give different
// references.
EncodingObject* NewEncoding(int32_t codePage)
{
    auto* encoding = reinterpret_cast<EncodingObject*>(NewObject(ClassOf<EncodingObject>()));
    if (encoding == nullptr)
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    encoding->m_CodePage = codePage;
    return encoding;
}

// GetString is overloaded, so the cast picks the array form for scripts; the pointer form is for
// native callers.
Class* const s_Encoding =
    ClassBuilder<EncodingObject>("mscorlib.dll", "System.Text", "Encoding")
        .Field<&EncodingObject::m_CodePage>("m_CodePage", kFieldPrivate)
        .Method<&EncodingObject::get_UTF8>("get_UTF8")
        .Method<&EncodingObject::GetEncoding>("GetEncoding")
        .Method<static_cast<String* (EncodingObject::*)(ArrayOf<uint8_t>*)>(&EncodingObject::GetString)>(
            "GetString", kMethodPublic | kMethodVirtual)
        .Method<&EncodingObject::get_WebName>("get_WebName", kMethodPublic | kMethodVirtual)
        .Register();

Class* const s_Disposable = ClassBuilder<DisposableInterface>("mscorlib.dll", "System", "IDisposable")
                                .Interface()
                                .AbstractMethod<void()>("Dispose")
                                .Register();
} // namespace

EncodingObject* EncodingObject::get_UTF8()
{
    return NewEncoding(kUtf8CodePage);
}

EncodingObject* EncodingObject::GetEncoding(String* name)
{
    if (name == nullptr)
    {
        RaiseArgumentNull("name");
    }
    const String* upper = StringToUpperInvariant(name);
    for (const EncodingName& known : kEncodingNames)
    {
        if (StringView(upper) == known.name)
        {
            return NewEncoding(known.codePage);
        }
    }
    const std::string message = "'" + ToUtf8(name) + "' is not a supported encoding name.";
    RaiseArgument(message.c_str());
}

String* EncodingObject::GetString(ArrayOf<uint8_t>* bytes)
{
    if (bytes == nullptr)
    {
        RaiseArgumentNull("bytes");
    }
    return GetString(bytes->Elements(), bytes->Length());
}

String* EncodingObject::GetString(const uint8_t* bytes, int32_t count)
{
    // With nothing to decode `bytes` is not read, so it may be null here.
    if (count <= 0)
    {
        return NewString(std::u16string_view());
    }
    if (m_CodePage == kUtf8CodePage)
    {
        return NewString(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)));
    }
    // Both remaining code pages use one byte per character, so the result has exactly `count`
    // units. Byte 0xE9 becomes U+00E9 in ISO-8859-1 and U+FFFD in US-ASCII.
    std::u16string units(static_cast<size_t>(count), u'\0');
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t byte = bytes[i];
        units[static_cast<size_t>(i)] = m_CodePage == kAsciiCodePage && byte > 0x7F ? u'\xFFFD' : char16_t(byte);
    }
    return NewString(units);
}

String* EncodingObject::get_WebName()
{
    switch (m_CodePage)
    {
        case kAsciiCodePage:
            return Managed::NewString("us-ascii");
        case kLatin1CodePage:
            return Managed::NewString("iso-8859-1");
        default:
            return Managed::NewString("utf-8");
    }
}
} // namespace Managed
