// The toolkit's collections and helpers: the indexed set, the object pool and its list pools, and
// the property setters' change test.
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/ComponentListPool.h"
#include "ScriptAPI/UI/IndexedSet.h"
#include "ScriptAPI/UI/ObjectPool.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/UITexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using Set = UI::Collections::IndexedSet<Managed::Object*>;

// Fixture for the collection tests, which use plain managed objects as items because only their
// identity matters.
class UICollections : public UITestScene
{
protected:
    // The items are also kept in m_Items, so the fixture holds a pointer to each for the length of
    // the test.
    Managed::Object* Item()
    {
        Managed::Object* item = Managed::NewObject(Managed::GetCorlib().object);
        m_Items.push_back(item);
        return item;
    }

    // The set's items in slot order, each checked against its mapped index.
    static std::vector<Managed::Object*> Contents(Set* set)
    {
        std::vector<Managed::Object*> items;
        for (int32_t i = 0; i < set->Count(); ++i)
        {
            items.push_back((*set)[i]);
            // Checks the two halves of the set against each other: the item in slot i must be
            // mapped to i. A removal that moves an item without updating its index fails here.
            EXPECT_EQ(set->IndexOf((*set)[i]), i);
        }
        return items;
    }

    std::vector<Managed::Object*> m_Items;
};

// IsMatching captures nothing, so a case puts the items to be removed here before it calls
// RemoveAll.
std::vector<Managed::Object*> g_Matching;

bool IsMatching(Managed::Object* item)
{
    for (Managed::Object* match : g_Matching)
    {
        if (match == item)
        {
            return true;
        }
    }
    return false;
}

// Runs one change per case on a fresh set and compares the slots afterwards. Removal fills the gap
// with the last item instead of shifting the rest, so {a, b, c} without a becomes {c, b}.
TEST_F(UICollections, IndexedSetKeepsEachItemOnceAndItsIndexThroughEveryChange)
{
    Managed::Object* a = Item();
    Managed::Object* b = Item();
    Managed::Object* c = Item();
    Managed::Object* d = Item();

    struct Case
    {
        const char* what;
        std::vector<Managed::Object*> start;
        std::function<void(Set*)> change;
        std::vector<Managed::Object*> expected;
    };

    const Case cases[] = {
        {"remove the middle", {a, b, c}, [&](Set* s) { EXPECT_TRUE(s->Remove(b)); }, {a, c}},
        {"remove the first: the last takes its slot", {a, b, c}, [&](Set* s) { EXPECT_TRUE(s->Remove(a)); }, {c, b}},
        {"remove the last", {a, b, c}, [&](Set* s) { EXPECT_TRUE(s->Remove(c)); }, {a, b}},
        {"remove an absent item", {a, b}, [&](Set* s) { EXPECT_FALSE(s->Remove(c)); }, {a, b}},
        {"add twice", {a}, [&](Set* s) { s->Add(a); }, {a}},
        {"remove all: first and last match",
         {a, b, c},
         [&](Set* s)
         {
             // When a goes, the last item c may move into its slot, and c matches too; the slot
             // must be looked at again or c would survive.
             g_Matching = {a, c};
             s->RemoveAll(&IsMatching);
         },
         {b}},
        {"remove all: a run up to the end",
         {a, b, c, d},
         [&](Set* s)
         {
             // Here the replacements taken from the end match as well, so the removal has to stop
             // properly as the set shrinks towards its one remaining item.
             g_Matching = {b, c, d};
             s->RemoveAll(&IsMatching);
         },
         {a}},
        {"sort",
         {c, a, d, b},
         [&](Set* s)
         { s->Sort([](Managed::Object* x, Managed::Object* y) -> int32_t { return x < y ? -1 : (x > y ? 1 : 0); }); },
         {}},
        {"store through the indexer",
         {a, b},
         [&](Set* s)
         {
             // Storing over slot 1 must drop b's mapping as well as add c's, or Contains would
             // still find b.
             s->set_Item(1, c);
             EXPECT_FALSE(s->Contains(b));
             EXPECT_TRUE(s->Contains(c));
         },
         {a, c}},
        {"clear", {a, b, c}, [&](Set* s) { s->Clear(); }, {}},
    };
    // This c is the case and hides the item of the same name; the lambdas above were bound to the
    // item.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Set* set = Set::New();
        for (Managed::Object* item : c.start)
        {
            set->Add(item);
        }
        c.change(set);
        std::vector<Managed::Object*> contents = Contents(set);
        // Sorting goes by address, which is known only at run time, so the expected order is
        // worked out here. The empty list in the table is not used, and the membership check
        // below, which relies on it, is skipped.
        if (std::string(c.what) == "sort")
        {
            std::vector<Managed::Object*> sorted = c.start;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(contents, sorted);
            continue;
        }
        EXPECT_EQ(contents, c.expected);
        // Looks up the starting items by value too, so an item gone from the slots but still
        // mapped is caught.
        for (Managed::Object* item : c.start)
        {
            bool held = std::find(c.expected.begin(), c.expected.end(), item) != c.expected.end();
            EXPECT_EQ(set->Contains(item), held);
        }
    }
    g_Matching.clear();
}

TEST_F(UICollections, IndexedSetRefusesInsertionAndEnumeration)
{
    Set* set = Set::New();
    EXPECT_FALSE(set->get_IsReadOnly());
    // Turns the outcome into a string: the full class name of the managed exception, or
    // \"nothing\" when the action returns normally, which then shows up in the failed comparison.
    auto raised = [](const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const Managed::ManagedException& e)
        {
            return Managed::GetClassFullName(Managed::GetObjectClass(e.GetObject()));
        }
        return std::string("nothing");
    };
    EXPECT_EQ(raised([&] { set->Insert(0, Item()); }), "System.NotSupportedException");
    EXPECT_EQ(raised([&] { set->GetEnumerator(); }), "System.NotImplementedException");
    // The refused insertion must not leave its item behind.
    EXPECT_EQ(set->Count(), 0);
}

TEST_F(UICollections, ObjectPoolCountsAndReusesItsElements)
{
    using Pool = UI::ObjectPool<Managed::List<Managed::Object*>>;
    Pool* pool = Pool::New(nullptr, nullptr);
    Managed::List<Managed::Object*>* first = pool->Get();
    ASSERT_NE(first, nullptr);
    // countAll counts the elements created, not those lying in the pool, so it stays at 1 through
    // the release and reuse below while the element moves between active and inactive.
    EXPECT_EQ(pool->get_countAll(), 1);
    EXPECT_EQ(pool->get_countActive(), 1);
    EXPECT_EQ(pool->get_countInactive(), 0);
    pool->Release(first);
    EXPECT_EQ(pool->get_countActive(), 0);
    EXPECT_EQ(pool->get_countInactive(), 1);
    EXPECT_EQ(pool->Get(), first);
    EXPECT_EQ(pool->get_countAll(), 1);

    // Given back twice: one report, and the element is not handed out twice.
    pool->Release(first);
    const std::string log = Logged([&] { pool->Release(first); });
    EXPECT_EQ(CountOccurrences(log, UI::Texts::kPoolDoubleRelease), 1u) << log;
    // Had the second release been stored, both calls would return first. Instead the second call
    // has to create a new element, which brings countAll to 2.
    Managed::List<Managed::Object*>* again = pool->Get();
    Managed::List<Managed::Object*>* other = pool->Get();
    EXPECT_EQ(again, first);
    EXPECT_NE(other, first);
    EXPECT_EQ(pool->get_countAll(), 2);
}

TEST_F(UICollections, ComponentListPoolHandsOutEmptyLists)
{
    GameObject* object = NewObject("Holder");
    UI::ComponentListPool::ListType* list = UI::ComponentListPool::Get();
    object->GetComponents<Component>(list);
    // A new object has one component, so the list is known to be filled before it goes back.
    EXPECT_EQ(list->Count(), 1);
    UI::ComponentListPool::Release(list);
    // Release empties the list itself, so the next user does not see these components.
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(UI::ComponentListPool::Get(), list);
    // The pool is reached through static calls and outlives the test, so the list is handed back.
    UI::ComponentListPool::Release(list);
}

enum class Mode : int32_t
{
    First,
    Second,
};

// The setters return true when they store a value and false when it counts as unchanged. What
// counts as equal differs between SetStruct, SetColor and SetClass, above all for NaN and for
// destroyed objects.
TEST_F(UICollections, SetPropertyUtilityStoresOnlyRealChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mode mode = Mode::First;
    EXPECT_FALSE(UI::SetPropertyUtility::SetStruct(mode, Mode::First));
    EXPECT_TRUE(UI::SetPropertyUtility::SetStruct(mode, Mode::Second));
    EXPECT_EQ(mode, Mode::Second);

    struct FloatCase
    {
        float current;
        float value;
        bool changed;
    };

    // SetStruct takes NaN as equal to NaN, so setting it again is no change, and it takes 0 and -0
    // as equal.
    for (const FloatCase& c : {FloatCase{0.5f, 0.5f, false}, FloatCase{nan, nan, false}, FloatCase{0.5f, nan, true},
                               FloatCase{0.0f, -0.0f, false}, FloatCase{0.5f, 0.25f, true}})
    {
        float field = c.current;
        EXPECT_EQ(UI::SetPropertyUtility::SetStruct(field, c.value), c.changed) << c.current << " <- " << c.value;
    }
    // The NaN rule reaches into a vector's components too.
    Vector2 point(nan, 1.0f);
    EXPECT_FALSE(UI::SetPropertyUtility::SetStruct(point, Vector2(nan, 1.0f)));

    Color color(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(UI::SetPropertyUtility::SetColor(color, Color(1.0f, 1.0f, 1.0f, 1.0f)));
    // SetColor differs here: a NaN channel is unequal to itself, so the same colour counts as a
    // change.
    Color withNan(nan, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(UI::SetPropertyUtility::SetColor(withNan, Color(nan, 1.0f, 1.0f, 1.0f)));

    GameObject* live = NewObject("Live");
    GameObject* doomed = NewObject("Doomed");
    GameObject* field = nullptr;
    // The type is spelled out because it cannot be deduced from nullptr.
    EXPECT_FALSE(UI::SetPropertyUtility::SetClass<GameObject>(field, nullptr));
    EXPECT_TRUE(UI::SetPropertyUtility::SetClass(field, live));
    EXPECT_FALSE(UI::SetPropertyUtility::SetClass(field, live));
    EXPECT_TRUE(UI::SetPropertyUtility::SetClass<GameObject>(field, nullptr));
    EXPECT_EQ(field, nullptr);
    // A destroyed object compares equal to null in the engine although the pointer is not null.
    // Setting null is therefore no change, and the field goes on holding the old pointer.
    field = doomed;
    VorlaEngine::Object::DestroyImmediate(doomed);
    EXPECT_FALSE(UI::SetPropertyUtility::SetClass<GameObject>(field, nullptr));
    EXPECT_EQ(field, doomed);
}
} // namespace
} // namespace UITesting
