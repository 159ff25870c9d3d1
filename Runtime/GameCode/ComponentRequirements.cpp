/*
 * Turns two compact rule lists and a list of repeatable classes into look-up tables that answer
 * which component classes need, exclude or may repeat others. The first query builds all the
 * tables together and later queries read the same ones. The returned spans point into those
 * tables, so they must not be kept past CleanupComponentRequirements.
 */
#include "Runtime/GameCode/ComponentRequirements.h"

#include "Runtime/BaseClasses/ClassRegistry.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{
struct Rule
{
    std::initializer_list<int32_t> classes; // each of these, with its derived classes...
    std::initializer_list<int32_t> others;  // ...needs (or conflicts with) each of these
};

// "A requires B": the classes on the left need every class on the right.
const Rule kRequirementRules[] = {
    {{25, 33, 12, 15, 76, 198, 199, 20, 108, 212, 54, 50, 53, 230, 133, 82, 81, 167, 102, 56, 122, 183}, {4}},
    {{230, 247}, {50}},
    {{169, 168, 170, 164, 165, 166}, {180}},
    {{102}, {23}},
    {{57, 75}, {54}},
    {{124, 92}, {20}},
    {{223}, {224}},
    {{183}, {137}},
};

// Not symmetric: a Rigidbody may join an effector, an effector not a Rigidbody.
const Rule kConflictRules[] = {
    {{33}, {102, 212}},
    {{102}, {33}},
    {{23}, {212}},
    {{212}, {33, 23}},
    {{54, 56, 57, 75}, {50, 53, 230}},
    {{50, 53, 230}, {54, 56, 57, 75}},
    {{246}, {54, 56, 57}},
    {{248}, {54, 56, 248}},
};

// Matched by exact id: unlike the rules above, an entry here is not extended to derived classes.
// The size is spelled out, so adding an id means raising it too.
constexpr std::array<int32_t, 24> kMultipleInstanceClasses = {
    231, 232, 233, 234, 235, 247, 59, 138, 144, 153, 145, 82, 191, 45, 114, 148, 65, 135, 136, 64, 58, 61, 68, 60};

using ClassLists = std::map<int32_t, std::vector<int32_t>>;

struct Tables
{
    ClassLists required;
    ClassLists conflicting;
    std::set<int32_t> multiple;
};

std::unique_ptr<Tables>& TablesStorage()
{
    static std::unique_ptr<Tables> tables;
    return tables;
}

// Keeps the list ascending and free of duplicates, since several rules can give a class the same
// entry.
void InsertSorted(std::vector<int32_t>& list, int32_t classID)
{
    auto at = std::lower_bound(list.begin(), list.end(), classID);
    if (at == list.end() || *at != classID)
    {
        list.insert(at, classID);
    }
}

// Adds to what earlier rows gave a class instead of replacing it. Class 230 stands in two
// requirement rows, so it collects 4 from the first and 50 from the second.
void ApplyRules(std::span<const Rule> rules, ClassLists& lists)
{
    dynamic_array<int32_t> derived(kMemTempAlloc);
    for (const Rule& rule : rules)
    {
        for (int32_t a : rule.classes)
        {
            derived.clear();
            CollectDerivedClassIDs(a, derived, false);
            for (int32_t b : rule.others)
            {
                InsertSorted(lists[a], b);
                for (int32_t c : derived)
                {
                    InsertSorted(lists[c], b);
                }
            }
        }
    }
}

// Derived classes are collected only during the build, so a class registered later inherits no
// rules until the tables are freed and built again.
Tables& BuildComponentDependencyTables()
{
    std::unique_ptr<Tables>& tables = TablesStorage();
    if (tables == nullptr)
    {
        tables = std::make_unique<Tables>();
        ApplyRules(kRequirementRules, tables->required);
        ApplyRules(kConflictRules, tables->conflicting);
        tables->multiple.insert(kMultipleInstanceClasses.begin(), kMultipleInstanceClasses.end());
    }
    return *tables;
}

std::span<const int32_t> Lookup(const ClassLists& lists, int32_t classID)
{
    // Uses find, not operator[], so that asking about a class without rules adds no empty entry.
    auto found = lists.find(classID);
    if (found == lists.end())
    {
        return {};
    }
    return found->second;
}
} // namespace

std::span<const int32_t> GetRequiredClasses(int32_t classID)
{
    return Lookup(BuildComponentDependencyTables().required, classID);
}

std::span<const int32_t> GetConflictingClasses(int32_t classID)
{
    return Lookup(BuildComponentDependencyTables().conflicting, classID);
}

bool AllowsMultipleInstances(int32_t classID)
{
    return BuildComponentDependencyTables().multiple.count(classID) != 0;
}

void CleanupComponentRequirements()
{
    TablesStorage().reset();
}
