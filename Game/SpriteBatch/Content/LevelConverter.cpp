/*
 * Draws one button and, when it is pressed, reads a fixed XML level file and writes a summary of
 * its objects to the log. OnGUI tests the button and calls InspectLevel, which can also be called
 * directly. Nothing is kept between presses.
 */
#include "Game/SpriteBatch/Content/LevelConverter.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Streams.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/Screen.h"

#include <string>

namespace Game
{
VorlaEngine::Rect LevelConverter::ButtonRect()
{
    // GUI coordinates count down from the top, so the top edge is the screen height less the
    // button's own 64: 656 on a screen 720 high.
    return VorlaEngine::Rect(0.0f, float(VorlaEngine::Screen::get_height()) - 64.0f, 128.0f, 64.0f);
}

void LevelConverter::OnGUI()
{
    if (VorlaEngine::GUI::Button(ButtonRect(), Managed::NewString(kButtonCaption)))
    {
        InspectLevel();
    }
}

void LevelConverter::InspectLevel()
{
    // The file name is appended directly, so the data path must bring its own separator. Without a
    // shell instance or a path, the bare name is looked up in the working directory.
    const std::string folder = MKMain::Instance != nullptr && MKMain::Instance->ApplicationDataPath != nullptr
                                   ? Managed::ToUtf8(MKMain::Instance->ApplicationDataPath)
                                   : std::string();
    Managed::FileStream* file =
        Managed::FileStream::New(Managed::NewString(folder + kInspectedFile), Managed::FileMode::Open);
    Level* level = nullptr;
    try
    {
        level = reinterpret_cast<Level*>(Managed::XmlSerializer::New(Managed::ClassOf<Level>())->Deserialize(file));
    }
    catch (const Managed::ManagedException&)
    {
        // A failed read skips the Close at the end of the method, so the file is closed here
        // before the exception goes on to the caller.
        file->Close();
        throw;
    }
    // A level without an object list logs a count of 0 and no object lines.
    const int32_t count = level->ListAllObjects != nullptr ? level->ListAllObjects->Count() : 0;
    VorlaEngine::Debug::Log(Managed::NewString(std::to_string(count)));
    for (int32_t i = 0; i < count; ++i)
    {
        LevelObject* object = (*level->ListAllObjects)[i];
        // An object without a type is still listed, with "(none)" in place of the class name.
        Managed::Class* type = object->Type != nullptr ? Managed::GetClassFromSystemType(object->Type) : nullptr;
        const std::string line = (type != nullptr ? Managed::GetClassFullName(type) : std::string("(none)")) +
                                 kTypeSeparator + Managed::ToUtf8(object->BoundingRect.ToString()) +
                                 kPositionSeparator + Managed::ToUtf8(object->get_Position().ToString());
        VorlaEngine::Debug::Log(Managed::NewString(line));
    }
    file->Close();
}

namespace
{
Managed::Class* const s_LevelConverter = Managed::ClassBuilder<LevelConverter>(kGameImage, "Game", "LevelConverter")
                                             .Parent<VorlaEngine::MonoBehaviour>()
                                             .Method<&LevelConverter::Start>("Start", Managed::kMethodPrivate)
                                             .Method<&LevelConverter::Update>("Update", Managed::kMethodPrivate)
                                             .Method<&LevelConverter::OnGUI>("OnGUI", Managed::kMethodPrivate)
                                             .Method<&LevelConverter::InspectLevel>("InspectLevel")
                                             .Register();
} // namespace
} // namespace Game
