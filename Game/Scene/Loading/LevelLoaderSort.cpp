// The level loader's grab into the level container and the container's name order.
#include "Game/Scene/Loading/LevelLoaderSort.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;

namespace
{
// Case-insensitive over UTF-16 code units (ASCII and Latin-1 letters fold), no locale.
char16_t Folded(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
    {
        return char16_t(c + 0x20);
    }
    return c;
}

bool IsUpper(char16_t c)
{
    return Folded(c) != c;
}

// The container whose children `goSortList` holds in their sorted order (0: none). The list is kept
// with the container by the sort and by each grab's insertion.
int32_t s_SortedContainer = 0;

std::u16string NameOf(VorlaEngine::Transform* child)
{
    return std::u16string(Managed::StringView(child->get_name()));
}

// Whether the container's children, `go` aside at the end, are still the sorted list: objects
// destroyed since leave it, and anything added or moved in since changes the count or the last
// child, so the grab sorts again.
bool SortedWithout(VorlaEngine::Transform* container, GameObject* go)
{
    Managed::List<GameObject*>* sorted = LevelLoader::goSortList;
    if (sorted == nullptr || s_SortedContainer == 0 || s_SortedContainer != container->GetInstanceID())
    {
        return false;
    }
    const int32_t others = container->get_childCount() - 1;
    if (others < 0 || container->GetChild(others)->get_gameObject() != go)
    {
        return false;
    }
    if (sorted->Count() != others)
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < sorted->Count(); ++i)
        {
            if (Object::op_Implicit((*sorted)[i]))
            {
                (*sorted)[kept++] = (*sorted)[i];
            }
        }
        while (sorted->Count() > kept)
        {
            sorted->RemoveAt(sorted->Count() - 1);
        }
    }
    return sorted->Count() == others &&
           (others == 0 || (*sorted)[others - 1] == container->GetChild(others - 1)->get_gameObject());
}
} // namespace

int LevelLoader::CompareNames(std::u16string_view a, std::u16string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const char16_t fa = Folded(a[i]);
        const char16_t fb = Folded(b[i]);
        if (fa != fb)
        {
            return fa < fb ? -1 : 1;
        }
    }
    if (a.size() != b.size())
    {
        return a.size() < b.size() ? -1 : 1;
    }
    for (size_t i = 0; i < common; ++i)
    {
        if (a[i] != b[i])
        {
            if (IsUpper(a[i]) != IsUpper(b[i]))
            {
                return IsUpper(a[i]) ? 1 : -1;
            }
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

void LevelLoader::Grab(GameObject* go)
{
    if (!Object::op_Implicit(Instance) || !Object::op_Implicit(Instance->LevelContainer))
    {
        return;
    }
    if (go == nullptr)
    {
        Managed::RaiseNullReference();
    }
    VorlaEngine::Transform* container = Instance->LevelContainer;
    VorlaEngine::Transform* transform = go->get_transform();
    const bool joins = transform->get_parent() != container;
    if (joins)
    {
        transform->set_parent(container);
    }
    if (s_Building && DeferSortDuringLoad)
    {
        s_SortPending = true;
        return;
    }
    if (!joins || !SortedWithout(container, go))
    {
        SortObjects(container);
        return;
    }
    // A newcomer joins a sorted container at the end, so the stable sort would place it after every
    // name that does not come after its own: the upper bound, found in a logarithmic number of names.
    const std::u16string name = NameOf(transform);
    int32_t low = 0;
    int32_t high = container->get_childCount() - 1;
    while (low < high)
    {
        const int32_t middle = low + (high - low) / 2;
        if (CompareNames(name, Managed::StringView(container->GetChild(middle)->get_name())) < 0)
        {
            high = middle;
        }
        else
        {
            low = middle + 1;
        }
    }
    Managed::List<GameObject*>* sorted = goSortList;
    sorted->Add(go);
    for (int32_t i = sorted->Count() - 1; i > low; --i)
    {
        (*sorted)[i] = (*sorted)[i - 1];
    }
    (*sorted)[low] = go;
    if (low != sorted->Count() - 1)
    {
        transform->SetSiblingIndex(low);
    }
}

void ForgetLevelSortOrder()
{
    s_SortedContainer = 0;
}

void LevelLoader::SortObjects(VorlaEngine::Transform* container)
{
    if (goSortList == nullptr)
    {
        goSortList = Managed::NewList<GameObject*>();
    }
    goSortList->Clear();
    if (container == nullptr)
    {
        Managed::RaiseNullReference();
    }
    const int32_t count = container->get_childCount();

    struct Entry
    {
        std::u16string name;
        VorlaEngine::Transform* child;
    };

    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        VorlaEngine::Transform* child = container->GetChild(i);
        goSortList->Add(child->get_gameObject());
        entries.push_back({NameOf(child), child});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareNames(a.name, b.name) < 0; });
    for (int32_t n = count - 1; n >= 0; --n)
    {
        (*goSortList)[n] = entries[size_t(n)].child->get_gameObject();
        // Children already in place are left alone: each move shifts the ones after it.
        if (container->GetChild(n) != entries[size_t(n)].child)
        {
            entries[size_t(n)].child->SetSiblingIndex(n);
        }
    }
    s_SortedContainer = container->GetInstanceID();
}
} // namespace Game::Scene
