#pragma once

#include <cstddef>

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
// The news panel and the tweet object's display. Downloaded text is shown with rich text off, so the
// link markups are plain characters; the open markup holds no word separator, as the scan for the
// link's end starts on it.
inline constexpr const char* kNewsPictureTimeoutSetting = "VorlaGame.NewsPictureTimeout";
inline constexpr float kNewsPictureTimeoutSeconds = 10.0f;
inline constexpr size_t kNewsPictureMaxBytes = size_t(1) << 20;
inline constexpr const char16_t* kNewsHandlePrefix = u"@";
inline constexpr const char16_t* kNewsLineBreak = u"\n";
inline constexpr char16_t kNewsWordSeparator = u' ';
inline constexpr const char16_t* kNewsMobilePrefix = u"News: ";
inline constexpr const char16_t* kNewsLinkStartSecure = u"https://";
inline constexpr const char16_t* kNewsLinkStartPlain = u"http://";
inline constexpr const char16_t* kNewsLinkOpen = u"[";
inline constexpr const char16_t* kNewsLinkClose = u"]";
inline constexpr const char* kNewsPrefabMissingLog = "TwitterAPI: the news prefab has no ";
inline constexpr const char* kNewsPictureSkippedLog = "TwitterAPI: the news picture is not shown: ";
inline constexpr const char* kNewsPanelLog = "TwitterAPI: the news panel shows: ";

// The social manager: the rated key, the store page's setting and the log lines.
inline constexpr const char* kRatedKey = "VorlaGameRated";
inline constexpr const char* kRateDialogText = "Enjoying the game? A rating in the store helps us a lot.";
inline constexpr const char* kStorePageAddressSetting = "VorlaGame.StorePageAddress";
inline constexpr const char* kSignedInLog = "SocialManager: signed in ";
inline constexpr const char* kNoRateDialogLog = "SocialManager: no rate dialog among the manager's children";
inline constexpr const char* kNoStorePageLog = "SocialManager: no store page is configured; the rating is kept";
inline constexpr const char* kStorePageRefusedLog = "SocialManager: the store page address must be an https address";
// The single-player progress in the player's preferences: the packed scores (two characters a
// level, a score below 10 after the pad) and perfect marks (one token a level) under their keys.
// The not-perfect token is the pad. The store's lines on a save and on a level it has no entry for.
inline constexpr const char* kProgressScoreKey = "SPBestScores";
inline constexpr const char* kProgressPerfectKey = "SPPerfectScores";
inline constexpr const char* kProgressPad = "0";
inline constexpr const char* kProgressPerfectToken = "1";
inline constexpr const char* kProgressNotPerfectToken = kProgressPad;
inline constexpr int kProgressMaxScore = 99;
inline constexpr const char* kProgressSaveLog = "ProgressManager.SaveProgressSP: level ";
inline constexpr const char* kProgressSaveScoreLog = " score ";
inline constexpr const char* kProgressSavePerfectLog = " perfect ";
inline constexpr const char* kProgressNoLevelLog = "ProgressManager.SaveProgressSP: no stored entry for level ";
inline constexpr const char* kProgressDebugUnlockLog = "ProgressManager: debug unlock ";

// The sound-effects manager: the line for a clip name AllSounds lacks (written once a name, with the
// time) and the suffix of a looped source's object.
inline constexpr const char* kSoundNotFoundLog = "SoundManager: no clip named ";
inline constexpr const char* kSoundNotFoundTimeLog = " at ";
inline constexpr const char* kLoopedSourceSuffix = " (looped)";

// The options screen: the eight preference keys (the music volume's also tells whether options are
// stored), the mixer's three exposed volumes in decibels, the aspect labels, the resolution label's
// separator, the one full-screen entry of the Mac players and the log lines.
inline constexpr const char* kOptionsSFXVolumeKey = "OptionsSFXVolume";
inline constexpr const char* kOptionsMusicVolumeKey = "OptionsMusicVolume";
inline constexpr const char* kOptionsVoiceVolumeKey = "OptionsVoiceVolume";
inline constexpr const char* kOptionsSensitivityKey = "OptionsSensitivity";
inline constexpr const char* kOptionsTrajectoryKey = "OptionsShowTrajectory";
inline constexpr const char* kOptionsInvertKey = "OptionsInverted";
inline constexpr const char* kOptionsSwearingKey = "OptionsSwearing";
inline constexpr const char* kOptionsCritterArtKey = "OptionsCritterArt";
inline constexpr const char* kMixerSFXVolume = "SFXVolume";
inline constexpr const char* kMixerMusicVolume = "MusicVolume";
inline constexpr const char* kMixerVoiceVolume = "VoiceVolume";
inline constexpr const char* kAspect16x9 = "16:9";
inline constexpr const char* kAspect16x10 = "16:10";
inline constexpr const char* kAspect4x3 = "4:3";
inline constexpr const char* kAspect5x4 = "5:4";
inline constexpr const char* kResolutionSeparator = " x ";
inline constexpr const char* kMacFullscreenLabel = "Full screen (system)";
inline constexpr const char* kOptionsStartLog = ": options starting";
inline constexpr const char* kOptionsLoadedLog = "Options2: stored options loaded";
inline constexpr const char* kOptionsFirstRunLog = "Options2: first run, default options";
inline constexpr const char* kOptionsResolutionsLog = "Options2: resolutions listed at ";
inline constexpr const char* kOptionsAspectLog = "Options2: current aspect ratio at index ";
inline constexpr const char* kOptionsResolutionLog = "Options2: current resolution at index ";
// The custom critter pictures: the folder under the persistent data folder, the two endings (any
// letter case), the caps on what is read and the lines for each file.
inline constexpr const char* kCritterArtFolder = "CritterArt";
inline constexpr const char* kCritterArtEndingPng = "png";
inline constexpr const char* kCritterArtEndingJpg = "jpg";
inline constexpr unsigned long long kCritterArtMaxBytes = 16ull << 20;
inline constexpr int kCritterArtMaxSide = 16384;
inline constexpr const char* kCritterArtLoadLog = "Options2: critter picture ";
inline constexpr const char* kCritterArtResultLog = " loaded: ";
// The music manager's line on each change of the wanted kind.
inline constexpr const char* kMusicKindLog = "MusicManager: music kind ";
inline constexpr const char* kCritterArtRefusedLog = "Options2: critter picture refused: ";

} // namespace Game::Scene::ServiceNames
