/*
 * Turns a folder of authored levels into text assets for the main content bundle and a list of
 * their names. Read parses the XML name list, checks each name, loads the matching document and
 * collects everything in locals, which replace the members only when the whole campaign was good.
 * The bundle entries point to assets the CampaignContent owns, so it must live until the bundle is
 * written. WriteCampaignNameList stores the names in the data folder.
 */
#include "tools/databuilder/CampaignContentBuilder.h"

#include "Game/SpriteBatch/SpriteBatchScene.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/TextAsset.h"

#include <pugixml.hpp>

#include <cctype>
#include <fstream>
#include <iterator>

namespace
{
constexpr const char* kNameListFile = "CampaignList.xml";
constexpr const char* kBundleFolder = "levels/campaign/";
// The name list's own limit: a campaign is a few stages of eight.
constexpr size_t kMaxLevels = 256;

// Reads in binary mode, so line ends reach the asset unchanged. An empty file counts as read.
bool ReadText(const std::filesystem::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A level's name is also its file's: letters and digits only, so it cannot leave the folder.
bool IsLevelName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
    {
        return false;
    }
    for (const char c : name)
    {
        // The cast is needed because isalnum is undefined for the negative values a signed char
        // gives from byte 0x80 on.
        if (!std::isalnum(static_cast<unsigned char>(c)))
        {
            return false;
        }
    }
    return true;
}
} // namespace

void CampaignContent::DeleteMade::operator()(Object* object) const
{
    DeleteObjectNow(object);
}

CampaignContent::CampaignContent() = default;

CampaignContent::~CampaignContent() = default;

bool CampaignContent::Read(const std::filesystem::path& sourceFolder, std::string& error)
{
    std::string listText;
    if (!ReadText(sourceFolder / kNameListFile, listText))
    {
        error = (sourceFolder / kNameListFile).string() + " cannot be read";
        return false;
    }
    pugi::xml_document list;
    if (!list.load_buffer(listText.data(), listText.size()))
    {
        error = (sourceFolder / kNameListFile).string() + " is not XML";
        return false;
    }
    std::vector<std::unique_ptr<Object, DeleteMade>> made;
    std::vector<BundleAssetEntry> entries;
    std::string names;
    // A document without "ArrayOfString" yields no entries here and ends in the "names no level"
    // error.
    for (const pugi::xml_node entry : list.child("ArrayOfString").children("string"))
    {
        const std::string name = entry.text().as_string();
        if (!IsLevelName(name) || entries.size() >= kMaxLevels)
        {
            error = "the campaign list names \"" + name + "\", which is no level file name";
            return false;
        }
        std::string level;
        if (!ReadText(sourceFolder / (name + ".xml"), level))
        {
            error = "the campaign level " + (sourceFolder / (name + ".xml")).string() + " cannot be read";
            return false;
        }
        std::unique_ptr<Object, DeleteMade> text(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
        if (text == nullptr)
        {
            error = "TextAsset is not registered";
            return false;
        }
        // The asset and its path are lower-case, while the name list keeps the authored spelling:
        // "Stage01" gives "levels/campaign/stage01" and the line "Stage01".
        const EngineString lowered = EngineString(name.c_str()).ToLower();
        const std::string path = kBundleFolder + std::string(lowered.c_str());
        text->SetName(lowered.c_str());
        static_cast<TextAsset&>(*text).SetScript(EngineString(level.c_str()));
        // The entry takes the raw pointer before the ownership moves to `made`; the object itself
        // stays where it is.
        entries.push_back(BundleAssetEntry{path, text.get(), {}});
        made.push_back(std::move(text));
        names += name + "\n";
    }
    if (entries.empty())
    {
        error = (sourceFolder / kNameListFile).string() + " names no level";
        return false;
    }
    m_Made = std::move(made);
    m_Entries = std::move(entries);
    m_NameList = std::move(names);
    return true;
}

bool WriteCampaignNameList(const std::string& dataFolder, const CampaignContent& content)
{
    const std::filesystem::path target = std::filesystem::path(dataFolder) / Game::kCampaignNameListFile;
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content.NameList();
        // The test after flushing also catches a file that could not be opened. The block closes
        // the stream before the rename.
        if (!out.flush())
        {
            return false;
        }
    }
    std::error_code error;
    // The new list takes the old one's place only when fully written, so a failed write leaves the
    // former list alone.
    std::filesystem::rename(temporary, target, error);
    return !error;
}
