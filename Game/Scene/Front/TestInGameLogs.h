#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class GUIStyle;
}

namespace Game::Scene
{
class InGameLog;

// Floods the log with sample messages of every kind, for trying the console: ten rounds at start,
// then at most ten rounds a frame up to `logTestCount`; a hint shows while the console is closed.
class TestInGameLogs : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr const char* kFirstMessage = "Log test started";
    static constexpr const char* kPlainMessage = "This is a sample plain message ";
    static constexpr const char* kWarningMessage = "This is a sample warning ";
    static constexpr const char* kErrorMessage = "This is a sample error ";
    static constexpr const char* kHint = "Draw a circle on the screen to open the console";
    static constexpr const char* kHintDetail = "Three fingers open it at once as well";

    int32_t logTestCount;
    int32_t currentLogTestCount;
    InGameLog* inGameLogs;
    VorlaEngine::GUIStyle* style;

    static void Construct(TestInGameLogs* self);

    void Start();
    void Update();
    void OnGUI();
};
} // namespace Game::Scene
