// Gives the level editor the touch controller's sorting depth, the text entry overlay, the drag
// panel's clamp and the toggle buttons' picture cyclers, which the editor room may not include.
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/BlockUI.h"
#include "Game/Scene/Front/CreateLevels.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/MenuAction.h"
#include "Game/Scene/Front/RestartLevelEditor.h"
#include "Game/Scene/Front/TextEntry.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
namespace
{
// The overlay suspends the editor and the switch that would turn it back on while it shows.
void ShowTextEntry(LevelEditor2* editor, Managed::String* text)
{
    auto* entry = VorlaEngine::Object::FindObjectOfType<TextEntry>();
    if (!VorlaEngine::Object::op_Implicit(entry))
    {
        return;
    }
    entry->SuspendWhenShown(editor);
    if (auto* restart = VorlaEngine::Object::FindObjectOfType<RestartLevelEditor>())
    {
        entry->SuspendWhenShown(restart);
    }
    entry->ResolveWith(editor, Managed::NewString("DoneEditText"), Managed::NewString(""));
    entry->Show(text);
}

Managed::String* TextEntryText()
{
    auto* entry = VorlaEngine::Object::FindObjectOfType<TextEntry>();
    return VorlaEngine::Object::op_Implicit(entry) ? entry->Text : nullptr;
}

void ActivateCreateMenu(CreateLevels* menu)
{
    if (VorlaEngine::Object::op_Implicit(menu))
    {
        menu->Activate();
    }
}

void ClampDragPanel(DragPanel* panel)
{
    if (VorlaEngine::Object::op_Implicit(panel))
    {
        panel->ManualClamp();
    }
}

// Hidden ones count: a setting changed while its button is hidden still shows when it comes back.
IncrementButtonImage* PictureUnder(VorlaEngine::Transform* holder)
{
    if (!VorlaEngine::Object::op_Implicit(holder))
    {
        return nullptr;
    }
    Managed::ArrayOf<IncrementButtonImage*>* found = holder->GetComponentsInChildren<IncrementButtonImage>(true);
    return found != nullptr && found->Length() > 0 ? (*found)[0] : nullptr;
}

void SetButtonPicture(VorlaEngine::Transform* holder, int32_t picture)
{
    if (IncrementButtonImage* pictures = PictureUnder(holder))
    {
        pictures->Set(picture);
    }
}

void StepButtonPicture(VorlaEngine::Transform* holder)
{
    if (IncrementButtonImage* pictures = PictureUnder(holder))
    {
        pictures->Increment();
    }
}

const bool s_Linked = []
{
    LevelEditor2::SetButtonPicture = &SetButtonPicture;
    LevelEditor2::StepButtonPicture = &StepButtonPicture;
    LevelEditor2::ClampDragPanel = &ClampDragPanel;
    LevelEditor2::ActivateCreateMenu = &ActivateCreateMenu;
    LevelEditor2::SortLayerDepth = &Input2::SortLayerDepth;
    LevelEditor2::ShowTextEntry = &ShowTextEntry;
    LevelEditor2::TextEntryText = &TextEntryText;
    return true;
}();
} // namespace
} // namespace Game::Scene
