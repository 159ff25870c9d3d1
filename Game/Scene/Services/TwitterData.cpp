/*
 * Turns the JSON text of a search answer into TwitterData records and registers the two record
 * classes with the managed runtime. ReadSearchAnswer parses the text, walks from the root object
 * to the list of messages and fills one record for each. A fault in the structure raises an
 * exception, so a caller never gets a half-filled list, while a missing text only leaves a null
 * member. The link does not come from the parsed tree: FindFirstLink scans the raw text, so all
 * records of one answer carry the same link.
 */
#include "Game/Scene/Services/TwitterData.h"

#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Services/MiniJSON.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

#include <string>

namespace Game::Scene
{
namespace
{
namespace N = ServiceNames;
using Managed::String;

// Lets ToString print records whose members stayed null because the answer lacked them.
std::string Utf8(String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

// Never returns, so callers may use the checked pointer right after the test. `what` completes the
// sentence: "no list of messages" gives "The search answer has no list of messages."
[[noreturn]] void RaiseBadAnswer(const char* what)
{
    Managed::Raise(Managed::GetCorlib().format, (std::string("The search answer has ") + what + ".").c_str());
}

using JsonObject = Managed::Dictionary<String*, Managed::Object*>;
using JsonArray = Managed::List<Managed::Object*>;

JsonObject* AsJsonObject(Managed::Object* value)
{
    // Compares the generic class only, not the key and value types. The cast therefore relies on
    // the parser building its objects as dictionaries from strings to objects.
    if (value != nullptr && Managed::GetObjectClass(value)->genericClass == Managed::GetCorlib().dictionary)
    {
        return reinterpret_cast<JsonObject*>(value);
    }
    return nullptr;
}

// An absent member and a JSON null both come back as null; HasMember tells them apart.
Managed::Object* Member(JsonObject* table, const char* name)
{
    Managed::Object** value = table->Find(Managed::NewString(name));
    return value != nullptr ? *value : nullptr;
}

bool HasMember(JsonObject* table, const char* name)
{
    return table->Find(Managed::NewString(name)) != nullptr;
}

// A value of another type, such as a number, counts as missing and gives null, not an exception.
String* StringMember(JsonObject* table, const char* name)
{
    Managed::Object* value = Member(table, name);
    if (value != nullptr && Managed::GetObjectClass(value) == Managed::GetCorlib().string)
    {
        return reinterpret_cast<String*>(value);
    }
    return nullptr;
}

using D = TwitterData;
using U = URLEntity;

// Registered during static initialisation, without a call from elsewhere. ToString is marked
// virtual here though the C++ method is not, because the runtime knows it as an override.
Managed::Class* const s_TwitterData =
    Managed::ClassBuilder<D>(kGameImage, "Game.Scene", "TwitterData")
        .Field<&D::tweetText>("tweetText")
        .Field<&D::screenName>("screenName")
        .Field<&D::name>("name")
        .Field<&D::date>("date")
        .Field<&D::profileImageUrl>("profileImageUrl")
        .Field<&D::URL>("URL")
        .Field<&D::retweetCount>("retweetCount")
        .Constructor<&D::Construct>()
        .Method<&D::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();

Managed::Class* const s_URLEntity =
    Managed::ClassBuilder<U>(kGameImage, "Game.Scene", "URLEntity")
        .Field<&U::display_url>("display_url")
        .Field<&U::expanded_url>("expanded_url")
        .Field<&U::indices>("indices")
        .Field<&U::url>("url")
        .Constructor<static_cast<void (*)(U*)>(&U::Construct)>()
        .Constructor<static_cast<void (*)(U*, String*, String*, Managed::ArrayOf<int32_t>*, String*)>(&U::Construct)>()
        .Register();

} // namespace

TwitterData* TwitterData::New()
{
    auto* data = reinterpret_cast<TwitterData*>(Managed::NewObject(Managed::ClassOf<TwitterData>()));
    Construct(data);
    return data;
}

void TwitterData::Construct(TwitterData* self)
{
    // All six texts can share one empty string, because managed strings are not changed in place;
    // assigning one member leaves the others alone.
    String* empty = Managed::NewString("");
    self->tweetText = empty;
    self->screenName = empty;
    self->name = empty;
    self->date = empty;
    self->profileImageUrl = empty;
    self->URL = empty;
    self->retweetCount = 0;
}

String* TwitterData::ToString()
{
    return Managed::NewString(Utf8(screenName) + N::kNewsRecordNameSeparator + Utf8(tweetText) +
                              N::kNewsRecordCountSeparator + std::to_string(retweetCount) +
                              N::kNewsRecordPictureSeparator + Utf8(profileImageUrl));
}

void URLEntity::Construct(URLEntity*) {}

void URLEntity::Construct(URLEntity* self, String* displayUrl, String* expandedUrl, Managed::ArrayOf<int32_t>* indices,
                          String* url)
{
    self->display_url = displayUrl;
    self->expanded_url = expandedUrl;
    self->indices = indices;
    self->url = url;
}

Managed::List<TwitterData*>* ReadSearchAnswer(String* jsonResults)
{
    auto* results = Managed::NewList<TwitterData*>();
    JsonObject* root = AsJsonObject(MiniJSON::Json::Deserialize(jsonResults));
    if (root == nullptr)
    {
        RaiseBadAnswer("no object at its root");
    }
    Managed::Object* statuses = Member(root, N::kNewsStatusesMember);
    // The null test comes first, since the class can only be read from a real object.
    if (statuses == nullptr || Managed::GetObjectClass(statuses)->genericClass != Managed::GetCorlib().list)
    {
        RaiseBadAnswer("no list of messages");
    }
    auto* list = reinterpret_cast<JsonArray*>(statuses);
    const Managed::CorlibClasses& c = Managed::GetCorlib();
    // An empty list of messages is a valid answer and gives an empty result.
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        JsonObject* status = AsJsonObject((*list)[i]);
        if (status == nullptr)
        {
            RaiseBadAnswer("a message that is no object");
        }
        JsonObject* user = AsJsonObject(Member(status, N::kNewsUserMember));
        TwitterData* data = TwitterData::New();
        data->tweetText = StringMember(status, N::kNewsTextMember);
        if (user == nullptr)
        {
            RaiseBadAnswer("a message without its user");
        }
        data->screenName = StringMember(user, N::kNewsScreenNameMember);
        // The count must be a boxed 64-bit integer: 5 passes, while 5.0 or "5" raises. The class
        // is tested before unboxing, because the read below takes the bytes as int64_t whatever
        // they are.
        Managed::Object* count = Member(status, N::kNewsRepostCountMember);
        if (!HasMember(status, N::kNewsRepostCountMember) || count == nullptr ||
            Managed::GetObjectClass(count) != c.int64)
        {
            RaiseBadAnswer("a message without an integer repost count");
        }
        data->retweetCount = *static_cast<int64_t*>(Managed::Unbox(count));
        data->profileImageUrl = StringMember(user, N::kNewsPictureMember);
        data->name = StringMember(user, N::kNewsNameMember);
        data->date = StringMember(status, N::kNewsCreatedMember);
        // Searches the whole answer, not this message, so each record gets the same link.
        data->URL = FindFirstLink(jsonResults);
        results->Add(data);
    }
    return results;
}

String* FindFirstLink(String* result)
{
    const std::u16string_view text = Managed::StringView(result);
    const String* markerText = Managed::NewString(N::kNewsLinkMarker);
    const std::u16string marker(Managed::StringView(markerText));
    const std::u16string removed(Managed::StringView(Managed::NewString(N::kNewsLinkRemoved)));
    const std::u16string excluded(Managed::StringView(Managed::NewString(N::kNewsLinkExcluded)));
    // Counted from the start of the marker, not from its end, so it must be adjusted together with
    // the marker text.
    constexpr size_t kValueOffset = 15;
    // After a hit without a usable link the search goes on one character further, so the next
    // marker gets its chance.
    for (size_t at = text.find(marker); at != std::u16string_view::npos; at = text.find(marker, at + 1))
    {
        const size_t start = at + kValueOffset;
        // A hit at 90 in a text of 100 would start the value at 105. Later hits lie even further
        // right, so the search ends here.
        if (start > text.size())
        {
            break;
        }
        const size_t stop = text.find(N::kNewsLinkStop, start);
        if (stop == std::u16string_view::npos)
        {
            continue;
        }
        std::u16string candidate(text.substr(start, stop - start));
        // `cut` stays in place after an erase, so repeats are caught as well: with "-" to remove,
        // "a--b" becomes "ab". An empty text to remove would match forever without shortening
        // anything, hence the test.
        for (size_t cut = candidate.find(removed); !removed.empty() && cut != std::u16string::npos;
             cut = candidate.find(removed, cut))
        {
            candidate.erase(cut, removed.size());
        }
        // Compared after the removal, so the excluded text must be written in its cleaned form.
        if (candidate != excluded)
        {
            return Managed::NewString(candidate);
        }
    }
    return Managed::NewString("");
}

} // namespace Game::Scene
