// Gives the single-player rules the level-end panel, its quit buttons and the pause, which the play
// room may not include.
#include "Game/Scene/Front/MenuBeatLevel.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/QuitLevel.h"
#include "Game/Scene/Play/RulesSP.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
namespace
{
using VorlaEngine::Object;

// Turns an Instance that fails the engine's object test into a plain null, so the callers below
// can use an ordinary pointer check.
MenuBeatLevel* Panel()
{
    return Object::op_Implicit(MenuBeatLevel::Instance) ? MenuBeatLevel::Instance : nullptr;
}

// The panel's quit controls, hidden ones too.
QuitLevel* PanelQuit()
{
    MenuBeatLevel* panel = Panel();
    if (panel == nullptr)
    {
        return nullptr;
    }
    Managed::ArrayOf<QuitLevel*>* found = panel->GetComponentsInChildren<QuitLevel>(true);
    // A panel with several controls yields the first one found; a null or empty result counts as
    // no control.
    return found != nullptr && found->Length() > 0 ? (*found)[0] : nullptr;
}

void ShowNormalQuit()
{
    QuitLevel* quit = PanelQuit();
    // With ButtonNormal missing or already visible nothing changes, so ButtonEndGame is not hidden
    // unless its replacement can be shown.
    if (quit == nullptr || !Object::op_Implicit(quit->ButtonNormal) || quit->ButtonNormal->get_activeInHierarchy())
    {
        return;
    }
    if (Object::op_Implicit(quit->ButtonEndGame))
    {
        quit->ButtonEndGame->SetActive(false);
    }
    quit->ButtonNormal->SetActive(true);
}

void ToggleLastLevelButton()
{
    if (QuitLevel* quit = PanelQuit())
    {
        quit->ToggleLastLevelButton();
    }
}

void SetPanelText(bool isBeaten, bool isPerfect, bool canPickNext)
{
    if (MenuBeatLevel* panel = Panel())
    {
        panel->SetText(isBeaten, isPerfect, canPickNext);
    }
}

void SetPanelEnabled(bool enable)
{
    if (MenuBeatLevel* panel = Panel())
    {
        panel->SetEnabled(enable);
    }
}

void SetPauseEnabled(bool enable, bool findInScene)
{
    // The scene search does not depend on PauseIngame::Instance being set. The test below covers
    // the result of both routes.
    PauseIngame* pause = findInScene ? Object::FindObjectOfType<PauseIngame>() : PauseIngame::Instance;
    if (Object::op_Implicit(pause))
    {
        pause->SetEnabled(enable);
    }
}

// The flag exists to give the lambda a reason to run: its initialiser fills the function pointers
// of RulesSP::Front during static initialisation, which is how the rules reach these functions
// without including the front end.
const bool s_Linked = []
{
    RulesSP::Front.ShowNormalQuit = &ShowNormalQuit;
    RulesSP::Front.ToggleLastLevelButton = &ToggleLastLevelButton;
    RulesSP::Front.SetPanelText = &SetPanelText;
    RulesSP::Front.SetPanelEnabled = &SetPanelEnabled;
    RulesSP::Front.SetPauseEnabled = &SetPauseEnabled;
    return true;
}();
} // namespace
} // namespace Game::Scene
