#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Our application kit's view layer: screens, views with a drawable layer, windows and view
// controllers with their orientation masks and rotation calls. Views and controllers do not own each
// other: their owners keep them alive and a view leaves its parent when it is destroyed. Main thread.
namespace VorlaKit
{
struct Size
{
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

struct Point
{
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform
{
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// Interface orientations: 0 unknown, 1 portrait, 2 upside down, 3 landscape right, 4 landscape left;
// the mask of an orientation is 1 shifted left by it.
constexpr int kAllInterfaceOrientationsMask = 2 | 4 | 8 | 16;
// The rotation the system gives the interface of an orientation, in radians.
double InterfaceOrientationAngle(int orientation);
bool IsLandscapeInterfaceOrientation(int orientation);

// A display the application can draw on: the main one, or one connected later.
class Screen
{
public:
    Screen(Size bounds, double scale)
        : m_Bounds(bounds)
        , m_Scale(scale)
    {
    }

    // Points.
    Size GetBounds() const { return m_Bounds; }

    void SetBounds(Size bounds) { m_Bounds = bounds; }

    double GetScale() const { return m_Scale; }

    double GetNativeScale() const { return m_Scale; }

private:
    Size m_Bounds;
    double m_Scale;
};

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4,
};

class View;

// A gesture recognizer attached to a view; the kit recognises nothing itself, it only lists a
// view's recognizers on the touches that begin on it, for those who look at them.
struct GestureRecognizer
{
    enum class Kind
    {
        Tap,
        Pinch,
        Pan,
        Swipe,
        LongPress,
        Rotation,
    };

    Kind kind = Kind::Tap;
    bool enabled = true;
};

struct Touch
{
    int64_t id = 0;
    double x = 0; // points, in the window
    double y = 0;
    double previousX = 0;
    double previousY = 0;
    int32_t phase = kTouchBegan;
    int32_t tapCount = 1;
    double timestamp = 0; // seconds
    // The view the touch landed on when it began (the application fills it in at delivery).
    View* view = nullptr;
    // The recognizers of that view and the views above it (filled in at delivery; borrowed).
    std::vector<GestureRecognizer*> gestureRecognizers;
};

// Every touch on the screen at the moment of the event, the changed ones with their new phase.
struct TouchEvent
{
    std::vector<Touch> allTouches;
    double timestamp = 0;
};

enum class LayerKind
{
    None,
    OpenGLES,
    Metal,
};

// What a view draws into: the rendering view's layer holds the drawable the GL surface is sized by.
struct Layer
{
    LayerKind kind = LayerKind::None;
    int32_t drawableWidth = 0; // pixels
    int32_t drawableHeight = 0;
    bool framebufferOnly = true;
};

class View
{
public:
    explicit View(Size frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Points; the frame and the bounds have the same size here (views are never scaled).
    Size GetBounds() const { return m_Bounds; }

    // The frame's top-left corner in the parent's points.
    Point GetOrigin() const { return m_Origin; }

    void SetOrigin(Point origin) { m_Origin = origin; }

    // A point of the window (the root of this view's parent chain) in this view's points.
    Point ConvertFromWindow(Point point) const;
    // The frontmost visible view at a point of this view (this one when no subview holds it);
    // null when the point lies outside this view or it is hidden.
    View* HitTest(Point point);

    // Resizes, lays the view out again and resizes the subviews that follow their parent.
    void SetBounds(Size bounds);

    AffineTransform GetTransform() const { return m_Transform; }

    void SetTransform(const AffineTransform& transform) { m_Transform = transform; }

    double GetContentScale() const { return m_ContentScale; }

    void SetContentScale(double scale) { m_ContentScale = scale; }

    Layer& GetLayer() { return m_Layer; }

    const Layer& GetLayer() const { return m_Layer; }

    void AddSubview(View* view);
    void RemoveFromSuperview();
    void BringSubviewToFront(View* view);

    View* GetSuperview() const { return m_Superview; }

    const std::vector<View*>& GetSubviews() const { return m_Subviews; }

    // The view's own layout step; the kit calls it after a size change.
    virtual void LayoutSubviews() {}

    // The touch calls; the event carries every touch, not only the changed ones.
    virtual void TouchesBegan(const TouchEvent&) {}

    virtual void TouchesMoved(const TouchEvent&) {}

    virtual void TouchesEnded(const TouchEvent&) {}

    virtual void TouchesCancelled(const TouchEvent&) {}

    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    bool isAccessibilityElement = false;
    bool directInteractionTrait = false;
    // Follows the parent's size in width and height.
    bool resizesWithParent = false;
    bool autoresizesSubviews = true;
    bool hidden = false;
    // Receives the touch calls of touches that landed on it or on a subview that does not.
    bool takesTouches = false;
    // Borrowed.
    std::vector<GestureRecognizer*> gestureRecognizers;

private:
    Point m_Origin;
    Size m_Bounds;
    AffineTransform m_Transform;
    double m_ContentScale = 1;
    Layer m_Layer;
    View* m_Superview = nullptr;
    std::vector<View*> m_Subviews;
};

// Turns on or off the animation of view changes (our views change at once either way).
void SetViewAnimationsEnabled(bool enabled);
bool AreViewAnimationsEnabled();

// What the system passes to a controller when the interface changes size: the rotation from the old
// to the new orientation, and the steps to run once the change is done.
class TransitionCoordinator
{
public:
    AffineTransform targetTransform;

    void AnimateAlongsideTransition(std::function<void()> completion)
    {
        m_Completions.push_back(std::move(completion));
    }

    void RunCompletions();

private:
    std::vector<std::function<void()>> m_Completions;
};

class ViewController
{
public:
    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    View* GetView() const { return m_View; }

    // Borrowed; the controller shows it.
    void SetView(View* view) { m_View = view; }

    int GetInterfaceOrientation() const { return m_InterfaceOrientation; }

    void SetInterfaceOrientation(int orientation) { m_InterfaceOrientation = orientation; }

    virtual bool ShouldAutorotate() const { return true; }

    virtual int SupportedInterfaceOrientations() const { return kAllInterfaceOrientationsMask; }

    virtual bool PrefersStatusBarHidden() const { return true; }

    virtual int PreferredStatusBarStyle() const { return 0; }

    virtual void ViewWillAppear(bool) {}

    virtual void ViewDidAppear(bool) {}

    virtual void ViewWillDisappear(bool) {}

    virtual void ViewDidDisappear(bool) {}

    // The rotation calls before system 8.
    virtual void WillRotateToInterfaceOrientation(int, double) {}

    virtual void DidRotateFromInterfaceOrientation(int) {}

    // The size-change call of system 8 and later.
    virtual void ViewWillTransitionToSize(Size, TransitionCoordinator&) {}

    // Shows the controller's view over this one's window, at once: this controller's disappear calls
    // and the presented one's appear calls, in the will-then-did order. Dismissing reverses them.
    void PresentViewController(ViewController* presented);
    void DismissPresentedViewController();

    ViewController* GetPresentedViewController() const { return m_Presented; }

    ViewController* GetPresentingViewController() const { return m_Presenting; }

    bool wantsFullScreenLayout = false;

private:
    View* m_View = nullptr;
    ViewController* m_Presented = nullptr;
    ViewController* m_Presenting = nullptr;
    int m_InterfaceOrientation = 1;
};

class Window : public View
{
public:
    explicit Window(Size frame)
        : View(frame)
    {
    }

    ViewController* GetRootViewController() const { return m_RootViewController; }

    // The new controller's view joins the window; appear and disappear calls go to both.
    void SetRootViewController(ViewController* controller);

    void MakeKeyAndVisible() { m_KeyAndVisible = true; }

    bool IsKeyAndVisible() const { return m_KeyAndVisible; }

private:
    ViewController* m_RootViewController = nullptr;
    bool m_KeyAndVisible = false;
};
} // namespace VorlaKit
