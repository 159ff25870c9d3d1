#pragma once

#include "tools/databuilder/AssetBundleBuilder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Object;

// The authored campaign for the game's folder, read from its source folder (the level documents and
// the name list "CampaignList.xml" naming them in order): every named level as a text asset of the
// main content bundle at the lower-case path the shell's level switch looks up
// ("levels/campaign/<name>"), and the names one a line, the form the campaign object reads.
class CampaignContent
{
public:
    CampaignContent();
    CampaignContent(const CampaignContent&) = delete;
    CampaignContent& operator=(const CampaignContent&) = delete;
    ~CampaignContent();

    // False with `error` set when the list or a level it names cannot be read; nothing is kept then.
    bool Read(const std::filesystem::path& sourceFolder, std::string& error);

    const std::vector<BundleAssetEntry>& BundleEntries() const { return m_Entries; }

    const std::string& NameList() const { return m_NameList; }

private:
    struct DeleteMade
    {
        void operator()(Object* object) const;
    };

    std::vector<std::unique_ptr<Object, DeleteMade>> m_Made;
    std::vector<BundleAssetEntry> m_Entries;
    std::string m_NameList;
};

// The name list beside the content, where the player finds it for the bootstrap scene.
bool WriteCampaignNameList(const std::string& dataFolder, const CampaignContent& content);
