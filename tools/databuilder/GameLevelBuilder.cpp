/*
 * Reads the authored level files, checks them, and lays their texts out under the names the game
 * looks them up by. Reading goes through the campaign's name list, the special folder and the
 * optional phone folder; every file passes the same parse and name checks, and the first fault
 * stops the read with a message naming the file or folder. Only a complete, checked set reaches
 * the caller. From that set come two lists of texts, one for the resources and one for the main
 * bundle, and each text can then be made into a live text asset. Level texts are passed on exactly
 * as read, never written out again from the parsed document.
 */
#include "tools/databuilder/GameLevelBuilder.h"

#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/TextAsset.h"

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string_view>

namespace
{
namespace fs = std::filesystem;

constexpr const char* kCampaignFolder = "Campaign";
constexpr const char* kSpecialFolder = "Special";
constexpr const char* kMobileFolder = "Mobile";
constexpr const char* kSourceExtension = ".xml";
// The longest level name the game's loaders accept.
constexpr size_t kMaxNameLength = 64;
// The Campaign behaviour drops name-list lines this short and strips every other character from the
// rest, so a campaign name outside these would be looked up under another name than it is stored by.
constexpr size_t kMinCampaignNameLength = 4;
// The space, underscore, hyphen, apostrophe and exclamation mark count as well as letters and
// digits; anything else would be stripped on lookup.
constexpr std::string_view kCampaignNameCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-'!";

std::string Lower(std::string text)
{
    for (char& c : text)
    {
        // Only A to Z change, whatever the locale: Q is 81, and 81 - 65 + 97 gives 113, which is
        // q. The bytes of a multi-byte character pass through untouched.
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return text;
}

// True for an empty file too; the callers reject that when the parse finds no root element.
bool ReadWhole(const fs::path& path, std::string& text)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
    {
        return false;
    }
    // Binary mode keeps line endings and byte counts as they are on disk, so the offset in a parse
    // error matches the file.
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Why the name cannot name a level; empty when it can.
std::string NameFault(const std::string& name, bool campaign)
{
    if (name.empty())
    {
        return "has no name";
    }
    // The size counts bytes, so a name with accented letters in UTF-8 reaches the limit with fewer
    // than 64 visible characters.
    if (name.size() > kMaxNameLength)
    {
        return "has a name longer than " + std::to_string(kMaxNameLength) + " characters";
    }
    if (name == "." || name == ".." || name.front() == ' ' || name.back() == ' ')
    {
        return "has the name \"" + name + "\", which cannot name a file";
    }
    // Taken as unsigned so that UTF-8 bytes from 0x80 up are not negative and mistaken for control
    // characters. A special level may hold them; a campaign level fails the stricter test below.
    for (unsigned char c : name)
    {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
        {
            return "has a name with a character no level name may hold";
        }
        if (campaign && kCampaignNameCharacters.find(char(c)) == std::string_view::npos)
        {
            return "has the name \"" + name + "\"; a campaign level's name holds only letters, digits, spaces and _-'!";
        }
    }
    // Three characters, as in "Ice", are too few for a campaign level but enough for a special
    // one.
    if (campaign && name.size() < kMinCampaignNameLength)
    {
        return "has the name \"" + name + "\"; a campaign level's name has at least " +
               std::to_string(kMinCampaignNameLength) + " characters";
    }
    return {};
}

// Fills the level only after every check has passed. The campaign flag picks the stricter name
// rules, which apply to phone levels as well, since those stand in for campaign levels.
bool ReadLevel(const fs::path& file, bool campaign, AuthoredLevel& level, std::string& error)
{
    std::string text;
    if (!ReadWhole(file, text))
    {
        error = file.string() + ": the level file is missing or cannot be read";
        return false;
    }
    pugi::xml_document document;
    // pugixml parses a copy of the buffer, so the text stays unchanged and can be moved into the
    // level afterwards.
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed)
    {
        error = file.string() + ": not a level document (" + parsed.description() + " at byte " +
                std::to_string(parsed.offset) + ")";
        return false;
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "Level")
    {
        error = file.string() + ": not a level document (its root element is <" + root.name() + ">, not <Level>)";
        return false;
    }
    // The level is known by the name inside the document, not by its file name. A missing Name
    // element reads as empty text, which the name check then reports.
    const std::string name = root.child("Name").text().as_string();
    if (const std::string fault = NameFault(name, campaign); !fault.empty())
    {
        error = file.string() + ": the level " + fault;
        return false;
    }
    level.file = file;
    level.name = name;
    level.text = std::move(text);
    return true;
}

// The campaign's file names in play order, from the stored list of texts.
bool ReadNameList(const fs::path& file, std::vector<std::string>& entries, std::string& error)
{
    std::string text;
    if (!ReadWhole(file, text))
    {
        error = file.string() + ": the campaign's name list is missing or cannot be read";
        return false;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    const pugi::xml_node root = document.document_element();
    // A failed parse can still leave part of a tree, so the parse result is tested along with the
    // root's name.
    if (!parsed || std::string_view(root.name()) != "ArrayOfString")
    {
        error = file.string() + ": not a list of level names";
        return false;
    }
    for (const pugi::xml_node entry : root.children())
    {
        const std::string value = entry.text().as_string();
        // An entry becomes a file name in the campaign folder, so separators and dot names are
        // refused to keep the path inside it.
        if (std::string_view(entry.name()) != "string" || value.empty() || value == "." || value == ".." ||
            value.find_first_of("/\\") != std::string::npos)
        {
            error = file.string() + ": the entry \"" + value + "\" does not name a level file beside the list";
            return false;
        }
        entries.push_back(value);
    }
    // A well-formed but empty list is a fault too, so the campaign that is read has at least one
    // level.
    if (entries.empty())
    {
        error = file.string() + ": the campaign's name list names no level";
        return false;
    }
    return true;
}

// Called once for each kind, so a campaign and a special level may share a name: the two are
// stored under different prefixes. "Ice Cave" and "ice cave" within one kind are refused.
bool CheckUnique(const std::vector<AuthoredLevel>& levels, std::string& error)
{
    std::set<std::string> seen;
    for (const AuthoredLevel& level : levels)
    {
        // Bundle names are lower-cased, so names that differ only in case would meet there.
        if (!seen.insert(Lower(level.name)).second)
        {
            error = level.file.string() + ": another level of its kind is already named \"" + level.name + "\"";
            return false;
        }
    }
    return true;
}
} // namespace

bool ReadAuthoredLevels(const fs::path& levelsFolder, AuthoredLevels& levels, std::string& error)
{
    // The caller's levels are replaced only at the end, so any failure leaves them as they were.
    AuthoredLevels read;
    const fs::path campaignFolder = levelsFolder / kCampaignFolder;
    std::vector<std::string> entries;
    if (!ReadNameList(campaignFolder / (std::string(Game::StorageNames::kCampaignListName) + kSourceExtension), entries,
                      error))
    {
        return false;
    }
    // The list alone decides which campaign files are read and in what order. An entry listed
    // twice is read twice and then caught by the uniqueness check.
    for (const std::string& entry : entries)
    {
        AuthoredLevel level;
        if (!ReadLevel(campaignFolder / (entry + kSourceExtension), true, level, error))
        {
            return false;
        }
        read.campaign.push_back(std::move(level));
    }

    const fs::path specialFolder = levelsFolder / kSpecialFolder;
    std::error_code failure;
    // The special folder has to exist but may be empty, unlike the phone folder, which may be
    // absent altogether.
    if (!fs::is_directory(specialFolder, failure))
    {
        error = specialFolder.string() + ": the special levels' folder is missing";
        return false;
    }
    std::vector<fs::path> specialFiles;
    for (const fs::directory_entry& entry : fs::directory_iterator(specialFolder, failure))
    {
        if (entry.path().extension() == kSourceExtension)
        {
            specialFiles.push_back(entry.path());
        }
    }
    if (failure)
    {
        error = specialFolder.string() + ": the special levels' folder cannot be listed";
        return false;
    }
    // A directory is listed in no particular order, so sorting by path gives the same level order,
    // and the same local ids, on every machine.
    std::sort(specialFiles.begin(), specialFiles.end());
    for (const fs::path& file : specialFiles)
    {
        AuthoredLevel level;
        if (!ReadLevel(file, false, level, error))
        {
            return false;
        }
        read.special.push_back(std::move(level));
    }
    // The phone's files, when the campaign has any: each replaces a campaign level of its name.
    const fs::path mobileFolder = campaignFolder / kMobileFolder;
    if (fs::is_directory(mobileFolder, failure))
    {
        std::vector<fs::path> mobileFiles;
        for (const fs::directory_entry& entry : fs::directory_iterator(mobileFolder, failure))
        {
            if (entry.path().extension() == kSourceExtension)
            {
                mobileFiles.push_back(entry.path());
            }
        }
        if (failure)
        {
            error = mobileFolder.string() + ": the phone levels' folder cannot be listed";
            return false;
        }
        std::sort(mobileFiles.begin(), mobileFiles.end());
        std::set<std::string> campaignNames;
        for (const AuthoredLevel& level : read.campaign)
        {
            // Names go in with their case kept, so a phone level must match its campaign level
            // exactly: "ice cave" does not stand for "Ice Cave".
            campaignNames.insert(level.name);
        }
        for (const fs::path& file : mobileFiles)
        {
            AuthoredLevel level;
            if (!ReadLevel(file, true, level, error))
            {
                return false;
            }
            if (campaignNames.count(level.name) == 0)
            {
                error = file.string() + ": the phone level \"" + level.name + "\" names no campaign level";
                return false;
            }
            read.mobile.push_back(std::move(level));
        }
    }
    // Phone levels are compared only among themselves, since sharing a name with a campaign level
    // is their purpose.
    if (!CheckUnique(read.campaign, error) || !CheckUnique(read.special, error) || !CheckUnique(read.mobile, error))
    {
        return false;
    }
    levels = std::move(read);
    return true;
}

// Joins the campaign into one document, each level's root element in play order under a single
// list.
std::string CampaignCollectionText(const std::vector<AuthoredLevel>& campaign)
{
    pugi::xml_document collection;
    // Saving would add a default declaration if the document had none; this one also states the
    // encoding.
    pugi::xml_node declaration = collection.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = collection.append_child("LevelCollection");
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    pugi::xml_node list = root.append_child("Levels");
    for (const AuthoredLevel& level : campaign)
    {
        pugi::xml_document document;
        // The texts already parsed once when they were read. Only the root element is copied, so a
        // level's own declaration does not end up in the middle of the collection.
        if (document.load_buffer(level.text.data(), level.text.size()))
        {
            list.append_copy(document.document_element());
        }
    }
    std::ostringstream text;
    collection.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

// Every level is stored under its prefix and name with the case kept, followed by two texts drawn
// from the campaign alone: the whole collection and the plain list of names.
std::vector<StoredText> LevelResourceTexts(const AuthoredLevels& levels)
{
    std::vector<StoredText> texts;
    std::string names;
    for (const AuthoredLevel& level : levels.campaign)
    {
        texts.push_back({Game::StorageNames::kCampaignPrefix + level.name, level.text});
        // One name to a line in play order, with a newline after the last one too.
        names += level.name + "\n";
    }
    for (const AuthoredLevel& level : levels.special)
    {
        texts.push_back({Game::StorageNames::kSpecialPrefix + level.name, level.text});
    }
    for (const AuthoredLevel& level : levels.mobile)
    {
        texts.push_back({Game::StorageNames::kCampaignMobilePrefix + level.name, level.text});
    }
    const std::string folder = Game::StorageNames::kCampaignListFolder;
    texts.push_back({folder + Game::StorageNames::kCampaignListName, CampaignCollectionText(levels.campaign)});
    texts.push_back({folder + Game::StorageNames::kCampaignNamesName, names});
    return texts;
}

// Holds the levels only, without the collection or the name list. The whole path is lower-cased,
// prefix included, because that is how bundle entries are looked up.
std::vector<StoredText> LevelBundleTexts(const AuthoredLevels& levels)
{
    std::vector<StoredText> texts;
    for (const AuthoredLevel& level : levels.campaign)
    {
        texts.push_back({Lower(Game::StorageNames::kCampaignPrefix + level.name), level.text});
    }
    for (const AuthoredLevel& level : levels.special)
    {
        texts.push_back({Lower(Game::StorageNames::kSpecialPrefix + level.name), level.text});
    }
    for (const AuthoredLevel& level : levels.mobile)
    {
        texts.push_back({Lower(Game::StorageNames::kCampaignMobilePrefix + level.name), level.text});
    }
    return texts;
}

void MadeTextAssetDeleter::operator()(TextAsset* asset) const
{
    if (asset != nullptr)
    {
        DeleteObjectNow(asset);
    }
}

// The returned pointer owns the asset and deletes it when it goes, so it must be kept for as long
// as anything refers to the object. Null means the asset could not be created.
MadeTextAsset MakeStoredTextAsset(const StoredText& text)
{
    auto* asset = dynamic_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
    if (asset == nullptr)
    {
        return nullptr;
    }
    // The asset is named by the last part of its path: "a/b/Ice Cave" gives "Ice Cave", and a path
    // without a slash is used whole.
    const size_t slash = text.path.rfind('/');
    asset->SetName((slash == std::string::npos ? text.path : text.path.substr(slash + 1)).c_str());
    // The length is passed with the text, so the copy does not depend on a terminating zero.
    asset->SetScript(EngineString(text.text.data(), text.text.size()));
    return MadeTextAsset(asset);
}
