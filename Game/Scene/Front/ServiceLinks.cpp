#include "Game/Scene/Services/ServiceLinks.h"

#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Platform/Managed/Collections.h"

namespace Game::Scene::ServiceLinks
{
using VorlaEngine::Object;

bool LevelInPlay()
{
    return LevelLoader::LevelCurrent != nullptr;
}

void GrabIntoLevel(VorlaEngine::GameObject* object)
{
    if (object != nullptr)
    {
        LevelLoader::Grab(object);
    }
}

void ToggleBlackBackground()
{
    if (Object::op_Implicit(LevelLoader::Instance))
    {
        LevelLoader::Instance->BlackBackground = !LevelLoader::Instance->BlackBackground;
    }
}

bool Exists(ComboBox* box)
{
    return Object::op_Implicit(box);
}

void SetEntries(ComboBox* box, Managed::ArrayOf<Managed::String*>* entries)
{
    if (Object::op_Implicit(box))
    {
        box->Entries = entries;
    }
}

Managed::List<Managed::Object*>* Values(ComboBox* box)
{
    if (!Object::op_Implicit(box))
    {
        return nullptr;
    }
    if (box->Values == nullptr)
    {
        box->Values = Managed::NewList<Managed::Object*>();
    }
    return box->Values;
}

int32_t CurrentIndex(ComboBox* box)
{
    return Object::op_Implicit(box) ? box->CurrentIndex : 0;
}

void Refresh(ComboBox* box, int32_t index)
{
    if (Object::op_Implicit(box))
    {
        box->Refresh(index);
    }
}
} // namespace Game::Scene::ServiceLinks
