/*
 * Opens a shared library at run time, resolves functions into typed pointers and checks how
 * failures are reported. Resolve returns nothing to test: a caller looks at the pointer, or at
 * Missing after a run of calls. The first test needs a system whose C library is named libc.so.6.
 */
#include "Runtime/Core/Utilities/SystemLibrary.h"

#include <gtest/gtest.h>

#include <string>

TEST(SystemLibrary, ResolvesEntryPointsAndNamesTheMissingOnes)
{
    SystemLibrary library;
    std::string error;
    ASSERT_TRUE(library.Open("libc.so.6", error)) << error;
    size_t (*length)(const char*) = nullptr;
    library.Resolve("strlen", length);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_TRUE(library.Missing().empty());

    void (*absent)() = nullptr;
    void (*alsoAbsent)() = nullptr;
    // Failed names accumulate in call order, so one check after all lookups can report every gap.
    library.Resolve("vorla_no_such_entry", absent);
    library.Resolve("vorla_nor_this_one", alsoAbsent);
    EXPECT_EQ(absent, nullptr);
    EXPECT_EQ(library.Missing(), "vorla_no_such_entry, vorla_nor_this_one");
}

TEST(SystemLibrary, ReportsALibraryThatCannotBeLoaded)
{
    SystemLibrary library;
    std::string error;
    EXPECT_FALSE(library.Open("libvorla-no-such-library.so.1", error));
    EXPECT_NE(error.find("libvorla-no-such-library.so.1"), std::string::npos) << error;
    // Nothing resolves from a library that is not open.
    int (*function)() = nullptr;
    library.Resolve("anything", function);
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(library.Missing(), "anything");
}
