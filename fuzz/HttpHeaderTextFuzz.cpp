// The script side's reading of response header text: ParseHTTPHeaderString, then the charset
// extraction over every value and over the whole text, from arbitrary UTF-16 text (lone surrogates,
// any line ends). Nothing may raise or read outside the texts, and every name comes out upper case.
// The first four bytes also make a status whose error text, "<status>: " and the reason, must
// start with the status written out in full.
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Platform/HttpStatusText.h"
#include "ScriptAPI/Engine/WWW.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Managed::InitializeRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 4)
    {
        int32_t status = 0;
        std::memcpy(&status, data, sizeof(status));
        const EngineString error = FormatHttpStatusError(status, GetHttpStatusReason(status));
        const std::string expected = std::to_string(status) + ": ";
        if (error.compare(0, expected.size(), expected) != 0)
        {
            __builtin_trap();
        }
    }
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
    {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    Managed::String* text = Managed::NewString(units);
    VorlaEngine::WWW::HeaderDictionary* headers = VorlaEngine::WWW::ParseHTTPHeaderString(text);
    headers->ForEach(
        [](Managed::String* name, Managed::String* value)
        {
            for (char16_t c : Managed::StringView(name))
            {
                if (c >= u'a' && c <= u'z')
                {
                    __builtin_trap();
                }
            }
            VorlaEngine::WWW::CharsetOfContentType(value);
        });
    VorlaEngine::WWW::CharsetOfContentType(text);
    return 0;
}
