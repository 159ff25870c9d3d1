#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The player's relation to the game service and the store: at start it signs the local player in
// and, once per run until the player has rated, asks for a rating after a delay, never during a
// level or while the level editor is shown. Rating opens the store page of the setting
// "VorlaGame.StorePageAddress" (https only; without it the rating is kept and nothing opens) and is
// remembered in the player preferences.
class SocialManager : public VorlaEngine::MonoBehaviour
{
public:
    static SocialManager* Instance;

    // Seconds of game time before the prompt may appear.
    float RatePromptDelay;
    bool GameCenterSignedIn;
    // Rated (from the preferences), or the prompt was shown in this run.
    bool bRated;

    static void Construct(SocialManager* self);

    void Start();

    void Update() {}

    // The sign-in's completion.
    void ProcessAuthentication(bool success);
    Managed::Coroutine RateWatch();
    // Shows the dialog box among the manager's children with the empty text, so it keeps its own.
    void ShowRatePrompt();
    // The rate dialog's accept control.
    void RateGame();
};
} // namespace Game::Scene
