#pragma once

#include "Game/Scene/Loading/SceneNames.h"
#include "Runtime/Managers/TagManager.h"

namespace Game::Scene
{
// The tag manager entries the scene generation needs: its sorting layers after the default one, in
// drawing order, and the tag of the merged solid colliders. Adding them again changes nothing.
inline void AddSceneTagsAndSortingLayers(TagManager& tags)
{
    for (const char* layer : SceneNames::kSortingLayers)
    {
        tags.AddSortingLayer(layer);
    }
    tags.AddUserTag(SceneNames::kConsolidationTag);
}
} // namespace Game::Scene
