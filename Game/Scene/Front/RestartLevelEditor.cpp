/*
 * Keeps the level editor's enabled state in step with its canvas by polling both every frame.
 * Start finds the editor on the canvas's object, and Update then acts only when the two disagree.
 * Switching on also waits until LevelLoader holds no built level, so the editor does not wake over
 * a level still being torn down.
 */
#include "Game/Scene/Front/RestartLevelEditor.h"

#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void RestartLevelEditor::Start()
{
    // Without a canvas, Editor keeps whatever value it had; Update does nothing while either is
    // missing.
    if (Object::op_Implicit(EditorCanvas))
    {
        Editor = EditorCanvas->GetComponent<LevelEditor2>();
    }
}

void RestartLevelEditor::Update()
{
    if (!Object::op_Implicit(EditorCanvas) || !Object::op_Implicit(Editor))
    {
        return;
    }
    const bool shown = EditorCanvas->get_enabled();
    LevelLoader* loader = LevelLoader::Instance;
    // A destroyed container converts to false, so this turns false once QuitLevel::init has
    // removed the level.
    const bool levelBuilt = Object::op_Implicit(loader) && Object::op_Implicit(loader->LevelContainer);
    // Testing that the editor is off makes this run once per return. The toolbar and container are
    // therefore not forced on again in later frames, and the editor may hide them itself.
    if (shown && !Editor->get_enabled() && !levelBuilt)
    {
        Editor->set_enabled(true);
        if (Object::op_Implicit(Editor->ToolbarPanel))
        {
            Editor->ToolbarPanel->SetActive(true);
        }
        if (Object::op_Implicit(Editor->Container))
        {
            Editor->Container->SetActive(true);
        }
    }
    // Switches off just the editor component; the toolbar and container objects keep their active
    // state.
    if (!shown && Editor->get_enabled())
    {
        Editor->set_enabled(false);
    }
}

namespace
{
using R = RestartLevelEditor;

Managed::Class* const s_RestartLevelEditor = Managed::ClassBuilder<R>(kGameImage, "Game.Scene", "RestartLevelEditor")
                                                 .Parent<VorlaEngine::MonoBehaviour>()
                                                 .Field<&R::EditorCanvas>("EditorCanvas")
                                                 .Field<&R::Editor>("Editor")
                                                 .Method<&R::Start>("Start", Managed::kMethodPrivate)
                                                 .Method<&R::Update>("Update", Managed::kMethodPrivate)
                                                 .Register();
} // namespace
} // namespace Game::Scene
