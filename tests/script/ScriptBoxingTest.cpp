/*
 * Tests that LuaPushObject turns an object identity (address, serial and a null-ended class chain)
 * into exactly one script value per object. Pushing the same address and serial twice gives
 * raw-equal userdata. A new serial at the same address gives a fresh value with its own peer. The
 * value takes the first name in the chain that tolua knows, unless a declared type is passed. A
 * null pointer pushes nil, and a chain with no registered name throws Panic. SetUp registers three
 * tolua types in the base fixture's state before any push.
 */
#include "script/ScriptBoxing.hpp"
#include "ScriptTestSupport.hpp"
#include "core/Exception.hpp"

#include <tolua++.h>

namespace
{

struct Thing
{
    int value = 0;
};

class ScriptBoxing : public Velk::Testing::ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Two bound classes, Test::Base and its subclass Test::Derived, plus a
        // script-extensible wrapper of the base.
        tolua_open(state);
        // The nullptr module is the global one, so Base, Derived and Lua__Base are registered at
        // the top level of the state.
        tolua_module(state, nullptr, 0);
        tolua_beginmodule(state, nullptr);
        // Each type name becomes a usertype before tolua_cclass names it, including Test::Base as
        // the base of the other two.
        for (const char* type : {"Test::Base", "Test::Derived", "Test::Lua__Base"})
            tolua_usertype(state, type);
        tolua_cclass(state, "Base", "Test::Base", "", nullptr);
        tolua_cclass(state, "Derived", "Test::Derived", "Test::Base", nullptr);
        tolua_cclass(state, "Lua__Base", "Test::Lua__Base", "Test::Base", nullptr);
        tolua_endmodule(state);
    }

    // Pushes and stores the value as the global `name`.
    void Push(const char* name, Thing& thing, uint32_t serial, const char* const* classes,
              const char* declared = nullptr)
    {
        // A non-null declared type takes precedence over the chain, as WrapperTypeWinsWhenDeclared
        // shows.
        Velk::LuaPushObject(state, Velk::ScriptObjectIdentity{&thing, serial, classes}, declared);
        lua_setglobal(state, name);
    }

    std::string TypeOf(const char* name)
    {
        lua_getglobal(state, name);
        // tolua_typename pushes the name onto the stack as well as returning it, so two values are
        // popped: the global and the name.
        std::string type = tolua_typename(state, -1);
        lua_pop(state, 2);
        return type;
    }
};

// Chains run from the most derived name to a null end. Test::Unbound is never registered, so
// derivedChain resolves to Test::Derived. Neither name in unboundChain is registered in SetUp.
const char* const derivedChain[] = {"Test::Unbound", "Test::Derived", "Test::Base", nullptr};
const char* const unboundChain[] = {"Test::Unbound", "Velk::Object", nullptr};

TEST_F(ScriptBoxing, SameObjectIsTheSameScriptValue)
{
    Thing thing;
    Push("a", thing, 7, derivedChain);
    Push("b", thing, 7, derivedChain);
    EXPECT_EQ(Run("assert(rawequal(a, b))"), "");
    lua_getglobal(state, "a");
    // The userdata holds a ScriptBox recording the pushed pointer and serial.
    auto* box = static_cast<Velk::ScriptBox*>(lua_touserdata(state, -1));
    EXPECT_EQ(box->pointer, &thing);
    EXPECT_EQ(box->serial, 7u);
    lua_pop(state, 1);
}

TEST_F(ScriptBoxing, ReusedAddressGetsAFreshValue)
{
    Thing thing;
    Push("old", thing, 7, derivedChain);
    ASSERT_EQ(Run("tolua.setpeer(old, { remembered = true })"), "");
    // Same address, new object: a new serial.
    Push("new", thing, 8, derivedChain);
    EXPECT_EQ(Run("assert(not rawequal(old, new)) assert(new.remembered == nil) "
                  "assert(old.remembered == true)"),
              "");
    Push("again", thing, 8, derivedChain);
    EXPECT_EQ(Run("assert(rawequal(new, again))"), "");
}

TEST_F(ScriptBoxing, PushedAsTheNearestBoundClass)
{
    Thing thing;
    Push("object", thing, 1, derivedChain);
    EXPECT_EQ(TypeOf("object"), "Test::Derived");
}

TEST_F(ScriptBoxing, WrapperTypeWinsWhenDeclared)
{
    Thing thing;
    Push("wrapped", thing, 1, derivedChain, "Test::Lua__Base");
    EXPECT_EQ(TypeOf("wrapped"), "Test::Lua__Base");
}

TEST_F(ScriptBoxing, NullIsNil)
{
    // Null yields nil whatever the chain says.
    Velk::LuaPushObject(state, Velk::ScriptObjectIdentity{nullptr, 0, derivedChain}, nullptr);
    EXPECT_TRUE(lua_isnil(state, -1));
}

TEST_F(ScriptBoxing, NoBoundClassPanics)
{
    Thing thing;
    testing::internal::CaptureStderr();
    EXPECT_THROW(Push("lost", thing, 1, unboundChain), Velk::Exception::Panic);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("LuaPushObject failed"),
              std::string::npos);
}

} // namespace
