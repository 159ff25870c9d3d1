#pragma once

#include "tools/databuilder/AssetBundleBuilder.h"

class Material;
class Shader;

namespace Vorla
{
class GameObject;
}

// The special-level alert the main menu copies over each special-level button: gold sparks that an
// engine particle system emits over a unit box, drawn with the game's additive spark shader. The menu
// scales a copy to the message it marks and sets its start speed and size, so these stay at 1.
struct SpecialLevelAlertObjects
{
    Vorla::GameObject* gameObject = nullptr;
    Material* material = nullptr;
    Shader* shader = nullptr;
};

// Makes the alert's objects, registered and owned by the caller; false (with nothing left made) when
// one of them cannot be made.
bool MakeSpecialLevelAlert(SpecialLevelAlertObjects& alert);
void DestroySpecialLevelAlert(SpecialLevelAlertObjects& alert);

// The alert's entry of the game's main content bundle, under its content name, with every object the
// game object needs loaded before it.
BundleAssetEntry SpecialLevelAlertEntry(const SpecialLevelAlertObjects& alert);
