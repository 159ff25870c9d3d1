// The level loader's grab into the level container and the container's name order.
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
    VorlaEngine::Transform* transform = go->get_transform();
    if (transform->get_parent() != Instance->LevelContainer)
    {
        transform->set_parent(Instance->LevelContainer);
    }
    if (s_Building && DeferSortDuringLoad)
    {
        s_SortPending = true;
        return;
    }
    SortObjects(Instance->LevelContainer);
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
        entries.push_back({std::u16string(Managed::StringView(child->get_name())), child});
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
}
} // namespace Game::Scene
