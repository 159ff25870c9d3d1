/*
 * Keeps a sprite or an editor image showing the picture that belongs to the current level's style.
 * Each refresh goes through SetStyle: it reads the style from the level being edited or loaded,
 * turns it into a slot of Versions and writes the picture only where it differs. Awake and Start
 * do this for every instance, and Update repeats it only while an editor image is attached. Other
 * code may call SetStyle directly, as LevelEditor2 does after a style change.
 */
#include "Game/Scene/Editor/EnvironmentSwitch.h"

#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/UI/Image.h"

namespace Game::Scene
{
using VorlaEngine::Object;

int32_t EnvironmentSwitch::VersionIndex(Game::LevelStyle style)
{
    // The slots follow the order of LevelEditor2's LevelStyles array, so a new style needs the
    // same position here, in that array and in the switch in LevelEditor2::TurnOn.
    switch (style)
    {
        case Game::LevelStyle::Swamp:
            return 2;
        case Game::LevelStyle::Desert:
            return 1;
        case Game::LevelStyle::Tropics:
            return 0;
        case Game::LevelStyle::Autumn:
            return 3;
        case Game::LevelStyle::Snowy:
            return 4;
        case Game::LevelStyle::Storm:
            return 5;
        default:
            // The result is never negative, which is why GetStyle tests only the upper bound.
            return 0;
    }
}

void EnvironmentSwitch::ReadStyle()
{
    // The editor's level wins even when the loader holds one too; LevelEditor2::Quit clears it,
    // which hands the choice back to the loader's level.
    if (LevelEditor2::LevelCurrent != nullptr)
    {
        Style = LevelEditor2::LevelCurrent->LevelStyle;
    }
    else if (LevelLoader::LevelCurrent != nullptr)
    {
        Style = LevelLoader::LevelCurrent->LevelStyle;
    }
}

VorlaEngine::Sprite* EnvironmentSwitch::GetStyle()
{
    ReadStyle();
    const int32_t index = VersionIndex(Style);
    // A prefab with fewer pictures than slots keeps its picture.
    sprite = Versions != nullptr && index < Versions->Length() ? (*Versions)[index] : sprite;
    return sprite;
}

void EnvironmentSwitch::SetStyle()
{
    sprite = GetStyle();
    auto* own = GetComponent<VorlaEngine::SpriteRenderer>();
    // One call writes at most one target. An object with both a renderer and an editor image gets
    // its image on the next call, once the renderer already matches.
    if (Object::op_Implicit(own) && own->get_sprite() != sprite)
    {
        own->set_sprite(sprite);
        return;
    }
    if (Object::op_Implicit(LevelEditorImage) && LevelEditorImage->get_sprite() != sprite)
    {
        LevelEditorImage->set_sprite(sprite);
    }
}

void EnvironmentSwitch::Awake()
{
    ReadStyle();
    sr = GetComponent<VorlaEngine::SpriteRenderer>();
    if (Versions != nullptr && Versions->Length() > 0)
    {
        SetStyle();
    }
}

void EnvironmentSwitch::Start()
{
    SetStyle();
    // Without an editor image, Update stops here, so a later style change reaches this sprite only
    // through a direct SetStyle call.
    if (!Object::op_Implicit(LevelEditorImage))
    {
        set_enabled(false);
    }
}

void EnvironmentSwitch::Update()
{
    SetStyle();
}

namespace
{
using E = EnvironmentSwitch;

Managed::Class* const s_EnvironmentSwitch = Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "EnvironmentSwitch")
                                                .Parent<VorlaEngine::MonoBehaviour>()
                                                .Field<&E::Style>("Style")
                                                .Field<&E::Versions>("Versions")
                                                .Field<&E::sr>("sr", Managed::kFieldPrivate)
                                                .Field<&E::LevelEditorImage>("LevelEditorImage")
                                                .Field<&E::sprite>("sprite", Managed::kFieldPrivate)
                                                .Method<&E::Awake>("Awake", Managed::kMethodPrivate)
                                                .Method<&E::Start>("Start", Managed::kMethodPrivate)
                                                .Method<&E::Update>("Update", Managed::kMethodPrivate)
                                                .Method<&E::SetStyle>("SetStyle")
                                                .Method<&E::GetStyle>("GetStyle")
                                                .Register();
} // namespace
} // namespace Game::Scene
