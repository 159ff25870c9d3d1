// The level editor's level files: a new level, the reader that places a file's objects, the writer
// and the hand-over to play.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Editor/EditorNames.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelRecords.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/FileOperations.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

#include <filesystem>
#include <string>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// Raises a managed IOException and does not return, so any clean-up or warning has to come before
// the call.
[[noreturn]] void RaiseIO(const std::string& message)
{
    Managed::Raise(Managed::FindClass(Managed::GetCorlibImage(), "System.IO", "IOException"), message.c_str());
}

// StartCoroutine takes an enumerator, so the coroutine's managed object is passed on under that
// type.
VorlaEngine::Enumerator* AsEnumerator(Managed::Coroutine routine)
{
    return reinterpret_cast<VorlaEngine::Enumerator*>(routine.ToObject());
}
} // namespace

// Builds the file path of a level name inside the single-level folder and returns false, after
// logging the name, when the name rule refuses it. LoadLevel and Save both go through here, so a
// level is read from and written to the same path. A null name is checked as an empty one.
bool LevelEditor2::OwnLevelPath(Managed::String* name, std::string& path)
{
    const std::string folder =
        Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath()) + "/" + Game::StorageNames::kSingleFolder;
    const std::u16string_view view = name != nullptr ? Managed::StringView(name) : std::u16string_view{};
    // An empty data path is refused as well: the folder would then begin with "/" and point at the
    // root of the file system.
    if (Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath()).empty() ||
        !Game::LevelNameRule::LevelFilePath(folder, view, Game::MKLevelEditor::IllegalChars,
                                            Game::StorageNames::kLevelExtension, path))
    {
        Log(std::string(EditorNames::kRefusedNameLog) + (name != nullptr ? Managed::ToUtf8(name) : ""));
        return false;
    }
    return true;
}

// The vertical shift between stored and placed positions. LoadLevel adds it to y and
// CollectObjects subtracts it, so both must take it from here or objects would drift with each
// load and save. It travels through Snap16 in the x slot only because that takes a vector.
float LevelEditor2::StoredOffset() const
{
    return Snap16(Vector3(fHalfBeyond720p, 0.0f, 0.0f)).x;
}

// Replaces only the level record; objects already placed are not touched. The name is not checked
// until Save builds a path from it.
void LevelEditor2::NewLevel(Managed::String* name)
{
    LevelCurrent = Game::Level::New();
    LevelCurrent->LevelStyle = Game::LevelStyle::Tropics;
    LevelCurrent->Name = name;
}

// Reads and parses the file first and replaces LevelCurrent only once a level has come out of it,
// so a refused name, an unreadable file or a null result leaves the current level in place. The
// objects follow, and the link lines last, since a line needs both of its ends placed.
void LevelEditor2::LoadLevel(Managed::String* name)
{
    std::string path;
    if (!OwnLevelPath(name, path))
    {
        Managed::RaiseArgument(EditorNames::kRefusedNameLog);
    }
    FileString text;
    std::error_code error;
    // The overload with an error code reports a missing file as false without throwing, so every
    // read failure ends in the same IOException.
    if (!std::filesystem::is_regular_file(path, error) || !ReadStringFromFile(text, path.c_str()))
    {
        RaiseIO(std::string(EditorNames::kLoadFailedLog) + path);
    }
    // The checked reader: a document it refuses raises here, before anything of the editor changes.
    Game::Level* level = ReadLevelRecords(std::string_view(text.data(), text.size()));
    if (level == nullptr)
    {
        Log(std::string(EditorNames::kLoadFailedLog) + path);
        return;
    }
    // The file's own name wins, so a renamed or downloaded file saves back where it was read from.
    const std::string stored = level->Name != nullptr ? Managed::ToUtf8(level->Name) : "";
    if (stored != Managed::ToUtf8(name))
    {
        Log(std::string(EditorNames::kRenamedLog) + stored + " -> " + Managed::ToUtf8(name));
    }
    level->Name = name;
    LevelCurrent = level;
    CamMobile::TogglePostProcess(true);
    if (!Object::op_Implicit(Container))
    {
        Container = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(Container, Managed::NewString(EditorNames::kContainer));
    }
    const float offset = StoredOffset();
    Managed::List<Game::LevelObject*>* records = level->ListAllObjects;
    // A level without an object list is accepted and simply places nothing.
    for (int32_t i = 0; records != nullptr && i < records->Count(); ++i)
    {
        // Each record has its own try block, so one that raises is logged and the rest of the
        // level still loads.
        try
        {
            LevelObject2* made = LevelObject2::InstantiateMobile((*records)[i]);
            // A record that gives no object is skipped. CollectObjects rebuilds the list from
            // placed objects, so the next save no longer contains it.
            if (made == nullptr)
            {
                Log(EditorNames::kObjectFailedLog);
                continue;
            }
            GameObject* go = made->get_gameObject();
            VorlaEngine::Transform* transform = go->get_transform();
            transform->set_position(Snap16(transform->get_position() + Vector3(0.0f, offset, 0.0f)));
            DisableForEditor(go);
            made->ToggleInEditor();
            made->RotateInEditor();
            Grab(go);
        }
        catch (const Managed::ManagedException& failure)
        {
            Log(std::string(EditorNames::kObjectFailedLog) + ": " + Managed::GetExceptionMessage(failure.GetObject()));
        }
    }
    // Cleared before the lines are made again, so that Links holds only lines for this load.
    Links->Clear();
    // Each linked object gets a line to the first placed object holding its activator's id.
    Managed::ArrayOf<LevelObject2*>* placed = Container->GetComponentsInChildren<LevelObject2>(true);
    for (int32_t i = 0; placed != nullptr && i < placed->Length(); ++i)
    {
        LevelObject2* linked = (*placed)[i];
        // Ids below 1 mean that the object has no activator; ConfirmLink writes -1 for this. An id
        // that no placed object holds gets no line, but the object keeps it.
        if (linked->Activator < 1)
        {
            continue;
        }
        for (int32_t k = 0; k < placed->Length(); ++k)
        {
            if ((*placed)[k]->UniqueID == linked->Activator)
            {
                CreateLinkIndicator(linked->Activator, (*placed)[k]->get_gameObject(), linked->get_gameObject());
                break;
            }
        }
    }
}

// Rebuilds the level's object list from what is placed in the container. The placed objects are
// the source of truth, and the old records are dropped even when there is no container.
// LevelCurrent must not be null, which both Save and Play check first.
void LevelEditor2::CollectObjects()
{
    if (LevelCurrent->ListAllObjects == nullptr)
    {
        LevelCurrent->ListAllObjects = Managed::NewList<Game::LevelObject*>();
    }
    LevelCurrent->ListAllObjects->Clear();
    if (!Object::op_Implicit(Container))
    {
        return;
    }
    const float offset = StoredOffset();
    // The argument true includes inactive objects, so hidden ones are kept in the level too.
    Managed::ArrayOf<LevelObject2*>* placed = Container->GetComponentsInChildren<LevelObject2>(true);
    for (int32_t i = 0; placed != nullptr && i < placed->Length(); ++i)
    {
        Game::LevelObject* record = (*placed)[i]->ToLevelObject();
        if (record == nullptr)
        {
            continue;
        }
        const Vector2 at = record->get_Position();
        // The reverse of the shift in LoadLevel: the offset comes off y and the result is snapped
        // again.
        const Vector3 stored = Snap16(Vector3(at.x, at.y - offset, 0.0f));
        record->set_Position(Vector2(stored.x, stored.y));
        LevelCurrent->ListAllObjects->Add(record);
    }
}

// Writes the current level under its own name. It does nothing while a drag is being resolved or
// when there is no level, and raises when the name is refused or the file can't be written.
void LevelEditor2::Save(bool notify)
{
    if (bResolveDrag || LevelCurrent == nullptr)
    {
        return;
    }
    std::string path;
    if (!OwnLevelPath(LevelCurrent->Name, path))
    {
        Managed::RaiseArgument(EditorNames::kRefusedNameLog);
    }
    LevelCurrent->DateModified = Managed::DateTime::get_Now();
    CollectObjects();
    // The whole text is built before the disk is touched, so a failure in here leaves the saved
    // file as it was.
    const std::string text = LevelCurrent->WriteText();
    std::error_code error;
    // The result is not looked at here: if the folder could not be made, the write below fails and
    // is reported there.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // The text goes to a side file that is then renamed over the real one, so a write that breaks
    // off halfway does not damage the previous save.
    const std::string writing = path + Game::StorageNames::kWritingSuffix;
    bool written = WriteBytesToFile(text.data(), text.size(), writing.c_str());
    if (written)
    {
        std::filesystem::rename(writing, path, error);
        written = !error;
    }
    Log(std::string(EditorNames::kSavedLog) + path);
    if (!written)
    {
        // Removes what a failed write or rename left behind. Directories are excluded because
        // filesystem::remove would also delete an empty one.
        if (!std::filesystem::is_directory(writing, error))
        {
            std::filesystem::remove(writing, error);
        }
        // The warning has to be started before RaiseIO, as nothing after that call runs.
        StartCoroutine(AsEnumerator(Warn(Managed::NewString(EditorNames::kSaveFailedWarning), 3.0f)));
        RaiseIO(std::string(EditorNames::kSaveFailedWarning) + " " + path);
    }
    if (notify)
    {
        StartCoroutine(AsEnumerator(notifyOfSave()));
    }
}

// Hands the level over in memory. The objects are collected as for a save but no file is written,
// so unsaved edits can be played and the stored level stays unchanged.
void LevelEditor2::Play()
{
    if (bResolveDrag || LevelCurrent == nullptr)
    {
        return;
    }
    CollectObjects();
    if (Object::op_Implicit(Container))
    {
        Container->SetActive(false);
    }
    if (Object::op_Implicit(Canvas))
    {
        Canvas->set_enabled(false);
    }
    // Any of the three may be missing. The edit panel is held as a transform, so its game object
    // is fetched only if it exists.
    for (GameObject* part :
         {ToolbarPanel, ObjectPanel, Object::op_Implicit(EditPanel) ? EditPanel->get_gameObject() : nullptr})
    {
        if (Object::op_Implicit(part))
        {
            part->SetActive(false);
        }
    }
    set_enabled(false);
    // Set before the hand-over, so the loader receives a level already marked as coming from the
    // editor.
    LevelCurrent->IsFromLevelEditor = true;
    LevelLoader::LoadLevel(LevelCurrent);
}
} // namespace Game::Scene
