// Arbitrary text, as UTF-8 and as raw UTF-16 units, through the news feed's reading of a search
// answer and its link search, the game's JSON reader, the writer over
// whatever came back and the reader again over the written text: no crash, no stack exhaustion (the
// nesting cap holds), no read past the text, a failure reaches the caller only as a managed
// exception, and a tree the reader made is written as text that reads back and settles.
#include "Game/Scene/Services/MiniJSON.h"
#include "Game/Scene/Services/TwitterData.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/StringOperations.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
using Game::Scene::MiniJSON::Json;

// The feed's reading of an answer: records or a managed exception, and a link that is a piece of
// the text.
void ReadAsAnswer(Managed::String* text)
{
    try
    {
        Game::Scene::ReadSearchAnswer(text);
    }
    catch (const Managed::ManagedException&)
    {
    }
    if (Managed::StringView(Game::Scene::FindFirstLink(text)).size() > Managed::StringView(text).size())
    {
        std::abort();
    }
}

void ReadAndWrite(Managed::String* text)
{
    ReadAsAnswer(text);
    Managed::Object* tree = nullptr;
    try
    {
        tree = Json::Deserialize(text);
    }
    catch (const Managed::ManagedException&)
    {
        return;
    }
    // The writer's text reads back without failure. A number the writer puts in exponent form
    // without a point reads back as an integer 0, so the text settles after one more round, and
    // from then on writing what was read gives the same text.
    try
    {
        Managed::String* second = Json::Serialize(Json::Deserialize(Json::Serialize(tree)));
        Managed::String* third = Json::Serialize(Json::Deserialize(second));
        if (Managed::StringView(third) != Managed::StringView(second))
        {
            std::abort();
        }
    }
    catch (const Managed::ManagedException&)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Managed::InitializeRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
    {
        return 0;
    }
    ReadAndWrite(Managed::NewString(std::string_view(reinterpret_cast<const char*>(data), size)));
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    ReadAndWrite(Managed::NewString(std::u16string_view(units)));
    return 0;
}
