// The GUI layer: which elements it draws and in what order, and which one its hit test answers, over
// the element set that follows the elements' enabled state one layer render late.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An element whose screen rect is fixed pixels inside the camera's rect; drawing logs its name.
class RectElement final : public GUIElement
{
public:
    // The label is only handed to the base class; name, rect and log are filled in afterwards by
    // the fixture's AddElement.
    explicit RectElement(MemLabelIdentifier label)
        : GUIElement(label)
    {
    }

    // Dereferences log without a check, so log must be set before the element can be drawn.
    // AddElement sets it before it enables the element.
    void RenderGUIElement(const Rectf&) override { log->push_back(name); }

    // Ignores the camera rect passed in, so the numbers in a test are the pixels that the layer's
    // hit test compares against.
    Rectf GetScreenRect(const Rectf&) override { return rect; }

    std::string name;
    Rectf rect;
    std::vector<std::string>* log = nullptr;

protected:
    // Protected, so an element can't be a local variable or be deleted directly; the tests let
    // DestroyObjectChecked end its life.
    ~RectElement() override = default;
};

// Owns the game objects a test creates and gives the camera a window of known size, so element
// rects and hit points share one pixel space.
class GUILayerTest : public testing::Test
{
protected:
    GUILayerTest()
    {
        Vorla::GameObject& cameraObject =
            CreateGameObjectWithComponents("Camera", "Transform", "Camera", "GUILayer", nullptr);
        m_Objects.push_back(&cameraObject);
        camera = static_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
        layer = static_cast<GUILayer*>(cameraObject.FindComponentOfExactClass(GUILayer::kClassID));
        // The window rect belongs to the global render manager, so the old value is kept here
        // before it is overwritten and put back in the destructor.
        m_Window = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 100.0f, 100.0f));
    }

    ~GUILayerTest() override
    {
        // Newest first: the elements' objects go before the camera object, which the constructor
        // stored first.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            DestroyObjectChecked(*it, true);
        }
        // Enabled-state changes reach the element set late. Applying them here keeps what the
        // destroyed elements left pending from spilling into the next test. The accessor may
        // return null, hence the check.
        if (GUIElementSet* set = GetGUIElementSet())
        {
            set->ApplyPendingChanges();
        }
        GetRenderManager().SetWindowRect(m_Window);
    }

    // An enabled element at local depth z covering `rect` of the 100 x 100 window.
    RectElement& AddElement(const char* name, const Rectf& rect, float z, uint32_t layerIndex = 0)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", nullptr);
        m_Objects.push_back(&object);
        // The index picks the bit of the camera's culling mask that decides whether the element is
        // drawn.
        object.SetLayer(layerIndex);
        static_cast<Transform*>(object.GetTransform())->SetLocalPosition(Vector3f(0.0f, 0.0f, z));
        auto& element = *static_cast<RectElement*>(ProduceObject<RectElement>(kMemDefault, 0));
        element.name = name;
        element.rect = rect;
        element.log = &log;
        Object::AssignNewInstanceID(element);
        object.AttachComponent(element);
        // Switching off and then on gives a real change of state whatever the element started
        // with. It comes last, when name, rect, log, instance id and game object are all in place,
        // because the element set follows this state.
        element.SetEnabled(false);
        element.SetEnabled(true);
        return element;
    }

    // Returns the names in draw order for this one render, since the log is emptied first.
    // Rendering also brings pending enables and disables into the element set, so tests call it
    // before they expect a hit.
    std::vector<std::string> Render()
    {
        log.clear();
        layer->RenderGUILayer();
        return log;
    }

    // Works on the element set as the last render left it; a hit test does not pull in pending
    // changes itself.
    GUIElement* Hit(float x, float y) { return layer->HitTest(Vector2f(x, y)); }

    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
    std::vector<std::string> log;

private:
    // In creation order with the camera object first, which the destructor relies on when it walks
    // backwards.
    std::vector<Vorla::GameObject*> m_Objects;
    Rectf m_Window;
};

TEST_F(GUILayerTest, ElementsJoinAndLeaveAtTheNextLayerRender)
{
    RectElement& a = AddElement("a", Rectf(0, 0, 50, 50), 0.0f);
    EXPECT_EQ(Hit(10, 10), nullptr) << "not in the set before a layer rendered";
    EXPECT_EQ(Render(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Hit(10, 10), &a);
    a.SetEnabled(false);
    EXPECT_EQ(Hit(10, 10), &a) << "still hit until the next render";
    // The render that takes the element out already draws without it, so pending changes are
    // applied before drawing, not after.
    EXPECT_TRUE(Render().empty());
    EXPECT_EQ(Hit(10, 10), nullptr);
}

TEST_F(GUILayerTest, DrawsLowestLocalZFirstAndOnlyTheCullingMasksLayers)
{
    // Added out of depth order, so creation order can't pass for sorting: z 5, -1 and 2 must come
    // out as -1, 2, 5. The element at z 3 would fall between "middle" and "top" if its layer were
    // not masked out.
    AddElement("top", Rectf(0, 0, 10, 10), 5.0f);
    AddElement("bottom", Rectf(0, 0, 10, 10), -1.0f);
    AddElement("middle", Rectf(0, 0, 10, 10), 2.0f, 2);
    AddElement("hidden", Rectf(0, 0, 10, 10), 3.0f, 9);
    camera->SetCullingMask(~(1u << 9));
    EXPECT_EQ(Render(), (std::vector<std::string>{"bottom", "middle", "top"}));
}

TEST_F(GUILayerTest, HitTestTakesTheNearestElementUnderThePoint)
{
    RectElement& low = AddElement("low", Rectf(0, 0, 50, 50), 1.0f);
    RectElement& high = AddElement("high", Rectf(0, 0, 50, 50), 4.0f);
    RectElement& twin = AddElement("twin", Rectf(60, 60, 20, 20), 0.0f);
    RectElement& twinToo = AddElement("twin too", Rectf(60, 60, 20, 20), 0.0f);
    // Which twin received the lower id is not assumed; the expected winner is worked out from the
    // ids themselves.
    GUIElement* lowerID = twin.GetInstanceID() < twinToo.GetInstanceID() ? &twin : &twinToo;
    // Covers the whole window at the greatest z, so it would win every case inside the window if
    // layer 2 took part in hit tests. The test above shows that elements on layer 2 are still
    // drawn.
    AddElement("ignored", Rectf(0, 0, 100, 100), 9.0f, 2);
    Render();

    struct Case
    {
        float x, y;
        GUIElement* expected;
    };

    // The rect of low and high runs from 0 up to but not including 50 on both axes, so (49.9, 0)
    // on the bottom edge hits while x = 50 or y = 50 does not.
    const Case cases[] = {
        {10, 10, &high},                       // the greater z wins
        {49.9f, 0, &high},  {50, 10, nullptr}, // the right edge misses
        {10, 50, nullptr},                     // so does the top edge
        {70, 70, lowerID},                     // equal z: the lower instance id
        {-1, 10, nullptr},                     // outside the camera's pixel rect
        {100, 10, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(Hit(c.x, c.y), c.expected);
    }

    // A destroyed element is passed over.
    DestroyObjectChecked(&high, true);
    // No render happens in between: the next element down, at z 1, answers at once.
    EXPECT_EQ(Hit(10, 10), &low);

    // The camera entry draws the layer of the rendered camera.
    log.clear();
    camera->RenderGUILayer();
    EXPECT_FALSE(log.empty());
    layer->SetEnabled(false);
    log.clear();
    camera->RenderGUILayer();
    EXPECT_TRUE(log.empty()) << "a disabled layer draws nothing";
}
} // namespace
