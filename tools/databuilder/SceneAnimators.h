#pragma once

// The scene game's animator controllers with their placeholder clips, from the curve files under
// Data/Game/Scene/Animation (compiled in): one per animated prefab kind (the critter, the boss robot, the
// coloured block, the spring, the fan, the fires, the blades) and one for each of the lesson's first two
// panels. Each has one layer whose states are the names the prefab's scripts play, its first the state
// the prefab shows at rest; the boss robot's has one state per state prefix and attack suffix, the
// time-bomb robot entering first, and the moving prefix alone. Each state plays a clip of its own, float
// curves on the object's own sprite colour (a panel's on its pointer's place), so a playing state shows.
// The data builder stores them as resources; tests make the same assets in memory.
#include <memory>
#include <string>
#include <vector>

class Object;

struct SceneAnimatorAsset
{
    // Resources path: the scene animation folder and the controller's name, a clip under the
    // controller's name and its state's.
    std::string path;
    Object* object = nullptr;
};

// Appends each controller after its clips to `made`, the critter's first; false with `error` naming the curve file or
// controller that was refused, every object made by the call deleted and `made` as it was.
bool MakeSceneAnimators(std::vector<SceneAnimatorAsset>& made, std::string* error);

// Deletes objects made by MakeSceneAnimators, controllers before their clips.
void DeleteSceneAnimators(std::vector<SceneAnimatorAsset>& made);
