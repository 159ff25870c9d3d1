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

namespace EventSystems
{
class PointerEventData;
} // namespace EventSystems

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
// It shows the first result one of two ways: with `Text` set, in that UI text on `Panel`, which
// slides in from its parent's right edge, grows under a desktop pointer and opens the link on a click;
// without it, as a tweet object made from `TweetPrefab` for the sprite-batch main menu. Downloaded
// text is always shown with rich text off, and only an http or https link is ever kept.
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

    // Sets the panel's resting scale.
    void Awake();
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

    // Shows one result on the panel or as a tweet object. The picture is fetched only from an https
    // address, within the setting "VorlaGame.NewsPictureTimeout" (10 s when absent) and 1 MiB; on
    // any failure the tweet shows without it. A prefab without its named children or its `Tweet`
    // makes nothing, with one logged line naming what is missing.
    Managed::Coroutine ShowTweet(TwitterData* data);
    void ShowTweetMobile(TwitterData* data);
    void SlideIn();
    // From fully outside the parent's right edge to `xOffset` from it in 0.5 s, ending exactly there.
    Managed::Coroutine slideIn(float xOffset);
    // Waits for a running scale animation, then scales from `inScale` to `outScale` in 0.25 s.
    Managed::Coroutine mouseOverScale(float inScale, float outScale);
    void OnPointerEnter(VorlaEngine::EventSystems::PointerEventData* eventData);
    void OnPointerExit(VorlaEngine::EventSystems::PointerEventData* eventData);
    void OnPointerClick(VorlaEngine::EventSystems::PointerEventData* eventData);
    void MouseOver(bool stopping);
    void ClickURLMobile();

    // The configured search address, empty when absent or refused (tests read it).
    static std::string ConfiguredAddress();
};
} // namespace Game::Scene
