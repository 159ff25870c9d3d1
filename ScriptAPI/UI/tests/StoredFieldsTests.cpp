// The toolkit components' stored fields written through script-field serialization and read back,
// with the binary read and with the type-tree-checked read.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "ScriptAPI/Engine/Events/PersistentCall.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/UI/AnimationTriggers.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/EventTrigger.h"
#include "ScriptAPI/UI/EventSystems/PhysicsRaycaster.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"
#include "ScriptAPI/UI/EventSystems/TouchInputModule.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Layout/AspectRatioFitter.h"
#include "ScriptAPI/UI/Layout/CanvasScaler.h"
#include "ScriptAPI/UI/Layout/ContentSizeFitter.h"
#include "ScriptAPI/UI/Layout/GridLayoutGroup.h"
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptAPI/UI/Layout/LayoutElement.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Shadow.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/ToggleGroup.h"
#include "ScriptAPI/UI/tests/GraphicTestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;

// The cast from void* neither adjusts nor checks the pointer, so callers must pass the address of
// the managed object itself.
ScriptingObjectPtr AsScripting(void* object)
{
    return static_cast<ScriptingObjectPtr>(object);
}

// Runs the script-field transfer over the object with a binary writer and returns the result as
// one flat array. The class passed decides which fields are walked, so it must be the object's own
// class. The plain reader gets these bytes with no description beside them and has to walk the
// same class; the checked reader also gets the tree made by Describe.
std::vector<uint8_t> Write(void* object, Managed::Class* klass)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    TransferScriptFields(transfer, AsScripting(object), reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    // Writing has to be completed before the stream length and the blocks are taken below, so that
    // the copy covers the whole stream.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    // The writer keeps the stream in separate blocks of kBlockSize, which are joined here. The
    // position advances a whole block at a time, so dividing it by the block size gives the
    // block's index exactly. If a block were 256 bytes and the stream 600, the copies would be
    // 256, 256 and 88 bytes. An empty stream copies nothing.
    for (size_t at = 0; at < bytes.size(); at += BlockMemoryCacheWriter::kBlockSize)
    {
        // The minimum shortens the last copy to what is left, which keeps it inside the vector
        // when the stream does not fill its final block.
        std::memcpy(bytes.data() + at, blocks.GetCacheBlocks()[at / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - at));
    }
    return bytes;
}

// Walks the same fields as Write, but with a transfer that records their names and types in the
// tree instead of their values. It must be given the same object and class as the Write call whose
// bytes it describes, or the tree and the bytes disagree.
void Describe(void* object, Managed::Class* klass, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    // The fields hang under a root named Base of type MonoBehaviour. ReadChecked opens its root by
    // the same two strings, so both places have to change together.
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, AsScripting(object), reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    transfer.EndField();
}

// Reads the bytes back in the order the class's fields are walked, with no tree to compare
// against. It therefore suits just the class that wrote the bytes; ReadFormer, where the two
// classes differ, goes through ReadChecked instead.
void ReadPlain(void* object, Managed::Class* klass, const std::vector<uint8_t>& bytes)
{
    MemoryCacherRead cacher(bytes, 64);
    BinaryReadTransfer transfer(0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    TransferScriptFields(transfer, AsScripting(object), reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    transfer.GetCachedReader().End();
}

// Reads the bytes with the tree of the writing side as a guide, so the class read into may differ
// from the class written. The ASSERT macros leave just this function when they fail: the caller
// carries on with a component that was not filled, and its own expectations then fail too.
void ReadChecked(void* object, Managed::Class* klass, const TypeTree& tree, const std::vector<uint8_t>& bytes)
{
    MemoryCacherRead cacher(bytes, 64);
    SafeReadTransfer transfer;
    // The reader is given the tree's root and the byte range from 0 to the full size, because the
    // buffer holds one object and nothing else.
    ASSERT_TRUE(transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc));
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    // The root has to be entered before the fields are transferred, since they are described one
    // level below it. If the tree has no such root, the read stops here.
    ASSERT_NE(transfer.BeginField("Base", "MonoBehaviour", nullptr, true), SafeReadTransfer::kNotFound);
    // As a behaviour's load names its level: the fields' former names are looked up under it.
    transfer.SetCurrentTypeName(GetScriptingClassName(reinterpret_cast<ScriptingClassPtr>(klass)));
    // The class named just above is the one being read into, not the one that wrote the bytes. In
    // ReadFormer these differ, and it is the current class that knows which old names its fields
    // once had. The name has to be set before this call, because the fields are looked up during
    // it.
    TransferScriptFields(transfer, AsScripting(object), reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    transfer.EndField();
    transfer.GetCachedReader().End();
}

// Fixture for the round trips. A test sets up a component, ReadBack writes it once and reads it
// into two new ones, and the test runs the same expectations on both, so a difference between the
// two read paths shows up as a failure in one pass of its loop.
class UIStoredFields : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        // The serialization classes are built from the scripting manager's common classes and
        // installed for each test after the base set-up, before the test body transfers its first
        // field.
        SetScriptSerializationClasses(
            MakeScriptSerializationClasses(GetScriptingManager().GetCommonClasses(), nullptr));
    }

    // Reads the bytes into a fresh component of the same class, both ways.
    template <class T>
    std::vector<T*> ReadBack(T* written)
    {
        Managed::Class* klass = Managed::ClassOf<T>();
        // The bytes and the tree are both made from the written component before anything is read,
        // so they describe the same state.
        const std::vector<uint8_t> bytes = Write(written, klass);
        TypeTree tree;
        Describe(written, klass, tree);
        // Both targets are new components holding their class's defaults. A field that is lost on
        // the way keeps its default, which is why the tests mostly store values that differ from
        // the defaults.
        T* plain = Add<T>(NewObject("Plain"));
        T* checked = Add<T>(NewObject("Checked"));
        ReadPlain(plain, klass, bytes);
        ReadChecked(checked, klass, tree, bytes);
        // The plainly read component comes first and the checked one second, which tells which
        // read failed when just one pass of a test's loop reports an error.
        return {plain, checked};
    }
};

TEST_F(UIStoredFields, AnEventSystemKeepsItsSettings)
{
    GameObject* first = NewObject("FirstSelected");
    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));
    system->set_firstSelectedGameObject(first);
    system->set_sendNavigationEvents(false);
    system->set_pixelDragThreshold(12);
    for (EventSystem* read : ReadBack(system))
    {
        // The reference is expected to lead back to the very same object: what is stored is a link
        // to it, not a copy of it.
        EXPECT_EQ(read->get_firstSelectedGameObject(), first);
        EXPECT_FALSE(read->get_sendNavigationEvents());
        EXPECT_EQ(read->get_pixelDragThreshold(), 12);
    }
}

TEST_F(UIStoredFields, AnEventTriggerKeepsItsEntries)
{
    EventTrigger* trigger = Add<EventTrigger>(NewObject("Trigger"));
    // The list is made here, so the trigger holds exactly the two entries added below and the
    // count of 2 can be checked exactly.
    trigger->delegates = Managed::NewList<EventTrigger::Entry*>();
    for (EventTriggerType kind : {EventTriggerType::PointerDown, EventTriggerType::Cancel})
    {
        auto* entry =
            reinterpret_cast<EventTrigger::Entry*>(Managed::NewObject(Managed::ClassOf<EventTrigger::Entry>()));
        // The object is allocated first and constructed in a second step. The constructor has to
        // run before the event kind is assigned, so that it cannot overwrite it.
        EventTrigger::Entry::Construct(entry);
        entry->eventID = kind;
        trigger->delegates->Add(entry);
    }
    for (EventTrigger* read : ReadBack(trigger))
    {
        // These two are assertions because the lines below index into the list: a null or short
        // list has to end the test before it is dereferenced.
        ASSERT_NE(read->delegates, nullptr);
        ASSERT_EQ(read->delegates->Count(), 2);
        EXPECT_EQ((*read->delegates)[0]->eventID, EventTriggerType::PointerDown);
        EXPECT_EQ((*read->delegates)[1]->eventID, EventTriggerType::Cancel);
        // No callback was assigned by the test, so this checks that an entry without listeners
        // still reads back with an event object rather than null.
        EXPECT_NE((*read->delegates)[0]->callback, nullptr);
        EXPECT_NE((*read->delegates)[1]->callback, nullptr);
    }
}

TEST_F(UIStoredFields, TheInputModulesAndRaycastersKeepTheirSettings)
{
    // The modules read back live beside an event system, as in a scene.
    GameObject* holder = NewObject("EventSystem");
    // The event system is added before the modules that share its object, so it is already there
    // when they arrive.
    Add<EventSystem>(holder);
    StandaloneInputModule* standalone = Add<StandaloneInputModule>(holder);
    // The four names differ from the defaults checked in the next test, so a name that was not
    // restored cannot pass for one that was.
    standalone->set_horizontalAxis(Managed::NewString("Steer"));
    standalone->set_verticalAxis(Managed::NewString("Climb"));
    standalone->set_submitButton(Managed::NewString("Fire1"));
    standalone->set_cancelButton(Managed::NewString("Fire2"));
    standalone->set_inputActionsPerSecond(2.5f);
    standalone->set_allowActivationOnMobileDevice(true);
    TouchInputModule* touch = Add<TouchInputModule>(holder);
    touch->set_allowActivationOnStandalone(true);
    PhysicsRaycaster* raycaster = Add<PhysicsRaycaster>(NewObject("Raycaster"));
    LayerMask mask;
    // 0x500 has bits 8 and 10 set. Two separate bits above the lowest byte show that the mask
    // comes back as a whole number and not cut down to one byte.
    mask.m_Mask = 0x500;
    raycaster->set_eventMask(mask);
    Physics2DRaycaster* raycaster2D = Add<Physics2DRaycaster>(NewObject("Raycaster2D"));
    // The same variable is used again for the second raycaster. The first one is still expected to
    // read 0x500, so this assignment must not reach it.
    mask.m_Mask = 0x3;
    raycaster2D->set_eventMask(mask);

    // The round trips run inside the capture because adding the read-back components is what logs.
    // The expectations stand inside as well, since the components are returned by ReadBack there.
    const std::string logged = Logged(
        [&]
        {
            for (StandaloneInputModule* read : ReadBack(standalone))
            {
                EXPECT_EQ(Managed::ToUtf8(read->get_horizontalAxis()), "Steer");
                EXPECT_EQ(Managed::ToUtf8(read->get_verticalAxis()), "Climb");
                EXPECT_EQ(Managed::ToUtf8(read->get_submitButton()), "Fire1");
                EXPECT_EQ(Managed::ToUtf8(read->get_cancelButton()), "Fire2");
                EXPECT_EQ(read->get_inputActionsPerSecond(), 2.5f);
                EXPECT_TRUE(read->get_allowActivationOnMobileDevice());
            }
            for (TouchInputModule* read : ReadBack(touch))
            {
                EXPECT_TRUE(read->get_allowActivationOnStandalone());
            }
            for (PhysicsRaycaster* read : ReadBack(raycaster))
            {
                EXPECT_EQ(read->get_eventMask().m_Mask, 0x500);
            }
            for (Physics2DRaycaster* read : ReadBack(raycaster2D))
            {
                EXPECT_EQ(read->get_eventMask().m_Mask, 0x3);
            }
        });
    // The read-back modules sit on objects without an event system: enabling them raises the
    // missing event system, once each, and disabling them raises nothing more.
    EXPECT_NE(logged.find("NullReferenceException"), std::string::npos) << logged;
}

// No serialization takes place here. The test pins the values a new module starts with, which are
// also what a field would show in the round trip above if its stored value were not applied.
TEST_F(UIStoredFields, TheStandaloneModuleStartsWithTheInputManagersDefaultNames)
{
    GameObject* holder = NewObject("EventSystem");
    Add<EventSystem>(holder);
    StandaloneInputModule* module = Add<StandaloneInputModule>(holder);
    EXPECT_EQ(Managed::ToUtf8(module->get_horizontalAxis()), "Horizontal");
    EXPECT_EQ(Managed::ToUtf8(module->get_verticalAxis()), "Vertical");
    EXPECT_EQ(Managed::ToUtf8(module->get_submitButton()), "Submit");
    EXPECT_EQ(Managed::ToUtf8(module->get_cancelButton()), "Cancel");
    EXPECT_EQ(module->get_inputActionsPerSecond(), 10.0f);
    EXPECT_FALSE(module->get_allowActivationOnMobileDevice());
    EXPECT_FALSE(Add<TouchInputModule>(holder)->get_allowActivationOnStandalone());
}

// Stored floats read back bit for bit, NaN included.
void ExpectSame(float read, float written)
{
    // A NaN is unequal to every number, itself included, so an equality check would fail even when
    // the right value came back. If a NaN was written, the check is that a NaN was read.
    if (std::isnan(written))
    {
        EXPECT_TRUE(std::isnan(read));
    }
    else
    {
        EXPECT_EQ(read, written);
    }
}

// Infinity, unlike NaN, equals itself, so the tests compare it and its negative directly and keep
// ExpectSame for the NaN fields.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The values include a NaN spacing, an infinite and a negative cell size and a negative count.
// They are expected back exactly as set, so neither the setters nor the reads may clamp or replace
// them.
TEST_F(UIStoredFields, LayoutGroupsKeepTheirSettingsEvenUnusableOnes)
{
    using namespace VorlaEngine::UI;
    auto* row = Add<HorizontalLayoutGroup>(NewObject("Row"));
    // The four numbers are all different, so sides that were swapped would be noticed: the left
    // side is expected to be 1 and the bottom 4.
    row->set_padding(RectOffset::New(1, 2, 3, 4));
    row->set_childAlignment(TextAnchor::LowerRight);
    row->set_spacing(kNaN);
    row->set_childForceExpandHeight(false);
    for (HorizontalLayoutGroup* read : ReadBack(row))
    {
        ASSERT_NE(read->get_padding(), nullptr);
        EXPECT_EQ(read->get_padding()->get_left(), 1);
        EXPECT_EQ(read->get_padding()->get_bottom(), 4);
        EXPECT_EQ(read->get_childAlignment(), TextAnchor::LowerRight);
        ExpectSame(read->get_spacing(), kNaN);
        // The width flag was not touched above, so this checks that a default survives beside its
        // changed neighbour and that the two flags are not mixed up.
        EXPECT_TRUE(read->get_childForceExpandWidth());
        EXPECT_FALSE(read->get_childForceExpandHeight());
    }

    auto* grid = Add<GridLayoutGroup>(NewObject("Grid"));
    grid->set_startCorner(GridLayoutGroup::Corner::LowerLeft);
    grid->set_startAxis(GridLayoutGroup::Axis::Vertical);
    grid->set_cellSize(Vector2{kInf, -3});
    grid->set_spacing(Vector2{5, 6});
    grid->set_constraint(GridLayoutGroup::Constraint::FixedRowCount);
    grid->set_constraintCount(-2);
    for (GridLayoutGroup* read : ReadBack(grid))
    {
        EXPECT_EQ(read->get_startCorner(), GridLayoutGroup::Corner::LowerLeft);
        EXPECT_EQ(read->get_startAxis(), GridLayoutGroup::Axis::Vertical);
        EXPECT_EQ(read->get_cellSize().x, kInf);
        EXPECT_EQ(read->get_cellSize().y, -3);
        EXPECT_EQ(read->get_spacing().y, 6);
        EXPECT_EQ(read->get_constraint(), GridLayoutGroup::Constraint::FixedRowCount);
        EXPECT_EQ(read->get_constraintCount(), -2);
    }
}

// Each component has some fields set and others left alone, so the test covers changed values and
// defaults together.
TEST_F(UIStoredFields, LayoutElementsAndFittersKeepTheirSettings)
{
    using namespace VorlaEngine::UI;
    auto* element = Add<LayoutElement>(NewObject("Element"));
    element->set_ignoreLayout(true);
    element->set_minWidth(10);
    element->set_preferredHeight(kNaN);
    element->set_flexibleWidth(-kInf);
    for (LayoutElement* read : ReadBack(element))
    {
        EXPECT_TRUE(read->get_ignoreLayout());
        EXPECT_EQ(read->get_minWidth(), 10);
        // The minimum height was not set, and -1 is the value it starts with. It must come back as
        // -1 and not as 0 or as the neighbouring width's 10.
        EXPECT_EQ(read->get_minHeight(), -1);
        ExpectSame(read->get_preferredHeight(), kNaN);
        EXPECT_EQ(read->get_flexibleWidth(), -kInf);
    }

    auto* content = Add<ContentSizeFitter>(NewObject("Content"));
    content->set_verticalFit(ContentSizeFitter::FitMode::MinSize);
    for (ContentSizeFitter* read : ReadBack(content))
    {
        EXPECT_EQ(read->get_horizontalFit(), ContentSizeFitter::FitMode::Unconstrained);
        EXPECT_EQ(read->get_verticalFit(), ContentSizeFitter::FitMode::MinSize);
    }

    auto* aspect = Add<AspectRatioFitter>(NewObject("Aspect"));
    aspect->set_aspectMode(AspectRatioFitter::AspectMode::EnvelopeParent);
    // A ratio of 0 is stored as it is: the component must keep it, whatever the layout later makes
    // of it.
    aspect->set_aspectRatio(0);
    for (AspectRatioFitter* read : ReadBack(aspect))
    {
        EXPECT_EQ(read->get_aspectMode(), AspectRatioFitter::AspectMode::EnvelopeParent);
        EXPECT_EQ(read->get_aspectRatio(), 0);
    }
}

// Every property set here is read back, with a NaN, an infinity, a negative and two zeros among
// them. The reads have to return the stored settings and not a corrected form of them.
TEST_F(UIStoredFields, ACanvasScalerKeepsItsPolicy)
{
    using VorlaEngine::UI::CanvasScaler;
    auto* scaler = Add<CanvasScaler>(NewObject("Scaler"));
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    scaler->set_referencePixelsPerUnit(kNaN);
    scaler->set_scaleFactor(3);
    scaler->set_referenceResolution(Vector2{0, 600});
    scaler->set_screenMatchMode(CanvasScaler::ScreenMatchMode::Shrink);
    scaler->set_matchWidthOrHeight(0.25f);
    scaler->set_physicalUnit(CanvasScaler::Unit::Picas);
    scaler->set_fallbackScreenDPI(-5);
    scaler->set_defaultSpriteDPI(0);
    scaler->set_dynamicPixelsPerUnit(kInf);
    for (CanvasScaler* read : ReadBack(scaler))
    {
        EXPECT_EQ(read->get_uiScaleMode(), CanvasScaler::ScaleMode::ConstantPhysicalSize);
        ExpectSame(read->get_referencePixelsPerUnit(), kNaN);
        EXPECT_EQ(read->get_scaleFactor(), 3);
        EXPECT_EQ(read->get_referenceResolution().x, 0);
        EXPECT_EQ(read->get_referenceResolution().y, 600);
        EXPECT_EQ(read->get_screenMatchMode(), CanvasScaler::ScreenMatchMode::Shrink);
        EXPECT_EQ(read->get_matchWidthOrHeight(), 0.25f);
        EXPECT_EQ(read->get_physicalUnit(), CanvasScaler::Unit::Picas);
        EXPECT_EQ(read->get_fallbackScreenDPI(), -5);
        EXPECT_EQ(read->get_defaultSpriteDPI(), 0);
        EXPECT_EQ(read->get_dynamicPixelsPerUnit(), kInf);
    }
}

// The fields of a graphic and of a graphic raycaster as older scenes stored them.
class FormerGraphicFields : public MonoBehaviour
{
public:
    // This class stands for an old layout. The test expects m_Mat to arrive in the graphic's
    // m_Material, and m_Color in the value that get_color returns.
    Material* m_Mat;
    Color m_Color;
};

// Old layout of the raycaster's two settings, read into a GraphicRaycaster. It uses that class's
// own enum, so what is tested is the change of name and not a change of type.
class FormerRaycasterFields : public MonoBehaviour
{
public:
    bool ignoreReversedGraphics;
    VorlaEngine::UI::GraphicRaycaster::BlockingObjects blockingObjects;
};

// Registration happens while this static is initialised, and the tests then reach the class
// through ClassOf rather than through this pointer. The strings are the stored field names, so
// they must keep the old spelling even if the C++ members are renamed.
Managed::Class* const s_FormerGraphicFields =
    Managed::ClassBuilder<FormerGraphicFields>("Assembly-CSharp.dll", "", "UIFormerGraphicFields")
        .Parent<MonoBehaviour>()
        .Field<&FormerGraphicFields::m_Mat>("m_Mat")
        .Field<&FormerGraphicFields::m_Color>("m_Color")
        .Register();

Managed::Class* const s_FormerRaycasterFields =
    Managed::ClassBuilder<FormerRaycasterFields>("Assembly-CSharp.dll", "", "UIFormerRaycasterFields")
        .Parent<MonoBehaviour>()
        .Field<&FormerRaycasterFields::ignoreReversedGraphics>("ignoreReversedGraphics")
        .Field<&FormerRaycasterFields::blockingObjects>("blockingObjects")
        .Register();

// Old layout of an image, with its sprite under the name m_Frame. The test expects the reference
// to arrive where get_sprite finds it.
class FormerImageFields : public MonoBehaviour
{
public:
    Sprite* m_Frame;
};

Managed::Class* const s_FormerImageFields =
    Managed::ClassBuilder<FormerImageFields>("Assembly-CSharp.dll", "", "UIFormerImageFields")
        .Parent<MonoBehaviour>()
        .Field<&FormerImageFields::m_Frame>("m_Frame")
        .Register();

// Writes `former` and reads it, checked against its own tree, into `current`.
void ReadFormer(void* former, Managed::Class* formerClass, void* current, Managed::Class* currentClass)
{
    // Bytes and tree both come from the former class. The plain read is left out here, because
    // without a tree it has no names by which to match the old fields to the new ones.
    const std::vector<uint8_t> bytes = Write(former, formerClass);
    TypeTree tree;
    Describe(former, formerClass, tree);
    ReadChecked(current, currentClass, tree, bytes);
}

TEST_F(UIStoredFields, FormerFieldNamesLoadIntoTheirNewFields)
{
    using namespace VorlaEngine::UI;
    auto* formerGraphic = Add<FormerGraphicFields>(NewObject("FormerGraphic"));
    // The shared default material gives the old field a real object to refer to, so the result can
    // be compared by identity.
    formerGraphic->m_Mat = Graphic::get_defaultGraphicMaterial();
    formerGraphic->m_Color = Color(0.25f, 0.5f, 0.75f, 1.0f);
    auto* graphic = Add<PlainGraphic>(NewRectObject("Graphic"));
    ReadFormer(formerGraphic, Managed::ClassOf<FormerGraphicFields>(), graphic, Managed::ClassOf<PlainGraphic>());
    EXPECT_EQ(graphic->m_Material, Graphic::get_defaultGraphicMaterial());
    EXPECT_EQ(graphic->get_color(), Color(0.25f, 0.5f, 0.75f, 1.0f));

    auto* formerRaycaster = Add<FormerRaycasterFields>(NewObject("FormerRaycaster"));
    // A new raycaster ignores reversed graphics, as a later test checks, so false here proves that
    // the stored value was loaded.
    formerRaycaster->ignoreReversedGraphics = false;
    formerRaycaster->blockingObjects = GraphicRaycaster::BlockingObjects::All;
    auto* raycaster = Add<GraphicRaycaster>(NewRectObject("Raycaster"));
    ReadFormer(formerRaycaster, Managed::ClassOf<FormerRaycasterFields>(), raycaster,
               Managed::ClassOf<GraphicRaycaster>());
    EXPECT_FALSE(raycaster->get_ignoreReversedGraphics());
    EXPECT_EQ(raycaster->get_blockingObjects(), GraphicRaycaster::BlockingObjects::All);

    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, 4, 4);
    // The sprite covers the whole 4 by 4 texture. A real sprite is needed, since a reference that
    // failed to load would look the same as a stored null.
    Sprite* sprite = Sprite::Create(texture, Rect(0, 0, 4, 4), Vector2(0.5f, 0.5f), 100, 0, SpriteMeshType::FullRect);
    auto* formerImage = Add<FormerImageFields>(NewObject("FormerImage"));
    formerImage->m_Frame = sprite;
    auto* image = Add<Image>(NewRectObject("Image"));
    ReadFormer(formerImage, Managed::ClassOf<FormerImageFields>(), image, Managed::ClassOf<Image>());
    EXPECT_EQ(image->get_sprite(), sprite);
    // The sprite is destroyed before the texture it was cut from, and both after the image has
    // been checked.
    VorlaEngine::Object::DestroyImmediate(sprite);
    VorlaEngine::Object::DestroyImmediate(texture);
}

TEST_F(UIStoredFields, GraphicsMasksAndEffectsKeepTheirSettingsEvenUnusableOnes)
{
    using namespace VorlaEngine::UI;
    auto* image = Add<RawImage>(NewRectObject("Image"));
    // A rectangle mixing NaN, a negative, infinity and an ordinary number shows that each part is
    // stored by itself: the bad ones must not spread to their neighbours.
    image->set_uvRect(Rect(kNaN, -1, kInf, 2));
    image->set_color(Color(1, 0, 0, 0.5f));
    for (RawImage* read : ReadBack(image))
    {
        ExpectSame(read->get_uvRect().x(), kNaN);
        EXPECT_EQ(read->get_uvRect().y(), -1);
        EXPECT_EQ(read->get_uvRect().width(), kInf);
        EXPECT_EQ(read->get_color(), Color(1, 0, 0, 0.5f));
        // No texture was assigned, so this covers a null reference: it has to come back as null.
        EXPECT_EQ(read->get_texture(), nullptr);
    }

    auto* filled = Add<Image>(NewRectObject("Filled"));
    // Fill settings are stored as independent fields here, so the enums, the origin, the amount
    // and the three flags are each expected back unchanged.
    filled->set_type(Image::Type::Filled);
    filled->set_fillMethod(Image::FillMethod::Radial90);
    filled->set_fillOrigin(3);
    filled->set_fillAmount(0.25f);
    filled->set_fillClockwise(false);
    filled->set_fillCenter(false);
    filled->set_preserveAspect(true);
    for (Image* read : ReadBack(filled))
    {
        EXPECT_EQ(read->get_type(), Image::Type::Filled);
        EXPECT_EQ(read->get_fillMethod(), Image::FillMethod::Radial90);
        EXPECT_EQ(read->get_fillOrigin(), 3);
        EXPECT_EQ(read->get_fillAmount(), 0.25f);
        EXPECT_FALSE(read->get_fillClockwise());
        EXPECT_FALSE(read->get_fillCenter());
        EXPECT_TRUE(read->get_preserveAspect());
    }

    auto* mask = Add<Mask>(NewRectObject("Mask"));
    mask->set_showMaskGraphic(false);
    for (Mask* read : ReadBack(mask))
    {
        EXPECT_FALSE(read->get_showMaskGraphic());
    }

    auto* outline = Add<Outline>(NewRectObject("Outline"));
    outline->set_effectColor(Color(kNaN, 0, 0, 1));
    outline->set_effectDistance(Vector2(2, -3));
    outline->set_useGraphicAlpha(false);
    for (Outline* read : ReadBack(outline))
    {
        ExpectSame(read->get_effectColor().r, kNaN);
        EXPECT_EQ(read->get_effectDistance(), Vector2(2, -3));
        EXPECT_FALSE(read->get_useGraphicAlpha());
    }

    auto* raycaster = Add<GraphicRaycaster>(NewRectObject("Raycaster"));
    EXPECT_TRUE(raycaster->get_ignoreReversedGraphics());
    // The enum is made from a raw integer and compared as one below. The stored number has to come
    // back as it is, without being mapped to a named value.
    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects(7));
    for (GraphicRaycaster* read : ReadBack(raycaster))
    {
        EXPECT_EQ(int32_t(read->get_blockingObjects()), 7);
        // The blocking mask was left at its default. As a signed integer with all bits set it
        // reads as -1, which selects every layer.
        EXPECT_EQ(read->m_BlockingMask.m_Mask, -1);
    }
}
} // namespace
} // namespace UITesting

namespace UITesting
{
namespace
{
// Covers the controls with nested data: structs, references to other objects, and events with
// their listeners. The references on the read-back controls are expected to point at the same
// objects as the original's, even where those are the original's own children.
TEST_F(UIStoredFields, ControlsKeepTheirNavigationLooksListenersAndGroup)
{
    using namespace VorlaEngine::UI;
    Button* neighbour = Add<Button>(NewRectObject("Neighbour"));
    Button* button = Add<Button>(NewRectObject("Button"));
    Navigation navigation;
    navigation.m_Mode = Navigation::Mode::Explicit;
    navigation.m_SelectOnLeft = neighbour;
    navigation.m_SelectOnDown = neighbour;
    button->set_navigation(navigation);
    // Starting from the default block, three members are changed. The comparison of whole blocks
    // below therefore checks changed and unchanged members at once.
    ColorBlock colors = ColorBlock::get_defaultColorBlock();
    colors.m_PressedColor = Color(0.25f, 0.5f, 0.75f, 1.0f);
    colors.m_ColorMultiplier = 2.0f;
    colors.m_FadeDuration = 0.3f;
    button->set_colors(colors);
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, 4, 4);
    // Each call cuts a 2 by 2 piece from the bottom row of the 4 by 4 texture. With x at 0 and 2
    // the pieces lie side by side, giving two distinct sprites, so a swap of the highlighted and
    // pressed ones would be noticed.
    auto sprite = [texture](float x)
    {
        return Sprite::Create(texture, Rect(x, 0, 2, 2), Vector2(0.5f, 0.5f), 100, 0, SpriteMeshType::FullRect);
    };
    SpriteState sprites;
    sprites.m_HighlightedSprite = sprite(0);
    sprites.m_PressedSprite = sprite(2);
    button->set_spriteState(sprites);
    button->set_transition(Selectable::Transition::SpriteSwap);
    button->get_animationTriggers()->set_pressedTrigger(Managed::NewString("Squash"));
    // The stored click listener hides a panel.
    GameObject* panel = NewObject("Panel");
    auto* call =
        reinterpret_cast<Events::PersistentCall*>(Managed::NewObject(Managed::ClassOf<Events::PersistentCall>()));
    // The call has to be constructed before it is filled in, because the argument written below
    // lies in an object that this code does not create itself.
    Events::PersistentCall::Construct(call);
    call->m_Target = panel;
    call->m_MethodName = Managed::NewString("SetActive");
    call->m_Mode = Events::PersistentListenerMode::Bool;
    call->m_Arguments->m_BoolArgument = false;
    button->get_onClick()->m_PersistentCalls->m_Calls->Add(call);

    for (Button* read : ReadBack(button))
    {
        EXPECT_EQ(read->get_navigation(), navigation);
        EXPECT_EQ(read->get_colors(), colors);
        EXPECT_EQ(read->get_spriteState(), sprites);
        EXPECT_EQ(read->get_spriteState().m_DisabledSprite, nullptr);
        EXPECT_EQ(read->get_transition(), Selectable::Transition::SpriteSwap);
        EXPECT_EQ(Managed::ToUtf8(read->get_animationTriggers()->get_pressedTrigger()), "Squash");
        // The panel is shown again before each click, because the click of the previous pass hid
        // it. Without this the second pass would succeed even if its listener did nothing.
        panel->SetActive(true);
        PointerEventData* click = PointerEventData::New(nullptr);
        // Clicking tests the stored listener by its effect: the target, the method name, the mode
        // and the false argument all have to be restored for SetActive(false) to reach the panel.
        read->OnPointerClick(click);
        EXPECT_FALSE(panel->get_activeInHierarchy());
    }
    // Two sprites were made and the disabled one stayed null, so two are destroyed, followed by
    // the texture they share.
    VorlaEngine::Object::DestroyImmediate(sprites.m_HighlightedSprite);
    VorlaEngine::Object::DestroyImmediate(sprites.m_PressedSprite);
    VorlaEngine::Object::DestroyImmediate(texture);

    ToggleGroup* group = Add<ToggleGroup>(NewObject("Group"));
    group->set_allowSwitchOff(true);
    Toggle* toggle = Add<Toggle>(NewRectObject("Toggle"));
    toggle->set_group(group);
    toggle->set_isOn(true);
    for (Toggle* read : ReadBack(toggle))
    {
        EXPECT_EQ(read->get_group(), group);
        EXPECT_TRUE(read->get_isOn());
    }
    for (ToggleGroup* read : ReadBack(group))
    {
        EXPECT_TRUE(read->get_allowSwitchOff());
    }

    GameObject* sliderObject = NewRectObject("Slider");
    auto* fill = static_cast<RectTransform*>(NewRectObject("Fill", sliderObject)->get_transform());
    auto* handle = static_cast<RectTransform*>(NewRectObject("Handle", sliderObject)->get_transform());
    Slider* slider = Add<Slider>(sliderObject);
    slider->set_fillRect(fill);
    slider->set_handleRect(handle);
    slider->set_direction(Slider::Direction::TopToBottom);
    slider->set_minValue(-4);
    slider->set_maxValue(12);
    slider->set_wholeNumbers(true);
    // 7 is a whole number within the range from -4 to 12, so neither the limits nor the
    // whole-number setting gives a reason to alter it, and exactly 7 is expected back.
    slider->Set(7);
    for (Slider* read : ReadBack(slider))
    {
        EXPECT_EQ(read->get_fillRect(), fill);
        EXPECT_EQ(read->get_handleRect(), handle);
        EXPECT_EQ(read->get_direction(), Slider::Direction::TopToBottom);
        EXPECT_EQ(read->get_minValue(), -4.0f);
        EXPECT_EQ(read->get_maxValue(), 12.0f);
        EXPECT_TRUE(read->get_wholeNumbers());
        EXPECT_EQ(read->get_value(), 7.0f);
        EXPECT_NE(read->get_onValueChanged(), nullptr);
    }

    GameObject* barObject = NewRectObject("Scrollbar");
    auto* barHandle = static_cast<RectTransform*>(NewRectObject("Handle", barObject)->get_transform());
    Scrollbar* scrollbar = Add<Scrollbar>(barObject);
    scrollbar->set_handleRect(barHandle);
    scrollbar->set_direction(Scrollbar::Direction::BottomToTop);
    scrollbar->set_size(0.35f);
    scrollbar->set_numberOfSteps(4);
    scrollbar->Set(0.6f);
    for (Scrollbar* read : ReadBack(scrollbar))
    {
        EXPECT_EQ(read->get_handleRect(), barHandle);
        EXPECT_EQ(read->get_direction(), Scrollbar::Direction::BottomToTop);
        EXPECT_EQ(read->get_size(), 0.35f);
        EXPECT_EQ(read->get_numberOfSteps(), 4);
        // Four steps spread evenly over 0 to 1 lie at 0, 1/3, 2/3 and 1, and 0.6 falls between two
        // of them. Reading the field itself compares the stored number, free of any snapping to a
        // step.
        EXPECT_EQ(read->m_Value, 0.6f);
        EXPECT_NE(read->get_onValueChanged(), nullptr);
    }

    GameObject* viewObject = NewRectObject("View");
    auto* content = static_cast<RectTransform*>(NewRectObject("Content", viewObject)->get_transform());
    Scrollbar* vertical = Add<Scrollbar>(NewRectObject("Vertical"));
    ScrollRect* scroll = Add<ScrollRect>(viewObject);
    scroll->set_content(content);
    scroll->set_horizontal(false);
    scroll->set_movementType(ScrollRect::MovementType::Clamped);
    scroll->set_elasticity(0.25f);
    scroll->set_inertia(false);
    scroll->set_decelerationRate(0.5f);
    scroll->set_scrollSensitivity(3.0f);
    // The scrollbar from the block above serves as the horizontal one, so it has to stay alive
    // until these checks are done. Two different scrollbars make a mix-up of the two references
    // visible.
    scroll->set_horizontalScrollbar(scrollbar);
    scroll->set_verticalScrollbar(vertical);
    for (ScrollRect* read : ReadBack(scroll))
    {
        EXPECT_EQ(read->get_content(), content);
        EXPECT_FALSE(read->get_horizontal());
        // The vertical flag was not set, so it must still be true next to the horizontal one that
        // was switched off.
        EXPECT_TRUE(read->get_vertical());
        EXPECT_EQ(read->get_movementType(), ScrollRect::MovementType::Clamped);
        EXPECT_EQ(read->get_elasticity(), 0.25f);
        EXPECT_FALSE(read->get_inertia());
        EXPECT_EQ(read->get_decelerationRate(), 0.5f);
        EXPECT_EQ(read->get_scrollSensitivity(), 3.0f);
        EXPECT_EQ(read->get_horizontalScrollbar(), scrollbar);
        EXPECT_EQ(read->get_verticalScrollbar(), vertical);
        EXPECT_NE(read->get_onValueChanged(), nullptr);
    }
}

TEST_F(UIStoredFields, AnInputFieldKeepsItsSettingsLabelAndText)
{
    using VorlaEngine::UI::InputField;
    GameObject* object = NewRectObject("Field");
    auto* label = Add<VorlaEngine::UI::Text>(NewRectObject("Text", object));
    auto* placeholder = Add<VorlaEngine::UI::Image>(NewRectObject("Placeholder", object));
    InputField* field = Add<InputField>(object);
    field->set_textComponent(label);
    field->set_placeholder(placeholder);
    // The input type, keyboard and validation checked below are not set directly anywhere in this
    // test; they come with the Pin type. The type itself is expected to read Custom, since the
    // field is changed further after this line, while those three settings stay.
    field->set_contentType(InputField::ContentType::Pin);
    field->set_lineType(InputField::LineType::MultiLineSubmit);
    field->set_asteriskChar(u'#');
    field->set_shouldHideMobileInput(true);
    field->set_characterLimit(6);
    field->set_selectionColor(Color(0.25f, 0.5f, 0.75f, 1));
    field->set_caretBlinkRate(3.5f);
    // The text comes after the limit and the content type. Four digits fit a limit of 6 and
    // integer validation, so the text has no reason to be cut or filtered.
    field->set_text(Managed::NewString("1234"));
    for (InputField* read : ReadBack(field))
    {
        EXPECT_EQ(read->get_textComponent(), label);
        EXPECT_EQ(read->get_placeholder(), placeholder);
        EXPECT_EQ(read->get_contentType(), InputField::ContentType::Custom);
        EXPECT_EQ(read->get_inputType(), InputField::InputType::Password);
        EXPECT_EQ(read->get_keyboardType(), TouchScreenKeyboardType::NumberPad);
        EXPECT_EQ(read->get_characterValidation(), InputField::CharacterValidation::Integer);
        EXPECT_EQ(read->get_lineType(), InputField::LineType::MultiLineSubmit);
        EXPECT_EQ(read->get_asteriskChar(), u'#');
        // This flag and the text below are read from the fields themselves, so the check is on
        // what was stored and not on what a getter makes of it.
        EXPECT_TRUE(read->m_HideMobileInput);
        EXPECT_EQ(read->get_characterLimit(), 6);
        EXPECT_EQ(read->get_selectionColor(), Color(0.25f, 0.5f, 0.75f, 1));
        EXPECT_EQ(read->get_caretBlinkRate(), 3.5f);
        EXPECT_EQ(Managed::ToUtf8(read->m_Text), "1234");
        // The test added no listeners to either event, so these check that both events exist after
        // reading and can take listeners without a null check.
        EXPECT_NE(read->get_onEndEdit(), nullptr);
        EXPECT_NE(read->get_onValueChange(), nullptr);
    }
}
} // namespace
} // namespace UITesting
