#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Rect.h"

namespace Game
{
// A developer behaviour: its one button reads a level file from the data folder and lists its
// objects in the log.
class LevelConverter : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr const char* kInspectedFile = "InspectLevel.xml";
    static constexpr const char* kButtonCaption = "Inspect level";
    static constexpr const char* kTypeSeparator = " at ";
    static constexpr const char* kPositionSeparator = ", position ";

    void Start() {}

    void Update() {}

    // Draws the button; pressing it inspects the level.
    void OnGUI();

    // Where the button lies: the bottom-left corner, 128 x 64.
    static VorlaEngine::Rect ButtonRect();

    // What pressing the button does: reads MKMain.Instance.ApplicationDataPath + kInspectedFile as a
    // Level and logs the object count, then one line per object (type, bounding rectangle,
    // position). A missing or malformed file raises to the caller; the file is closed either way.
    void InspectLevel();
};
} // namespace Game
