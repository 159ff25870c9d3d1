#include "Game/SpriteBatch/Shell/Transition.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/MKLevelEditor.h"
#include "Game/SpriteBatch/StorageHandler.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Debug.h"

#include <fstream>
#include <iterator>
#include <string>

namespace Game
{
Transition* Transition::Instance = nullptr;
bool Transition::IsTransitioning = false;

namespace
{
Managed::Class* const s_Transition =
    Managed::ClassBuilder<Transition>(kGameImage, "Game", "Transition")
        .StaticField<Transition*>("Instance", &Transition::Instance)
        .StaticField<bool>("IsTransitioning", &Transition::IsTransitioning)
        .Field<&Transition::bLevelRetrieved>("bLevelRetrieved", Managed::kFieldPrivate)
        .Field<&Transition::RequestedLevel>("RequestedLevel", Managed::kFieldPrivate)
        .Field<&Transition::RequestedPath>("RequestedPath", Managed::kFieldPrivate)
        .Field<&Transition::RequestedName>("RequestedName", Managed::kFieldPrivate)
        .Field<&Transition::RequestedResourcePath>("RequestedResourcePath", Managed::kFieldPrivate)
        .Field<&Transition::RequestedState>("RequestedState", Managed::kFieldPrivate)
        .Register();
} // namespace

Transition* Transition::New()
{
    return reinterpret_cast<Transition*>(Managed::NewObject(s_Transition));
}

void Transition::TransitionCredits(bool)
{
    IsTransitioning = true;
}

void Transition::TransitionWaitForLevelLoad(Level* level, int32_t state)
{
    RequestedLevel = level;
    RequestedPath = nullptr;
    RequestedName = nullptr;
    RequestedResourcePath = false;
    RequestedState = state;
    IsTransitioning = true;
}

void Transition::TransitionWaitForLevelLoad(Managed::String* path, Managed::String* name, bool isResourcePath,
                                            int32_t state)
{
    RequestedLevel = nullptr;
    RequestedPath = path;
    RequestedName = name;
    RequestedResourcePath = isResourcePath;
    RequestedState = state;
    IsTransitioning = true;
}

void Transition::TransitionFull()
{
    IsTransitioning = true;
}

void Transition::TransitionEndCustomLevel(MenuSystem*)
{
    IsTransitioning = true;
}

Level* Transition::LoadLevel(Managed::String* path, Managed::String* name, bool isResourcePath)
{
    std::string file;
    if (isResourcePath || path == nullptr || name == nullptr ||
        !LevelNameRule::LevelFilePath(Managed::ToUtf8(path), Managed::StringView(name), MKLevelEditor::IllegalChars,
                                      StorageNames::kLevelExtension, file))
    {
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        return nullptr;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try
    {
        return Level::ReadText(text);
    }
    catch (const Managed::ManagedException&)
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString("Transition: level " + file + " does not read"));
        return nullptr;
    }
}
} // namespace Game
