/*
 * Resolves the manager table's class ids on construction and undoes nothing afterwards.
 */
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Testing/TestSetup.h"

namespace TestSetup
{
ManagerTable::ManagerTable()
{
    ResolveManagerClassIDs();
}
} // namespace TestSetup
