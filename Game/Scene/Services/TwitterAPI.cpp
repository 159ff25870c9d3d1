/*
 * Fetches recent posts with one OAuth-signed search request and shows the first result. Start adds
 * a date limit to the search term, loads the credentials and, if a network is reachable, calls
 * SearchTwitter, which sets a new nonce and time stamp and starts the coroutine. The coroutine
 * signs the parameters, sends them with the Authorization header, waits for the answer and hands
 * the parsed list to the callback. The nonce and time stamp live in fields because the signature
 * and the header must carry the same values. A missing address or credential ends the search with
 * a log line before any request.
 */
#include "Game/Scene/Services/TwitterAPI.h"

#include "Game/Scene/Services/ServiceNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Platform/Managed/WebEncoding.h"
#include "Runtime/Core/Files/SecretFile.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/WWW.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace Game::Scene
{
TwitterAPI* TwitterAPI::instance = nullptr;

namespace
{
namespace N = ServiceNames;
using Managed::String;

constexpr const char* kOAuthVersion = "1.0";
// Sent as a parameter and also what CreateSignature computes, so the two have to change together.
constexpr const char* kOAuthSignatureMethod = "HMAC-SHA1";
// DateTime ticks count from the year 1 in steps of 100 nanoseconds; this is their value at the
// start of Unix time.
constexpr int64_t kUnixEpochTicks = 621355968000000000;

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// Null becomes an empty string, so callers can join texts without testing each one.
std::string Utf8(String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}

std::string Encode(std::string_view text)
{
    return Managed::EscapeDataBytes(text);
}

// One output byte for each input byte, with '?' for those outside ASCII. The signing key and base
// string are percent-encoded before they get here, so the replacement does not touch them.
Managed::ArrayOf<uint8_t>* AsciiBytes(std::string_view text)
{
    auto* bytes = reinterpret_cast<Managed::ArrayOf<uint8_t>*>(
        Managed::NewArray(Managed::GetCorlib().byte, static_cast<int32_t>(text.size())));
    if (bytes == nullptr)
    {
        Managed::Raise(Managed::GetCorlib().outOfMemory,
                       "Insufficient memory to continue the execution of the program.");
    }
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        (*bytes)[static_cast<int32_t>(i)] = c < 0x80 ? c : '?';
    }
    return bytes;
}

// An https address with a host, and nothing in it that would change the request line.
bool IsSearchAddress(std::string_view address)
{
    constexpr std::string_view kScheme = "https://";
    if (address.substr(0, kScheme.size()) != kScheme || address.size() == kScheme.size() ||
        address[kScheme.size()] == '/')
    {
        return false;
    }
    for (char c : address)
    {
        // The cast matters where char is signed: without it, bytes above 0x7F would be negative
        // and count as control characters.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
        {
            return false;
        }
    }
    return true;
}

// The four credentials of the settings' file, or false (with one warning that names the setting).
bool ReadCredentials(std::string credentials[4])
{
    const EngineString path = GetStringSetting(N::kNewsCredentialsFileSetting);
    // An unset path means the feed is not configured, which is no error and gets no warning here.
    if (path.empty())
    {
        return false;
    }
    std::string text;
    if (!ReadSecretFile(path.c_str(), N::kNewsCredentialsFileSetting, text))
    {
        return false;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    // `<=` lets the text after the last line break count as a line, even when it is empty. Four
    // lines with a further line break at the end therefore give five entries and are refused.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Accepts files with Windows line endings, whose '\r' would otherwise become part of the
        // credential.
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    // The lines are copied out by now, so the raw text is overwritten before its memory is
    // released.
    std::fill(text.begin(), text.end(), '\0');
    // Exactly four lines, none of them empty. Their order is fixed by Start: consumer key,
    // consumer secret, token, token secret.
    bool valid = lines.size() == 4;
    for (size_t i = 0; valid && i < 4; ++i)
    {
        valid = !lines[i].empty();
        credentials[i] = lines[i];
    }
    for (std::string& line : lines)
    {
        std::fill(line.begin(), line.end(), '\0');
    }
    if (!valid)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            // A failure at a later line leaves earlier ones already copied, so the caller's array
            // is cleared too.
            std::fill(credentials[i].begin(), credentials[i].end(), '\0');
        }
        VorlaEngine::Debug::LogWarning(Managed::NewString(std::string(N::kNewsCredentialsRefusedLog) + " (setting \"" +
                                                          N::kNewsCredentialsFileSetting + "\")"));
    }
    return valid;
}

// 32 random bytes in Base64 without its three signs, so the nonce holds letters and digits only.
std::string RandomNonce()
{
    // Two 16-byte GUIDs fill the 32 bytes. Base64 turns these into 44 characters with one '=' at
    // the end, so the nonce has at most 43.
    GUID parts[2];
    GenerateGUID(parts[0]);
    GenerateGUID(parts[1]);
    auto* bytes = reinterpret_cast<Managed::ArrayOf<uint8_t>*>(Managed::NewArray(Managed::GetCorlib().byte, 32));
    std::memcpy(bytes->Elements(), parts[0].data, 16);
    std::memcpy(bytes->Elements() + 16, parts[1].data, 16);
    std::string nonce;
    for (char c : Managed::ToUtf8(Managed::ConvertToBase64String(bytes)))
    {
        if (c != '+' && c != '/' && c != '=')
        {
            nonce += c;
        }
    }
    return nonce;
}

// A destroyed component keeps its managed object but has no native pointer, so the null test alone
// would take it for a live feed.
bool IsAlive(TwitterAPI* feed)
{
    return feed != nullptr && feed->m_CachedPtr != nullptr;
}
} // namespace

void TwitterAPI::Construct(TwitterAPI* self)
{
    String* empty = Managed::NewString("");
    self->SearchTerm = Managed::NewString(N::kNewsDefaultSearchTerm);
    self->SearchResults = 5;
    self->SearchDays = 30;
    self->TextScale = 0.95f;
    self->URL = nullptr;
    // Empty and not null: SearchTwitter takes an empty credential as not configured, which is the
    // state until Start has read the file.
    self->oauthConsumerKey = empty;
    self->oauthConsumerSecret = empty;
    self->oauthToken = empty;
    self->oauthTokenSecret = empty;
    self->oauthNonce = empty;
    self->oauthTimeStamp = empty;
    self->bRunning = false;
}

// Returns an empty string both for an unset address and for a refused one; only the refusal is
// logged. The setting is read anew on each call.
std::string TwitterAPI::ConfiguredAddress()
{
    const EngineString address = GetStringSetting(N::kNewsSearchAddressSetting);
    if (address.empty())
    {
        return {};
    }
    if (!IsSearchAddress(std::string_view(address)))
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString(std::string(N::kNewsAddressRefusedLog) + " (setting \"" +
                                                          N::kNewsSearchAddressSetting + "\")"));
        return {};
    }
    return std::string(address.c_str());
}

void TwitterAPI::Start()
{
    // A destroyed feed from an earlier scene is replaced. A second live feed is reported by name
    // and leaves instance alone, and the rest of Start still runs for it.
    if (!IsAlive(instance))
    {
        instance = this;
    }
    else
    {
        VorlaEngine::Debug::LogError(Managed::NewString(std::string(N::kNewsSecondFeedLog) + Utf8(get_name())));
    }
    if (SearchDays > 0)
    {
        // With 30 days, 31 May gives 1 May, so month and day are written as 05 and 01. The filter
        // is appended to the field itself, so running this again would add a second one. Zero or
        // negative SearchDays leaves the term unlimited.
        const Managed::DateTime since = Managed::DateTime::get_Now().AddDays(-double(SearchDays));
        SearchTerm = Managed::NewString(Utf8(SearchTerm) + N::kNewsDateFilter + std::to_string(since.get_Year()) +
                                        N::kNewsDateSeparator + Utf8(AddZero(since.get_Month())) +
                                        N::kNewsDateSeparator + Utf8(AddZero(since.get_Day())));
    }
    std::string credentials[4];
    if (ReadCredentials(credentials))
    {
        oauthConsumerKey = Managed::NewString(credentials[0]);
        oauthConsumerSecret = Managed::NewString(credentials[1]);
        oauthToken = Managed::NewString(credentials[2]);
        oauthTokenSecret = Managed::NewString(credentials[3]);
        for (std::string& credential : credentials)
        {
            // The managed strings now hold the values for signing, so the local copies are
            // overwritten.
            std::fill(credential.begin(), credential.end(), '\0');
        }
    }
    // The search term and credentials are ready by now, since SearchTwitter reads the credential
    // fields at once.
    if (VorlaEngine::Application::get_internetReachability() != VorlaEngine::NetworkReachability::NotReachable)
    {
        SearchTwitter(SearchTerm, &TwitterAPI::ResultsCallBack);
    }
}

// Checks the configuration, prepares the values that must be new for each request, and starts the
// coroutine. The callback is a member function called on this same object.
void TwitterAPI::SearchTwitter(String* keywords, ResultsHandler callback)
{
    if (ConfiguredAddress().empty() || Managed::StringView(oauthConsumerKey).empty() ||
        Managed::StringView(oauthConsumerSecret).empty() || Managed::StringView(oauthToken).empty() ||
        Managed::StringView(oauthTokenSecret).empty())
    {
        Log(N::kNewsNotConfiguredLog);
        return;
    }
    // Nonce and time stamp have to be in their fields before the coroutine is made, because
    // CreateSignature reads them from there.
    oauthNonce = Managed::NewString(RandomNonce());
    const int64_t ticks = Managed::DateTime::get_UtcNow().get_Ticks() - kUnixEpochTicks;
    // The default rounding mode rounds halves to even.
    const double seconds = std::nearbyint(double(ticks) / double(Managed::DateTime::kTicksPerSecond));
    oauthTimeStamp = Managed::NewString(std::to_string(int64_t(seconds)));
    Managed::Object* routine = SearchTwitter_Coroutine(keywords, callback).ToObject();
    if (routine != nullptr)
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
    }
}

Managed::Coroutine TwitterAPI::SearchTwitter_Coroutine(String* keywords, ResultsHandler callback)
{
    // Encoded once here, because the same table supplies both the signed text and the address. The
    // signature is computed over encoded values.
    const std::string encodedKeywords = Encode(Utf8(keywords));
    const std::string endpoint = ConfiguredAddress();
    ParameterTable searchParameters;
    searchParameters[N::kNewsQueryParameter] = encodedKeywords;
    searchParameters[N::kNewsCountParameter] = std::to_string(SearchResults);
    searchParameters[N::kNewsResultTypeParameter] = N::kNewsResultTypeValue;
    // The signature covers exactly this table, so a parameter added or changed after this line
    // would make the request differ from what was signed.
    String* signature = CreateSignature(Managed::NewString(endpoint), searchParameters);
    Log(N::kNewsSignedLog);
    String* headerValue = CreateAuthorizationHeaderParameter(signature, oauthTimeStamp);
    Log(N::kNewsHeaderLog);
    auto* headers = Managed::NewDictionary<String*, String*>();
    headers->Set(Managed::NewString("Authorization"), headerValue);
    const std::string query = Utf8(ParamDictionaryToString(searchParameters));
    auto* www = reinterpret_cast<VorlaEngine::WWW*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::WWW>()));
    // No body is passed and the parameters travel in the address, in line with the "GET" that
    // CreateSignature signs.
    VorlaEngine::WWW::Construct(www, Managed::NewString(endpoint + N::kNewsQuerySeparator + query), nullptr, headers);
    while (!www->get_isDone())
    {
        co_yield nullptr;
    }
    bool failed = false;
    // An error is only logged; the answer's text still goes to the parser, and a text it rejects
    // is handled below.
    if (String* error = www->get_error(); error != nullptr && error->m_Length > 0)
    {
        Log(N::kNewsErrorLog + Managed::ToUtf8(error));
    }
    // Covers the callback too, so an exception raised while handling the results takes the same
    // path as unreadable text.
    try
    {
        Managed::List<TwitterData*>* results = ParseResultsFromSearchTwitter(www->get_text());
        (this->*callback)(results);
    }
    catch (const Managed::ManagedException&)
    {
        failed = true;
        Log(N::kNewsParseFailedLog);
    }
    // Placed after the catch, so the request is released on success and on failure, and only once
    // its text has been read.
    www->Dispose();
    if (failed)
    {
        // Reached only when parsing or the callback raised; an empty result list does not lead
        // here.
        SlideIn();
    }
}

// Joins pairs in the table's own order, as in "a=1&b=2", and encodes nothing, so values must
// arrive already encoded where they need it. An empty table gives an empty string.
String* TwitterAPI::ParamDictionaryToString(const ParameterTable& parameters)
{
    std::string text;
    for (const auto& [name, value] : parameters)
    {
        text += (text.empty() ? "" : "&") + name + "=" + value;
    }
    return Managed::NewString(text);
}

// Builds the OAuth 1.0 base string (method, address and parameters, joined by '&') and signs it
// with HMAC-SHA1. The OAuth values and the search parameters go into one table, since the
// signature has to cover both.
String* TwitterAPI::CreateSignature(String* url, const ParameterTable& searchParameters)
{
    std::string base = "GET&" + Encode(Utf8(url)) + "&";
    ParameterTable signed_;
    signed_["oauth_version"] = kOAuthVersion;
    signed_["oauth_consumer_key"] = Utf8(oauthConsumerKey);
    signed_["oauth_nonce"] = Utf8(oauthNonce);
    signed_["oauth_signature_method"] = kOAuthSignatureMethod;
    signed_["oauth_timestamp"] = Utf8(oauthTimeStamp);
    signed_["oauth_token"] = Utf8(oauthToken);
    for (const auto& [name, value] : searchParameters)
    {
        // emplace does not overwrite, so a search parameter that bears the name of an OAuth one
        // raises an error instead of replacing it.
        if (!signed_.emplace(name, value).second)
        {
            Managed::RaiseArgument("An item with the same key has already been added.");
        }
    }
    // The joined list is encoded as a whole, so the search term is encoded a second time: a space
    // that became %20 appears here as %2520. The '=' and '&' between parameters are escaped as
    // well.
    base += Encode(Utf8(ParamDictionaryToString(signed_)));
    // Logs a fixed line, not the base string itself.
    Log(N::kNewsBaseStringLog);
    // Each secret is encoded separately, so an '&' inside one cannot be taken for the separator.
    std::string key = Encode(Utf8(oauthConsumerSecret)) + "&" + Encode(Utf8(oauthTokenSecret));
    Managed::HMACSHA1Object* hasher = Managed::HMACSHA1Object::New(AsciiBytes(key));
    std::fill(key.begin(), key.end(), '\0');
    String* signature = Managed::ConvertToBase64String(hasher->ComputeHash(AsciiBytes(base)));
    Managed::ArrayOf<uint8_t>* held = hasher->m_Key;
    // The hasher's key is cleared only after ComputeHash has used it; clearing it earlier would
    // change the signature.
    std::memset(held->Elements(), 0, size_t(held->Length()));
    return signature;
}

// The time stamp comes in as an argument but has to equal oauthTimeStamp, which the signature
// covers; the coroutine passes that very field.
String* TwitterAPI::CreateAuthorizationHeaderParameter(String* signature, String* timeStamp)
{
    const std::pair<const char*, std::string> parameters[] = {
        {"oauth_consumer_key", Utf8(oauthConsumerKey)},
        {"oauth_nonce", Utf8(oauthNonce)},
        {"oauth_signature", Utf8(signature)},
        {"oauth_signature_method", kOAuthSignatureMethod},
        {"oauth_timestamp", Utf8(timeStamp)},
        {"oauth_token", Utf8(oauthToken)},
        {"oauth_version", kOAuthVersion},
    };
    std::string header = "OAuth ";
    for (size_t i = 0; i < std::size(parameters); ++i)
    {
        // Writes name="value" with the value encoded, and a comma and space after all but the
        // last, as in: OAuth a="1", b="2". Encoding also turns the '+', '/' and '=' of the Base64
        // signature into escapes.
        header += std::string(parameters[i].first) + "=\"" + Encode(parameters[i].second) +
                  (i + 1 < std::size(parameters) ? "\", " : "\"");
    }
    return Managed::NewString(header);
}

// Logs the full answer before reading it, so the text is on record even if ReadSearchAnswer
// raises; the coroutine catches that.
Managed::List<TwitterData*>* TwitterAPI::ParseResultsFromSearchTwitter(String* jsonResults)
{
    Log(N::kNewsResponseLog + Utf8(jsonResults));
    return ReadSearchAnswer(jsonResults);
}

String* TwitterAPI::FindURL(String* result)
{
    return FindFirstLink(result);
}

// Logs every record but shows only the first. An empty list starts nothing.
void TwitterAPI::ResultsCallBack(Managed::List<TwitterData*>* results)
{
    Log(N::kNewsResultsLog);
    for (int32_t i = 0; i < results->Count(); ++i)
    {
        Log(N::kNewsRecordLog + Utf8((*results)[i]->ToString()));
    }
    if (results->Count() > 0)
    {
        Managed::Object* routine = ShowTweet((*results)[0]).ToObject();
        if (routine != nullptr)
        {
            StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(routine));
        }
    }
}

// Pads to two digits for the date filter: 7 gives "07" and 12 gives "12".
String* TwitterAPI::AddZero(int32_t i)
{
    return Managed::NewString(i > 9 ? std::to_string(i) : "0" + std::to_string(i));
}

namespace
{
using T = TwitterAPI;

// The OAuth fields are private and marked as not serialized, so their values are not written out
// with the component's stored data; they have to be filled again at each start. The pointer
// methods are registered as virtual because the three event interfaces call them.
Managed::Class* const s_TwitterAPI =
    Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TwitterAPI")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<T*>("instance", &T::instance)
        .Field<&T::SearchTerm>("SearchTerm")
        .Field<&T::SearchResults>("SearchResults")
        .Field<&T::SearchDays>("SearchDays")
        .Field<&T::TweetPrefab>("TweetPrefab")
        .Field<&T::Panel>("Panel")
        .Field<&T::Text>("Text")
        .Field<&T::TextScale>("TextScale")
        .Field<&T::URL>("URL")
        .Field<&T::oauthConsumerKey>("oauthConsumerKey", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&T::oauthConsumerSecret>("oauthConsumerSecret", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&T::oauthToken>("oauthToken", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&T::oauthTokenSecret>("oauthTokenSecret", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&T::oauthNonce>("oauthNonce", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&T::oauthTimeStamp>("oauthTimeStamp", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&T::bRunning>("bRunning")
        .Constructor<&T::Construct>()
        .Method<&T::Start>("Start", Managed::kMethodPrivate)
        .Method<&T::Update>("Update", Managed::kMethodPrivate)
        .Method<&T::ParseResultsFromSearchTwitter>("ParseResultsFromSearchTwitter")
        .Method<&T::FindURL>("FindURL")
        .Method<&T::ResultsCallBack>("ResultsCallBack")
        .Method<&T::AddZero>("AddZero")
        .Implements<VorlaEngine::EventSystems::IPointerEnterHandler>()
        .Implements<VorlaEngine::EventSystems::IPointerExitHandler>()
        .Implements<VorlaEngine::EventSystems::IPointerClickHandler>()
        .Method<&T::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&T::ShowTweet>("ShowTweet")
        .Method<&T::ShowTweetMobile>("ShowTweetMobile")
        .Method<&T::SlideIn>("SlideIn")
        .Method<&T::slideIn>("slideIn")
        .Method<&T::mouseOverScale>("mouseOverScale")
        .Method<&T::OnPointerEnter>("OnPointerEnter", Managed::kMethodVirtual)
        .Method<&T::OnPointerExit>("OnPointerExit", Managed::kMethodVirtual)
        .Method<&T::OnPointerClick>("OnPointerClick", Managed::kMethodVirtual)
        .Method<&T::MouseOver>("MouseOver")
        .Method<&T::ClickURLMobile>("ClickURLMobile")
        .Register();
} // namespace
} // namespace Game::Scene
