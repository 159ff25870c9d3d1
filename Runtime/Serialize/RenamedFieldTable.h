#pragma once

#include <cstring>
#include <map>
#include <set>
#include <utility>

// The old names under which fields were stored before they were renamed, by (type name, current
// field name). Texts are compared, not pointers; the table keeps the callers' pointers, so the
// texts must live for the whole run (literals).
class RenamedFieldTable
{
public:
    struct TextLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };

    struct KeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& a,
                        const std::pair<const char*, const char*>& b) const
        {
            int byType = std::strcmp(a.first, b.first);
            return byType != 0 ? byType < 0 : std::strcmp(a.second, b.second) < 0;
        }
    };

    using OldNames = std::set<const char*, TextLess>;

    void Register(const char* typeName, const char* oldName, const char* newName);
    // Null when no old name is registered for the field.
    const OldNames* FindOldNames(const char* typeName, const char* fieldName) const;

private:
    std::map<std::pair<const char*, const char*>, OldNames, KeyLess> m_Table;
};

// The global table: created with the engine's built-in renames by a start-up callback, destroyed
// by its clean-up callback; null outside that time. Filled at start-up, only read afterwards.
RenamedFieldTable* GetRenamedFieldTable();

// Adds an old name of a field to the global table; nothing when the table does not exist.
void RegisterRenamedField(const char* typeName, const char* oldName, const char* newName);
