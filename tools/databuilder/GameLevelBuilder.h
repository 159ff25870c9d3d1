#pragma once

// The game's authored levels as the data builder stores them.
//
// Where levels land (every entry is keyed by the level's own `Name`, which is what the game's loaders
// ask for, not by its source file's name):
// - in the data folder's script resources, loaded with Resources.Load:
//   "Levels/Campaign/<Name>" and "Levels/Special/<Name>" (the storage handler's resource load);
//   "Levels/Campaign/CampaignList", the campaign's LevelCollection document with every campaign
//   level in list order (the start-up load); "Levels/Campaign/CampaignNames", the campaign's names
//   one per line in list order (the Campaign behaviour's CampaignList);
// - in the main content bundle ("Raw/" beside the other content), lower-cased:
//   "levels/campaign/<name>" and "levels/special/<name>" (the transition's bundle load).
// The sources are "<levels>/Campaign/CampaignList.xml", a stored list of texts naming the campaign's
// files ("<entry>.xml" beside it) in play order, and every "*.xml" of "<levels>/Special".
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TextAsset;

struct AuthoredLevel
{
    std::filesystem::path file;
    std::string name;
    // The document as authored, byte for byte.
    std::string text;
};

struct AuthoredLevels
{
    std::vector<AuthoredLevel> campaign;
    std::vector<AuthoredLevel> special;
    // The phone's files of campaign levels ("<levels>/Campaign/Mobile/*.xml"), each named as a
    // campaign level; stored as "Levels/Campaign/Mobile/<Name>".
    std::vector<AuthoredLevel> mobile;
};

// Reads and checks every source. False, with `error` naming the file and what is wrong with it, for a
// missing or unreadable file or folder, a name list or level that is not well-formed XML of its kind,
// a level without a name the game can load it by, a phone file whose name is no campaign level's, or
// two levels of one kind under one name; `levels`
// is then untouched.
bool ReadAuthoredLevels(const std::filesystem::path& levelsFolder, AuthoredLevels& levels, std::string& error);

// One text asset to store, by the path it is loaded with.
struct StoredText
{
    std::string path;
    std::string text;
};

// The script resources' texts (see above), campaign levels first.
std::vector<StoredText> LevelResourceTexts(const AuthoredLevels& levels);
// The main bundle's texts, their paths lower-cased.
std::vector<StoredText> LevelBundleTexts(const AuthoredLevels& levels);

// The campaign's LevelCollection document: each level's element, copied whole, in list order.
std::string CampaignCollectionText(const std::vector<AuthoredLevel>& campaign);

struct MadeTextAssetDeleter
{
    void operator()(TextAsset* asset) const;
};

using MadeTextAsset = std::unique_ptr<TextAsset, MadeTextAssetDeleter>;

// A registered text asset holding the text, named by the path's last component.
MadeTextAsset MakeStoredTextAsset(const StoredText& text);
