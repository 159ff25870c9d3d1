#pragma once

#include "Game/Scene/Services/TwitterData.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>
#include <map>
#include <string>

namespace VorlaEngine
{
class GameObject;
class RectTransform;

namespace UI
{
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game::Scene
{
// The menus' news feed: at start it searches for the newest messages of the game's account, signed
// with OAuth 1.0a, and shows the first one. The address comes from the setting
// "VorlaGame.NewsSearchAddress" (https only) and the four credentials from the owner-only file the
// setting "VorlaGame.NewsCredentialsFile" names; they stay in memory, never in the scene, the
// preferences or the log. Without both nothing is sent.
class TwitterAPI : public VorlaEngine::MonoBehaviour
{
public:
    using ResultsHandler = void (TwitterAPI::*)(Managed::List<TwitterData*>* results);
    // Parameters by name in character-code order, names and values as UTF-8 the way they go into the
    // request.
    using ParameterTable = std::map<std::string, std::string>;

    static TwitterAPI* instance;

    Managed::String* SearchTerm;
    int32_t SearchResults;
    int32_t SearchDays;
    VorlaEngine::GameObject* TweetPrefab;
    VorlaEngine::RectTransform* Panel;
    VorlaEngine::UI::Text* Text;
    float TextScale;
    Managed::String* URL;
    Managed::String* oauthConsumerKey;
    Managed::String* oauthConsumerSecret;
    Managed::String* oauthToken;
    Managed::String* oauthTokenSecret;
    Managed::String* oauthNonce;
    Managed::String* oauthTimeStamp;
    bool bRunning;

    static void Construct(TwitterAPI* self);

    void Start();

    void Update() {}

    // Sets the nonce and timestamp and starts the search. Nothing is sent unless the address and
    // the four credentials are configured.
    void SearchTwitter(Managed::String* keywords, ResultsHandler callback);
    Managed::Coroutine SearchTwitter_Coroutine(Managed::String* keywords, ResultsHandler callback);
    // The Base64 HMAC-SHA1 signature of a GET of the address with the protocol parameters and the
    // search parameters. A search parameter named like a protocol parameter raises
    // System.ArgumentException.
    Managed::String* CreateSignature(Managed::String* url, const ParameterTable& searchParameters);
    Managed::String* CreateAuthorizationHeaderParameter(Managed::String* signature, Managed::String* timeStamp);
    // "name=value" pairs joined by "&".
    static Managed::String* ParamDictionaryToString(const ParameterTable& parameters);
    // The messages of a search answer. An answer that is not an object with a list of message objects,
    // each with an integer repost count and a user object, raises a managed exception.
    Managed::List<TwitterData*>* ParseResultsFromSearchTwitter(Managed::String* jsonResults);
    // The first shown link in the raw answer; empty without one.
    static Managed::String* FindURL(Managed::String* result);
    void ResultsCallBack(Managed::List<TwitterData*>* results);
    static Managed::String* AddZero(int32_t i);

    // The news panel's display grows these; here they log the message and do nothing.
    Managed::Coroutine ShowTweet(TwitterData* data);
    void SlideIn();

    // The configured search address, empty when absent or refused (tests read it).
    static std::string ConfiguredAddress();
};
} // namespace Game::Scene
