/*
 * Keeps the names of tags, layers and sorting layers, and finds game objects by tag. Tags and
 * layers are held in both directions, by name and by number, and the first registration wins in
 * each direction separately. Sorting layers form one list whose position gives the drawing order,
 * while their unique ids stay independent of it. The free functions at the end walk the list of
 * active tagged objects and use it to find the main camera.
 */
#include "Runtime/Managers/TagManager.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>

namespace
{
// The lambda runs while this constant is initialized, which registers the class without an
// explicit call from elsewhere.
const bool g_TagManagerProvided = []
{
    RegisterClassImplementation(
        TagManager::kClassID,
        ClassImplementation{&ProduceObject<TagManager>, int32_t(sizeof(TagManager)), nullptr, nullptr, nullptr});
    return true;
}();

EngineString ToEngineString(std::string_view text)
{
    return EngineString(text.data(), text.size());
}

void LogDuplicate(const char* prefix, std::string_view name, InstanceID id)
{
    EngineString message(prefix);
    message += ToEngineString(name);
    message += " already registered";
    ReportMessage(message.c_str(), 0, "", __LINE__, kReportLog, id);
}
} // namespace

TagManager::TagManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
}

// Returns -1 for an unknown name, since 0 is a real tag.
int32_t TagManager::TagOfName(std::string_view name) const
{
    auto found = m_TagsByName.find(name);
    return found != m_TagsByName.end() ? found->second : -1;
}

EngineString TagManager::NameOfTag(int32_t tag) const
{
    auto found = m_TagNames.find(tag);
    return found != m_TagNames.end() ? found->second : EngineString();
}

int32_t TagManager::LayerOfName(std::string_view name) const
{
    auto found = m_LayersByName.find(name);
    return found != m_LayersByName.end() ? found->second : -1;
}

EngineString TagManager::NameOfLayer(uint32_t layer) const
{
    // The parameter is unsigned, so a negative number passed by a caller arrives as a huge one and
    // fails this same test.
    if (layer >= uint32_t(kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return EngineString();
    }
    return m_LayerNames[layer];
}

EngineString TagManager::SortingLayerNameOfID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
    {
        return EngineString("Default");
    }
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == uniqueID)
        {
            return entry.name;
        }
    }
    return EngineString("<unknown layer>");
}

// The result 0 stands for the default layer as well as for an empty or unknown name, so it does
// not tell a caller whether the name exists.
uint32_t TagManager::SortingLayerIDOfName(std::string_view name) const
{
    if (name.empty())
    {
        return 0;
    }
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (std::string_view(entry.name.data(), entry.name.size()) == name)
        {
            return entry.uniqueID;
        }
    }
    return 0;
}

// The order is relative to the default layer, which is always 0. With the ids {3, 0, 7} in the
// list the default index is 1, so 3 gives -1 and 7 gives 1. An unknown id sorts like the default.
int32_t TagManager::SortingLayerOrderOfID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
    {
        return 0;
    }
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == uniqueID)
        {
            return int32_t(i) - m_DefaultSortingLayerIndex;
        }
    }
    return 0;
}

bool TagManager::HasSortingLayerID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
    {
        return true;
    }
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == uniqueID)
        {
            return true;
        }
    }
    return false;
}

// The two maps are filled independently: a name already taken keeps its old tag, yet the new
// number can still receive that name. A repeated empty name is not logged.
void TagManager::AddTag(int32_t tag, std::string_view name)
{
    if (!m_TagsByName.emplace(ToEngineString(name), tag).second && !name.empty())
    {
        LogDuplicate("Default GameObject Tag: ", name, GetInstanceID());
    }
    if (!m_TagNames.emplace(tag, ToEngineString(name)).second)
    {
        LogDuplicate("Default GameObject Tag for name: ", name, GetInstanceID());
    }
}

// If "Water" is layer 4 and is added again as 9, the look-up by name still answers 4, while slot 9
// also gets the name.
void TagManager::AddLayerName(int32_t layer, std::string_view name)
{
    if (!m_LayersByName.emplace(ToEngineString(name), layer).second && !name.empty())
    {
        LogDuplicate("Default GameObject BitMask: ", name, GetInstanceID());
    }
    // Tested after the name map is filled, so a layer outside the range is still found by name but
    // has no slot in the array.
    if (layer < 0 || layer >= kLayerCount)
    {
        return;
    }
    if (!m_LayerNames[layer].empty())
    {
        LogDuplicate("Default GameObject BitMask for name: ", name, GetInstanceID());
        return;
    }
    m_LayerNames[layer] = ToEngineString(name);
}

// Clears everything first, because the add functions keep existing entries and would only log the
// defaults as duplicates.
void TagManager::ResetToDefaults()
{
    m_TagsByName.clear();
    m_TagNames.clear();
    m_LayersByName.clear();
    for (EngineString& name : m_LayerNames)
    {
        name.clear();
    }
    m_SortingLayers.assign(1, SortingLayerEntry{EngineString("Default"), 0});
    m_DefaultSortingLayerIndex = 0;

    AddTag(0, "Untagged");
    AddTag(1, "Respawn");
    AddTag(2, "Finish");
    AddTag(3, "EditorOnly");
    AddTag(5, "MainCamera");
    AddTag(7, "GameController");
    AddTag(6, "Player");

    AddLayerName(0, "Default");
    AddLayerName(1, "TransparentFX");
    AddLayerName(2, "Ignore Raycast");
    AddLayerName(4, "Water");
    AddLayerName(5, "UI");
}

void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == 0)
        {
            return;
        }
    }
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{EngineString("Default"), 0});
}

// Returns the id of an existing layer with this name, or appends a new one. Ids 0, 4 and 9 give
// 10, so a gap is not reused.
uint32_t TagManager::AddSortingLayer(std::string_view name)
{
    // Comes first so that id 0 is present in the list and the new layer is placed after it.
    EnsureDefaultSortingLayer();
    uint32_t highest = 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (std::string_view(entry.name.data(), entry.name.size()) == name)
        {
            return entry.uniqueID;
        }
        highest = std::max(highest, entry.uniqueID);
    }
    m_SortingLayers.push_back(SortingLayerEntry{ToEngineString(name), highest + 1});
    UpdateDefaultSortingLayerIndex();
    return highest + 1;
}

int32_t TagManager::AddUserTag(std::string_view name)
{
    if (const int32_t known = TagOfName(name); known >= 0)
    {
        return known;
    }
    // Takes the lowest free number from kFirstUserTag on, so gaps between user tags are filled
    // before the range grows.
    int32_t tag = kFirstUserTag;
    while (m_TagNames.count(tag) != 0)
    {
        ++tag;
    }
    AddTag(tag, name);
    return tag;
}

// Must run after the list changes, since sorting orders are measured from this index. It stays 0
// when no layer has id 0.
void TagManager::UpdateDefaultSortingLayerIndex()
{
    m_DefaultSortingLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = int32_t(i);
            return;
        }
    }
}

void TagManager::ReadTags(const NameList& tags)
{
    int32_t next = kFirstUserTag;
    for (const EngineString& name : tags)
    {
        if (!name.empty())
        {
            // The number advances only for names that are not empty: "A", "", "B" become
            // kFirstUserTag and the number after it.
            AddTag(next++, std::string_view(name.data(), name.size()));
        }
    }
}

TagManager::NameList TagManager::WrittenTags() const
{
    NameList tags;
    // The map is ordered by tag, so the names come out in ascending order. The numbers are not
    // part of the list, and a gap between them leaves no empty entry.
    for (auto it = m_TagNames.lower_bound(kFirstUserTag); it != m_TagNames.end() && it->first <= kLastWrittenUserTag;
         ++it)
    {
        tags.push_back(it->second);
    }
    return tags;
}

TagManager* GetTagManager()
{
    return dynamic_cast<TagManager*>(GetManagerBySlot(kTagManagerSlot));
}

// Appends to the vector without clearing it. Tag 0 is "Untagged" and finds nothing.
void FindGameObjectsWithTag(int32_t tag, std::vector<Vorla::GameObject*>& out)
{
    if (tag == 0)
    {
        return;
    }
    Vorla::ActiveListNode& header = Vorla::GetActiveGameObjectLists().tagged;
    // The list is circular, with the header as its end mark: an empty list has the header as its
    // own successor. The header itself is not read as an object.
    for (Vorla::ActiveListNode* node = header.next; node != &header; node = node->next)
    {
        if (node->owner != nullptr && node->owner->GetTag() == tag)
        {
            out.push_back(node->owner);
        }
    }
}

// Returns the first enabled camera on an active object tagged "MainCamera", or null. The tag
// number must match the one given to that name in the defaults.
Behaviour* FindMainCameraComponent()
{
    constexpr int32_t kMainCameraTag = 5;
    constexpr int32_t kCameraClassID = 20;
    std::vector<Vorla::GameObject*> tagged;
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (Vorla::GameObject* gameObject : tagged)
    {
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (gameObject->GetComponentClassIDAtIndex(i) != kCameraClassID)
            {
                continue;
            }
            auto* camera = dynamic_cast<Behaviour*>(gameObject->GetComponentAtIndex(i));
            if (camera != nullptr && camera->GetEnabled())
            {
                return camera;
            }
            // Only the first component with the camera's class id counts on each object; if it is
            // disabled, the search goes on with the next object.
            break;
        }
    }
    return nullptr;
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(TagManager, "TagManager")
