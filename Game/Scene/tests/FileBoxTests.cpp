// The file open and save window on the scene generation's game scene, over a temporary folder tree:
// the lists, the history, the row clicks and double clicks, the fields and buttons, an unreadable
// folder, and the upload that uses the window.
#include "Game/Scene/Front/OpenSaveFileBox.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using Game::Scene::OpenSaveFileBox;
using Game::Scene::OpenSaveObj;
using Game::Scene::OpenSaveType;

// Gives false for an object without a live native side as well as for one that is off, so an
// expected false does not prove that the object exists.
bool SelfActive(VorlaEngine::GameObject* object)
{
    auto* native = dynamic_cast<Vorla::GameObject*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(object)));
    return native != nullptr && native->IsActive();
}

// Marks a null string visibly, so that a comparison tells it from an empty one and no test has to
// check for null first.
std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

Managed::ArrayOf<Managed::String*>* Patterns(const std::vector<std::string>& patterns)
{
    auto* array = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), int32_t(patterns.size())));
    for (size_t i = 0; i < patterns.size(); ++i)
    {
        (*array)[int32_t(i)] = Managed::NewString(patterns[i]);
    }
    return array;
}

// Gives each test a fresh folder tree: the folders "sub" (with "deeper" inside) and "gone", and
// four files that hold their own names as text.
class FileBox : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        // The process id keeps test processes running side by side apart. Tests of one process
        // share the name, so whatever an earlier run left there is removed before the tree is
        // built.
        m_Root = std::filesystem::temp_directory_path() / ("vorla-file-box-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root / "sub" / "deeper");
        std::filesystem::create_directories(m_Root / "gone");
        for (const char* name : {"a.txt", "b.png", "c.lvl", "alpha.png"})
        {
            // The stream is a temporary, closed at the end of the statement, so the file is
            // complete before a window lists or a test reads it.
            std::ofstream(m_Root / name) << name;
        }
    }

    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code does not throw on a failed removal, so the base fixture
        // is still taken down.
        std::filesystem::remove_all(m_Root, ignored);
        ScenePlayFixture::TearDown();
    }

    // The path goes through unchanged even when it is null, which is how a test asks for the
    // window's own starting folder.
    OpenSaveFileBox* Open(Managed::String* path, const std::vector<std::string>& patterns = {"*.txt"},
                          OpenSaveType type = OpenSaveType::Open)
    {
        OpenSaveFileBox* box = OpenSaveFileBox::CreateOpenSaveFileBox(
            type, m_Scene.mainMenu, Managed::NewString("Pick one"), path, Patterns(patterns));
        EXPECT_NE(box, nullptr);
        RunFrames(2);
        return box;
    }

    OpenSaveFileBox* OpenRoot(const std::vector<std::string>& patterns = {"*.txt"})
    {
        return Open(Managed::NewString(m_Root.string()), patterns);
    }

    // Collects the rows in child order, the order the layout group stacks them in. Each child has
    // to carry an OpenSaveObj, because Texts and Row use the entries without a null check.
    static std::vector<OpenSaveObj*> Rows(VorlaEngine::UI::VerticalLayoutGroup* list)
    {
        std::vector<OpenSaveObj*> rows;
        VorlaEngine::Transform* column = list->get_transform();
        for (int32_t i = 0; i < column->get_childCount(); ++i)
        {
            rows.push_back(column->GetChild(i)->get_gameObject()->GetComponent<OpenSaveObj>());
        }
        return rows;
    }

    static std::vector<std::string> Texts(VorlaEngine::UI::VerticalLayoutGroup* list)
    {
        std::vector<std::string> texts;
        for (OpenSaveObj* row : Rows(list))
        {
            texts.push_back(Utf8(row->GetComponentInChildren<VorlaEngine::UI::Text>()->get_text()));
        }
        return texts;
    }

    // Searches the file list only and returns the first match, so of two rows with one text it
    // gives the upper one. A missing row is recorded as a failure and returned as null.
    static OpenSaveObj* Row(OpenSaveFileBox* box, const std::string& text)
    {
        for (OpenSaveObj* row : Rows(box->FilesVertLayout))
        {
            if (Utf8(row->GetComponentInChildren<VorlaEngine::UI::Text>()->get_text()) == text)
            {
                return row;
            }
        }
        ADD_FAILURE() << "no row " << text;
        return nullptr;
    }

    // Two clicks on a row `frames` apart.
    void DoubleClick(OpenSaveObj* row, int32_t frames = 6)
    {
        // The default gap of 6 frames is 0.1 s at 60 frames a second, well inside the double-click
        // time.
        row->OnPointerClick(nullptr);
        RunFrames(frames);
        row->OnPointerClick(nullptr);
        RunFrames(1);
    }

    // Lists the visited folders from oldest to newest; iCurrentNav is the index of the one on
    // show.
    static std::vector<std::string> History(OpenSaveFileBox* box)
    {
        std::vector<std::string> entries;
        for (int32_t i = 0; i < box->NavigationList->Count(); ++i)
        {
            entries.push_back(Utf8((*box->NavigationList)[i]));
        }
        return entries;
    }

    std::filesystem::path m_Root;
};

TEST_F(FileBox, ANullStartShowsTheDataFolderAndTheDriveListHoldsTheRoot)
{
    // The window starts in the data folder when it gets no path, so that folder has to exist
    // before the window lists it.
    std::filesystem::create_directories(Utf8(VorlaEngine::Application::get_dataPath()));
    OpenSaveFileBox* box = Open(nullptr);
    EXPECT_EQ(Utf8(box->Path), Utf8(VorlaEngine::Application::get_dataPath()));
    EXPECT_EQ(Texts(box->DirectoryVertLayout), std::vector<std::string>{"/"});
    EXPECT_FALSE(SelfActive(box->FileTemplate)) << "the template is off again";
    EXPECT_EQ(Utf8((*box->Inputs)[0]->get_text()).find('/'), std::string::npos) << "the path field uses backslashes";
}

TEST_F(FileBox, FoldersComeFirstThenEachPatternsFilesInPatternOrder)
{
    OpenSaveFileBox* box = OpenRoot({"*.png", "a*", "*.lvl"});
    // The folders "gone" and "sub" come first. Then "*.png" gives alpha.png and b.png, "a*" gives
    // a.txt and alpha.png, and "*.lvl" gives c.lvl. A file that matches two patterns is listed
    // twice, so alpha.png shows up in both groups.
    EXPECT_EQ(Texts(box->FilesVertLayout),
              (std::vector<std::string>{"gone", "sub", "alpha.png", "b.png", "a.txt", "alpha.png", "c.lvl"}));
    const std::vector<OpenSaveObj*> rows = Rows(box->FilesVertLayout);
    // Rows 1 and 2 are the last folder and the first file, the two sides of the border between the
    // kinds.
    EXPECT_EQ(rows[1]->ObjType, Game::Scene::FileObjType::Directory);
    EXPECT_EQ(rows[2]->ObjType, Game::Scene::FileObjType::File);

    // Seven rows of 30 fit the area: no scrollbar, and the list takes the area's full width.
    EXPECT_FALSE(box->FilesScrollRect->get_enabled());
    EXPECT_FALSE(SelfActive(box->FilesScrollRect->get_verticalScrollbar()->get_gameObject()));
    auto* list = static_cast<VorlaEngine::RectTransform*>(box->FilesVertLayout->get_transform());
    auto* area = static_cast<VorlaEngine::RectTransform*>(list->get_parent());
    EXPECT_FLOAT_EQ(list->get_rect().width(), area->get_rect().width());
    EXPECT_FLOAT_EQ(list->get_rect().height(), 7 * 30.0f);
}

TEST_F(FileBox, TheHistoryMovesInsideItsBoundsAndGoingSomewhereNewDropsTheForwardPart)
{
    OpenSaveFileBox* box = OpenRoot();
    const std::string root = m_Root.string();
    // The double click makes the history root, root/sub with index 1. The steps after it try both
    // ends: forward from 1 and back from 0 have to leave the folder as it is.
    DoubleClick(Row(box, "sub"));
    EXPECT_EQ(Utf8(box->Path), root + "/sub");
    box->ChangeDir(1);
    EXPECT_EQ(Utf8(box->Path), root + "/sub") << "forward at the last entry";
    box->ChangeDir(-1);
    EXPECT_EQ(Utf8(box->Path), root);
    box->ChangeDir(-1);
    EXPECT_EQ(Utf8(box->Path), root) << "back at the first entry";
    EXPECT_EQ(box->iCurrentNav, 0);
    box->ChangeDir(1);
    EXPECT_EQ(Utf8(box->Path), root + "/sub");
    box->ChangeDir(-1);
    RunFrames(1);
    // The index is back at 0 with root/sub still ahead of it. Going up is a new move, so root/sub
    // is dropped and the parent is appended, which leaves root, parent.
    box->DirUp();
    EXPECT_EQ(History(box), (std::vector<std::string>{root, m_Root.parent_path().string()}));

    box->Refresh(Managed::NewString("/"));
    RunFrames(1);
    EXPECT_FALSE(box->UpButton->get_interactable()) << "no folder above the root";
}

TEST_F(FileBox, AChosenFileReturnsFolderBackslashNameAndResolvesToAPathThatOpens)
{
    OpenSaveFileBox* box = OpenRoot();
    EXPECT_FALSE((*box->Inputs)[1]->get_interactable()) << "the name is not typed in an open window";
    EXPECT_FALSE(box->ActionButton->get_interactable());
    Row(box, "a.txt")->OnPointerClick(nullptr);
    RunFrames(1);
    EXPECT_TRUE(box->ActionButton->get_interactable());
    EXPECT_FALSE((*box->Inputs)[1]->get_interactable());
    box->ActionDone();
    EXPECT_TRUE(box->IsDone);
    // Only the separator before the file name is a backslash; the folder part keeps its forward
    // slashes. Resolve then gives a path with forward slashes throughout, and opening it shows
    // that it names the real file.
    EXPECT_EQ(Utf8(box->ReturnPath), m_Root.string() + "\\a.txt");
    const std::string resolved = Utf8(box->Resolve(true));
    EXPECT_EQ(resolved, m_Root.string() + "/a.txt");
    std::ifstream file(resolved);
    std::string content;
    file >> content;
    EXPECT_EQ(content, "a.txt");
}

TEST_F(FileBox, ClicksWithinTheDoubleClickTimeAreADoubleClick)
{
    OpenSaveFileBox* box = OpenRoot();
    // At 60 frames a second 24 frames are 0.4 s and the 18 used further down are 0.3 s, so the two
    // halves of the test hold the double-click limit between those times.
    DoubleClick(Row(box, "a.txt"), 24);
    EXPECT_FALSE(box->IsDone) << "0.4 s apart: two single clicks";
    box->get_gameObject()->SetActive(true);
    // Lets the earlier clicks grow too old, so the first click of the next pair cannot count as
    // the second half of a double click with the last one.
    RunFrames(24);
    DoubleClick(Row(box, "a.txt"), 18);
    EXPECT_TRUE(box->IsDone) << "0.3 s apart";
    EXPECT_EQ(Utf8(box->ReturnPath), m_Root.string() + "\\a.txt");
}

TEST_F(FileBox, AFolderGoneSinceTheListingShowsTheMessageAndChangesNothingElse)
{
    OpenSaveFileBox* box = OpenRoot({"*.txt", "*.png"});
    const std::vector<std::string> before = Texts(box->FilesVertLayout);
    const std::vector<std::string> history = History(box);
    // The folder is removed behind the window's back: its row is still listed and can be clicked,
    // but reading the folder fails.
    std::filesystem::remove_all(m_Root / "gone");
    DoubleClick(Row(box, "gone"));
    EXPECT_TRUE(SelfActive(box->MessageBoxText->get_transform()->get_parent()->get_gameObject()));
    EXPECT_NE(Utf8(box->MessageBoxText->get_text()).find("gone"), std::string::npos);
    // The failed move has to leave path, rows, history and index together as they were; a history
    // entry for the lost folder would lead back to it later.
    EXPECT_EQ(Utf8(box->Path), m_Root.string());
    EXPECT_EQ(Texts(box->FilesVertLayout), before);
    EXPECT_EQ(History(box), history);
    EXPECT_EQ(box->iCurrentNav, 0);
}

TEST_F(FileBox, ACancelledUploadLogsItsFixedLine)
{
    auto* button =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(button, Managed::NewString("Upload"));
    button->get_transform()->SetParent(m_Scene.mainMenu->get_transform(), false);
    auto* upload = button->AddComponent<Game::Scene::UploadCustomCritter>();
    // The upload opens its window in the data folder, so the folder is made before Init.
    std::filesystem::create_directories(Utf8(VorlaEngine::Application::get_dataPath()));
    upload->Init();
    RunFrames(2);
    auto* box = m_Scene.mainMenu->GetComponentInChildren<OpenSaveFileBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Utf8(box->Path), Utf8(VorlaEngine::Application::get_dataPath()));
    box->ActionCancel();
    // The upload writes its line in a frame after the cancel and not inside ActionCancel, so the
    // capture is put around the frames.
    const std::string log = CaptureReports([&] { RunFrames(2); });
    EXPECT_NE(log.find(Game::Scene::UploadCustomCritter::kCancelledLog), std::string::npos) << log;
}
} // namespace
