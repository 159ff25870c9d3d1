#pragma once

// The fixed texts of the game services: settings, the news search's texts and log lines.
namespace Game::Scene::ServiceNames
{
// The news feed's search: its settings, the search texts, the reading of the answer and its log lines.
// No log line carries a credential, the signature, the signed text or the authorization header.
inline constexpr const char* kNewsSearchAddressSetting = "VorlaGame.NewsSearchAddress";
inline constexpr const char* kNewsCredentialsFileSetting = "VorlaGame.NewsCredentialsFile";
inline constexpr const char* kNewsDefaultSearchTerm = "from:VorlaGames ";
inline constexpr const char* kNewsDateFilter = "since:";
inline constexpr const char* kNewsDateSeparator = "-";
inline constexpr const char* kNewsQuerySeparator = "?";
inline constexpr const char* kNewsQueryParameter = "q";
inline constexpr const char* kNewsCountParameter = "count";
inline constexpr const char* kNewsResultTypeParameter = "result_type";
inline constexpr const char* kNewsResultTypeValue = "recent";
inline constexpr const char* kNewsStatusesMember = "statuses";
inline constexpr const char* kNewsUserMember = "user";
inline constexpr const char* kNewsTextMember = "text";
inline constexpr const char* kNewsScreenNameMember = "screen_name";
inline constexpr const char* kNewsRepostCountMember = "retweet_count";
inline constexpr const char* kNewsPictureMember = "profile_image_url";
inline constexpr const char* kNewsNameMember = "name";
inline constexpr const char* kNewsCreatedMember = "created_at";
// A link's shown value starts right after this marker (15 characters) and ends at the next stop
// character; the answer's escaped slashes lose their backslash.
inline constexpr const char* kNewsLinkMarker = "\"display_url\":\"";
inline constexpr char16_t kNewsLinkStop = u'"';
inline constexpr const char* kNewsLinkExcluded = "";
inline constexpr const char* kNewsLinkRemoved = "\\";
inline constexpr const char* kNewsRecordNameSeparator = ": ";
inline constexpr const char* kNewsRecordCountSeparator = " (reposts ";
inline constexpr const char* kNewsRecordPictureSeparator = ") ";
inline constexpr const char* kNewsSecondFeedLog = "TwitterAPI: a second news feed in the scene: ";
inline constexpr const char* kNewsNotConfiguredLog =
    "TwitterAPI: the news search is not configured; no request is made";
inline constexpr const char* kNewsAddressRefusedLog = "TwitterAPI: the news search address must be an https address";
inline constexpr const char* kNewsCredentialsRefusedLog = "TwitterAPI: the news credentials file must hold four lines";
inline constexpr const char* kNewsSignedLog = "TwitterAPI: request signed";
inline constexpr const char* kNewsHeaderLog = "TwitterAPI: authorization header made";
inline constexpr const char* kNewsBaseStringLog = "TwitterAPI: signature base text made";
inline constexpr const char* kNewsErrorLog = "TwitterAPI: search failed: ";
inline constexpr const char* kNewsResponseLog = "TwitterAPI: search answer: ";
inline constexpr const char* kNewsParseFailedLog = "TwitterAPI: the search answer could not be read";
inline constexpr const char* kNewsResultsLog = "TwitterAPI: search results";
inline constexpr const char* kNewsRecordLog = "TwitterAPI: ";
inline constexpr const char* kNewsShowLog = "TwitterAPI: showing ";
} // namespace Game::Scene::ServiceNames
