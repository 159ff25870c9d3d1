#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// The news feed's records of a search answer and the reading of the answer's text, apart from the
// feed's behaviour so the reading stands on the managed runtime alone.
namespace Game::Scene
{
// One message of a search answer; every text empty and the count 0 when made.
struct TwitterData : Managed::Object
{
    Managed::String* tweetText;
    Managed::String* screenName;
    Managed::String* name;
    Managed::String* date;
    Managed::String* profileImageUrl;
    Managed::String* URL;
    int64_t retweetCount;

    static TwitterData* New();
    static void Construct(TwitterData* self);
    // The handle, the text, the repost count and the picture address with separators between them.
    Managed::String* ToString();
};

// One link of a message, as the search answer describes it.
struct URLEntity : Managed::Object
{
    Managed::String* display_url;
    Managed::String* expanded_url;
    Managed::ArrayOf<int32_t>* indices;
    Managed::String* url;

    static void Construct(URLEntity* self);
    static void Construct(URLEntity* self, Managed::String* displayUrl, Managed::String* expandedUrl,
                          Managed::ArrayOf<int32_t>* indices, Managed::String* url);
};

// The messages of a search answer. An answer that is not an object with a list of message objects,
// each with an integer repost count and a user object, raises a managed exception; every record gets
// the answer's first shown link.
Managed::List<TwitterData*>* ReadSearchAnswer(Managed::String* answer);
// The first shown link in the raw answer text; empty without one. Never reads past the text.
Managed::String* FindFirstLink(Managed::String* answer);
} // namespace Game::Scene
