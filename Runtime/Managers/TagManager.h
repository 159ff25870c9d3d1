#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Input/InputTransferTraits.h"
#include "Runtime/Managers/ManagerTransfers.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

class Behaviour;

namespace Vorla
{
class GameObject;
} // namespace Vorla

struct SortingLayerEntry
{
    EngineString name;
    uint32_t uniqueID = 1; // 0 is always "Default"

    static const char* GetTypeString() { return "SortingLayerEntry"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

// Names the project's tags, its 32 layers and its sorting layers. A manager made from code holds
// no names at all: only the reads fill in the defaults. Main thread only.
class TagManager final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 78;
    static constexpr int32_t kLayerCount = 32;
    static constexpr int32_t kFirstUserLayer = 8;
    static constexpr int32_t kFirstUserTag = 20000;
    static constexpr int32_t kLastWrittenUserTag = 30000;
    static constexpr int32_t kMainCameraTag = 5;
    static constexpr int32_t kNameListMetaFlag = 0x800;

    explicit TagManager(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Holds no object references for the unused-asset collection to follow.
    bool ClassQueryA() const override { return true; }

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // -1 for a name that is no tag.
    int32_t TagOfName(std::string_view name) const;
    // Empty for an unknown number.
    EngineString NameOfTag(int32_t tag) const;
    int32_t LayerOfName(std::string_view name) const;
    // Reports "Layer index out of bounds" and gives the empty text for 32 and above.
    EngineString NameOfLayer(uint32_t layer) const;

    EngineString SortingLayerNameOfID(uint32_t uniqueID) const;
    uint32_t SortingLayerIDOfName(std::string_view name) const;
    // Position in the list relative to "Default"; layers before it are negative.
    int32_t SortingLayerOrderOfID(uint32_t uniqueID) const;
    bool HasSortingLayerID(uint32_t uniqueID) const;

    // The first registration of a name or number stays; a second one is logged.
    void AddTag(int32_t tag, std::string_view name);
    void AddLayerName(int32_t layer, std::string_view name);
    void ResetToDefaults();
    void EnsureDefaultSortingLayer();
    // Appends a sorting layer drawn after every other, with an id of its own; a name already listed
    // is left where it is. Returns its id.
    uint32_t AddSortingLayer(std::string_view name);
    // The tag's number: a name already named keeps its number, a new one gets the first free user tag.
    int32_t AddUserTag(std::string_view name);

    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }

    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

protected:
    ~TagManager() override = default;

private:
    using NameList = std::vector<EngineString>;

    void ReadTags(const NameList& tags);
    void UpdateDefaultSortingLayerIndex();
    NameList WrittenTags() const;

    std::array<EngineString, kLayerCount> m_LayerNames;
    std::map<EngineString, int32_t, std::less<>> m_TagsByName;
    std::map<int32_t, EngineString> m_TagNames;
    std::map<EngineString, int32_t, std::less<>> m_LayersByName;
    std::vector<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;
};

TagManager* GetTagManager();

// Active game objects in the hierarchy carrying the tag, in the order they joined the active list.
// Tag 0 finds nothing.
void FindGameObjectsWithTag(int32_t tag, std::vector<Vorla::GameObject*>& out);

// The first enabled camera among the active "MainCamera" game objects, in active-list order; of
// each game object only its first camera counts. None when there is no such camera.
Behaviour* FindMainCameraComponent();

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    transfer.DeclareVersion(2);
    if constexpr (kTransferReadsStoredData<TransferFunction>)
    {
        ResetToDefaults();
        NameList tags;
        transfer.Transfer(tags, "tags", kNameListMetaFlag);
        bool tagsPresent = true;
        bool oldLayerFields = false;
        if constexpr (ChecksStoredVersion<TransferFunction>)
        {
            tagsPresent = transfer.DidReadLastField();
            oldLayerFields = transfer.FileVersionAtMost(1);
        }
        if (tagsPresent)
        {
            ReadTags(tags);
        }
        NameList layers(m_LayerNames.begin(), m_LayerNames.end());
        if (!tagsPresent)
        {
        }
        else if (oldLayerFields)
        {
            char fieldName[32];
            for (int32_t i = 0; i < kLayerCount; ++i)
            {
                EngineString layerName = m_LayerNames[i];
                std::snprintf(fieldName, sizeof(fieldName), i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d",
                              int(i));
                transfer.Transfer(layerName, fieldName);
                bool present = true;
                if constexpr (ChecksStoredVersion<TransferFunction>)
                {
                    present = transfer.DidReadLastField();
                }
                if (present && i >= kFirstUserLayer)
                {
                    AddLayerName(i, std::string_view(layerName.data(), layerName.size()));
                }
            }
        }
        else
        {
            transfer.Transfer(layers, "layers", kNameListMetaFlag);
            for (int32_t i = kFirstUserLayer; i < kLayerCount && i < int32_t(layers.size()); ++i)
            {
                AddLayerName(i, std::string_view(layers[i].data(), layers[i].size()));
            }
        }
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        EnsureDefaultSortingLayer();
        UpdateDefaultSortingLayerIndex();
    }
    else
    {
        NameList tags = WrittenTags();
        transfer.Transfer(tags, "tags", kNameListMetaFlag);
        NameList layers(m_LayerNames.begin(), m_LayerNames.end());
        transfer.Transfer(layers, "layers", kNameListMetaFlag);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
}
