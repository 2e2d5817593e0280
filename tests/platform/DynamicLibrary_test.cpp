/*
 * Tests TDynamicLibrary, which opens a shared library by name, looks up symbols, keeps a readable
 * Error text for the last failure and hands its handle over on move. The system math library
 * libm.so.6 and its cos function serve as a library and symbol that are always present.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <utility>

namespace vek {
namespace {

using TCos = double (*)(double);

TEST(DynamicLibraryTest, OpensASystemLibraryAndFindsASymbol)
{
    TDynamicLibrary lib;
    ASSERT_TRUE(lib.Open("libm.so.6")) << lib.Error();
    EXPECT_TRUE(lib.IsOpen());
    EXPECT_NE(lib.Handle(), nullptr);
    // The address is cast to a function pointer and called; cos(0) = 1 shows it is the real
    // function.
    void* p = lib.Symbol("cos");
    ASSERT_NE(p, nullptr) << lib.Error();
    EXPECT_DOUBLE_EQ(reinterpret_cast<TCos>(p)(0.0), 1.0);
    // A successful lookup leaves Error empty.
    EXPECT_TRUE(lib.Error().empty());
}

TEST(DynamicLibraryTest, MissingFileGivesFalseWithText)
{
    TDynamicLibrary lib;
    EXPECT_FALSE(lib.Open("libvek-does-not-exist.so.9"));
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_NE(lib.Error().find("libvek-does-not-exist.so.9"), std::string::npos) << lib.Error();
    // On a library that never opened, Symbol returns null instead of using a null handle.
    EXPECT_EQ(lib.Symbol("cos"), nullptr);
    EXPECT_FALSE(lib.Error().empty());
}

TEST(DynamicLibraryTest, EmptyFileNameDoesNotOpenTheProgramItself)
{
    TDynamicLibrary lib;
    // An empty name is refused rather than opening the running program itself, which the loader
    // would give for a null name.
    EXPECT_FALSE(lib.Open(""));
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_FALSE(lib.Error().empty());
}

TEST(DynamicLibraryTest, MissingSymbolGivesNullWithText)
{
    TDynamicLibrary lib;
    ASSERT_TRUE(lib.Open("libm.so.6")) << lib.Error();
    EXPECT_EQ(lib.Symbol("vek_no_such_symbol"), nullptr);
    EXPECT_NE(lib.Error().find("vek_no_such_symbol"), std::string::npos) << lib.Error();
    // An empty symbol name is also a failed lookup with error text.
    EXPECT_EQ(lib.Symbol(""), nullptr);
    EXPECT_FALSE(lib.Error().empty());
    EXPECT_TRUE(lib.IsOpen()); // a missing symbol does not close the library
}

TEST(DynamicLibraryTest, MoveHandsOverTheHandle)
{
    TDynamicLibrary a;
    ASSERT_TRUE(a.Open("libm.so.6"));
    void* handle = a.Handle();
    TDynamicLibrary b(std::move(a));
    // The moved-from object reports not open, so only b holds the handle now.
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(b.Handle(), handle);
    TDynamicLibrary c;
    // Move assignment hands over the handle in the same way as the move constructor.
    c = std::move(b);
    EXPECT_FALSE(b.IsOpen());
    EXPECT_NE(c.Symbol("cos"), nullptr);
    c.Close();
    EXPECT_FALSE(c.IsOpen());
}

} // namespace
} // namespace vek
