/*
 * Tests the Lua bindings of the object model against a script state that has the engine's script
 * API registered. Engine objects are pushed with LuaPushObject and checked for identity, stale
 * addresses, garbage collection and the class they show to scripts. DefineCritter builds a whole
 * class in Lua, from property descriptions and a collection to an instance factory, and the tests
 * check that the engine's archive code and property calls reach the script's values through it.
 * The last tests cover engine fallbacks for script overrides, the release of bound tables, and
 * script use of ObjectCollection.
 */
#include "MemoryArchive.hpp"
#include "SampleClasses.hpp"
#include "core/Exception.hpp"
#include "objects/ClassRegistry.hpp"
#include "objects/LuaObjectWrappers.hpp"
#include "script/ScriptApi.hpp"
#include "script/ScriptBoxing.hpp"
#include "script/ScriptTestSupport.hpp"

#include <gtest/gtest.h>
#include <new>
#include <tolua++.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace Velk::Testing
{
namespace
{

class ObjectBindings : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The script API has to be registered before any test pushes objects or runs script text
        // that names Velk classes.
        RegisterScriptApi(state);
    }

    void SetGlobal(const char* name, Object* object, const char* declared = "Velk::Object")
    {
        // The declared name is the type the caller knows; the value may still be pushed as a bound
        // subclass of it.
        LuaPushObject(state, object, declared);
        lua_setglobal(state, name);
    }

    std::string TypeOf(const char* global)
    {
        lua_getglobal(state, global);
        // tolua_typename leaves the name string on the stack above the global, so two values are
        // popped; the name is copied into a std::string before the pop removes it.
        std::string type = tolua_typename(state, -1);
        lua_pop(state, 2);
        return type;
    }

    // A script class "Test::Critter" whose instances keep their values in
    // their peer tables, with the script properties Health (int), Alive
    // (bool), Speed (float) and Title (string), the read-only Id and the
    // collection Children.
    void DefineCritter()
    {
        // CreateInstance makes a script object bound to itself, keeps its values in its peer table
        // and sets its class to critter. Each property's GetValue and SetValue read and write that
        // peer table by field name, so the engine reaches the values only through these
        // descriptions. Id has no SetValue and returns 99 whatever the object.
        ASSERT_EQ(Run(R"(
            local registry = Velk.ClassRegistry:GetInstance()
            critter = Velk.Lua__ClassInfo:new("Test::Critter", registry:FindClass("Velk::Object"))
            critter:tolua__set_instance({ CreateInstance = function(self)
                local object = Velk.Lua__Object:new()
                object:tolua__set_instance(object)
                tolua.setpeer(object, { Health = 10, Alive = true, Speed = 1.5, Title = "",
                                        Children = Velk.ObjectCollection:new_local(true) })
                object:OverrideClassInfo(critter)
                return object
            end })
            for _, entry in ipairs({ { "Health", Velk.Lua__IntPropertyInfo },
                                     { "Alive", Velk.Lua__BoolPropertyInfo },
                                     { "Speed", Velk.Lua__FloatPropertyInfo },
                                     { "Title", Velk.Lua__StringPropertyInfo } }) do
                local name = entry[1]
                local property = entry[2]:new(name, critter, 0)
                property:tolua__set_instance({
                    GetValue = function(self, object) return object[name] end,
                    SetValue = function(self, object, value) object[name] = value end,
                })
                critter:RegisterProperty(property)
            end
            local id = Velk.Lua__IntPropertyInfo:new("Id", critter, Velk.PROPERTY_READONLY)
            id:tolua__set_instance({ GetValue = function() return 99 end })
            critter:RegisterProperty(id)
            local children = Velk.Lua__ObjectCollectionInfo:new("Children")
            children:tolua__set_instance({
                GetCollection = function(self, object) return object.Children end })
            critter:RegisterCollection(children)
        )"),
                  "");
    }
};

TEST_F(ObjectBindings, SameObjectIsTheSameScriptValue)
{
    Object object;
    SetGlobal("a", &object);
    SetGlobal("b", &object);
    ObjectCollection collection(false);
    collection.Append(&object);
    // A null object is pushed as nil.
    LuaPushObject(state, nullptr, "Velk::Object");
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
    // Pushing the same address twice yields the same userdata, not two equal wrappers.
    EXPECT_EQ(Run("assert(rawequal(a, b))"), "");

    tolua_pushusertype(state, &collection, "Velk::ObjectCollection");
    lua_setglobal(state, "collection");
    EXPECT_EQ(Run("assert(rawequal(collection:Get(0), a)) assert(rawequal(collection[0], a))"), "");
}

TEST_F(ObjectBindings, NewObjectAtAFreedAddressIsAFreshValue)
{
    // Placement new into one buffer makes the second object land at exactly the address of the
    // first.
    alignas(Object) unsigned char storage[sizeof(Object)];
    Object* old = new (storage) Object;
    SetGlobal("old", old);
    ASSERT_EQ(Run("tolua.setpeer(old, { remembered = true })"), "");
    old->~Object();

    Object* fresh = new (storage) Object;
    SetGlobal("fresh", fresh);
    // The stale value keeps the peer table set before the destructor, and the fresh object gets
    // none of it.
    EXPECT_EQ(Run("assert(not rawequal(old, fresh)) assert(fresh.remembered == nil) "
                  "assert(old.remembered == true)"),
              "");
    // The stale value reaches neither object any more.
    EXPECT_NE(Run("old:IsKindOf('Velk::Object')").find("object was deleted"), std::string::npos);
    EXPECT_EQ(Run("assert(fresh:IsKindOf('Velk::Object'))"), "");
    // The object was made with placement new, so it is destroyed by hand and not deleted.
    fresh->~Object();
}

TEST_F(ObjectBindings, CollectingAStaleValueLeavesTheNewObjectAlone)
{
    const int before = Counted::alive;
    Object* first = new Counted;
    void* address = first;
    SetGlobal("old", first);
    delete first;

    Object* second = new Counted;
    // The test needs the same address reused, and the allocator does not guarantee that, so it is
    // skipped otherwise.
    if (second != address)
    {
        delete second;
        GTEST_SKIP() << "the allocator did not reuse the address";
    }
    // Lua owns the new object, as `new_local` would make it.
    LuaPushObject(state, second, "Velk::Object");
    tolua_register_gc(state, lua_gettop(state));
    lua_setglobal(state, "owned");

    ASSERT_EQ(Run("old = nil collectgarbage() collectgarbage()"), "");
    // Collecting the stale value must not delete the live object that now sits at its address.
    EXPECT_EQ(Counted::alive, before + 1);
    ASSERT_EQ(Run("owned = nil collectgarbage() collectgarbage()"), "");
    // Once the owning value is collected, the Lua-owned object is deleted and the count is back
    // where it started.
    EXPECT_EQ(Counted::alive, before);
}

TEST_F(ObjectBindings, ObjectsArePushedAsTheirNearestBoundClass)
{
    Object object;
    AnimableObject animable;
    Sample sample; // Test::Sample has no bindings of its own
    Lua__Object wrapper;
    SetGlobal("object", &object);
    SetGlobal("animable", &animable);
    SetGlobal("sample", &sample, "Velk::Object");
    SetGlobal("wrapper", &wrapper, "Velk::Lua__Object");
    EXPECT_EQ(TypeOf("object"), "Velk::Object");
    EXPECT_EQ(TypeOf("animable"), "Velk::AnimableObject");
    // Test::Sample is pushed as the bound class Velk::AnimableObject, yet className still reports
    // Test::Sample.
    EXPECT_EQ(TypeOf("sample"), "Velk::AnimableObject");
    EXPECT_EQ(TypeOf("wrapper"), "Velk::Lua__Object");
    EXPECT_EQ(Run("assert(sample.className == 'Test::Sample') "
                  "assert(sample:IsKindOf('Velk::AnimableObject')) "
                  "assert(sample:GetLastFrameNumber() == 0) "
                  "assert(sample.animators.count == 0)"),
              "");
}

TEST_F(ObjectBindings, RegistryCreatesObjectsForScripts)
{
    // With false, FindProperty does not find Speed on Test::Derived, because Test::Sample declares
    // it; Level belongs to Derived itself. The registry's object is not owned by Lua, so the
    // script deletes it.
    EXPECT_EQ(Run(R"(
        local registry = Velk.ClassRegistry:GetInstance()
        assert(rawequal(registry, Velk.ClassRegistry:GetInstance()))
        assert(registry:FindClass("No::Such") == nil)
        local info = registry:FindClass("Test::Derived")
        assert(info.className == "Test::Derived")
        assert(info.baseClassInfo.className == "Test::Sample")
        assert(info:IsKindOf(registry:FindClass("Velk::AnimableObject")))
        assert(info:FindProperty("Speed").name == "Speed")
        assert(info:FindProperty("Speed", false) == nil)
        assert(info:FindProperty("Level").ownerClass.className == "Test::Derived")
        assert(info:FindObsoleteProperty("Legacy").name == "Legacy")
        local object = registry:CreateObject("Test::Derived")
        assert(object.className == "Test::Derived")
        assert(tolua.type(object) == "Velk::AnimableObject")
        object:delete()
    )"),
              "");
}

TEST_F(ObjectBindings, ScriptClassKeepsItsValuesInLua)
{
    DefineCritter();
    ClassInfo* critter = ClassRegistry::GetInstance()->GetClass("Test::Critter");
    std::unique_ptr<Object> object(ClassRegistry::GetInstance()->CreateObject("Test::Critter"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassName(), "Test::Critter");

    // The engine reaches the script's values through the descriptions.
    auto* health = dynamic_cast<IntPropertyInfo*>(critter->GetProperty("Health"));
    auto* title = dynamic_cast<StringPropertyInfo*>(critter->GetProperty("Title"));
    ASSERT_NE(health, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(health->GetValue(object.get()), 10);
    health->SetValue(object.get(), 3);
    title->SetValue(object.get(), "Sir");
    // Health started at 10, the value the factory put in the peer table.
    EXPECT_EQ(health->GetValue(object.get()), 3);

    // Only what differs from a fresh instance is written; the read-only Id is
    // not, and the script's collection is.
    CollectionInfo* children = critter->FindCollection("Children");
    children->Append(object.get(), new Object);
    MemoryOArchive archive;
    object->WriteToArchive(archive);
    // Speed and Alive still equal a fresh instance's values and Id is read-only, so only Health,
    // Title and the collection appear.
    EXPECT_EQ(archive.GetText(), "\"Test::Critter\" { Health 3 Title \"Sir\" Children [ "
                                 "\"Velk::Object\" { } ] }");

    MemoryIArchive input("\"Test::Critter\" { Speed 2.5 Alive false Children [ \"Test::Other\" "
                         "{ } \"Velk::Object\" { } ] }");
    std::unique_ptr<Object> copy(ReadObjectFromArchive(input));
    auto* speed = dynamic_cast<FloatPropertyInfo*>(critter->GetProperty("Speed"));
    auto* alive = dynamic_cast<BoolPropertyInfo*>(critter->GetProperty("Alive"));
    EXPECT_EQ(speed->GetValue(copy.get()), 2.5f);
    EXPECT_FALSE(alive->GetValue(copy.get()));
    // Health is missing from the input, so the copy keeps the fresh instance's 10.
    EXPECT_EQ(health->GetValue(copy.get()), 10);
    ASSERT_EQ(children->GetCount(copy.get()), 2);
    EXPECT_EQ(children->GetItem(copy.get(), 0)->GetClassName(), "Test::Other");
}

TEST_F(ObjectBindings, ReadOnlyScriptPropertyRejectsSetValue)
{
    DefineCritter();
    ClassInfo* critter = ClassRegistry::GetInstance()->GetClass("Test::Critter");
    std::unique_ptr<Object> object(critter->CreateInstance());
    auto* id = dynamic_cast<IntPropertyInfo*>(critter->GetProperty("Id"));
    EXPECT_EQ(id->GetValue(object.get()), 99);
    CaptureStderr();
    // Writing a read-only property raises a Panic, and its report goes to stderr.
    EXPECT_THROW(id->SetValue(object.get(), 1), Exception::Panic);
    EXPECT_NE(GetCapturedStderr().find("Attempt to write read-only property"), std::string::npos);
}

TEST_F(ObjectBindings, PropertiesArePushedAsTheirOwnClass)
{
    DefineCritter();
    // The script no longer holds the property values it made.
    EXPECT_EQ(Run(R"(
        collectgarbage() collectgarbage()
        local object = critter:CreateInstance()
        local health = critter:FindProperty("Health")
        assert(tolua.type(health) == "Velk::Lua__IntPropertyInfo")
        health:SetValue(object, 42)
        assert(health:GetValue(object) == 42)
        assert(object.Health == 42)
        assert(critter:FindProperty("Title"):GetValue(object) == "")
        assert(critter:FindProperty("Alive"):GetValue(object) == true)
        assert(critter:FindProperty("Speed"):GetValue(object) == 1.5)
        local engine = Velk.ClassRegistry:GetInstance():FindClass("Test::Sample"):FindProperty("Speed")
        assert(tolua.type(engine) == "Velk::PropertyInfo")
        object:delete()
    )"),
              "");
}

TEST_F(ObjectBindings, MissingScriptOperationIsThePureVirtualError)
{
    EXPECT_EQ(Run(R"(
        local property = Velk.Lua__IntPropertyInfo:new_local("Health", nil, 0)
        property:tolua__set_instance({})
        local object = Velk.Object:new_local()
        local ok, message = pcall(property.GetValue, property, object)
        assert(not ok)
        assert(message:find("pure-virtual method Velk::IntPropertyInfo::GetValue not implemented.",
                            1, true), message)
        -- Bound to itself, the lookup finds the inherited binding: a C function.
        local title = Velk.Lua__StringPropertyInfo:new_local("Title", nil, 0)
        title:tolua__set_instance(title)
        ok, message = pcall(title.SetValue, title, object, "x")
        assert(message:find("pure-virtual method Velk::StringPropertyInfo::SetValue not implemented.",
                            1, true), message)
    )"),
              "");
}

TEST(ObjectBindingsDeathTest, UnboundScriptPropertyAborts)
{
    Lua__FloatPropertyInfo property("Speed", nullptr);
    Object object;
    // Without a Lua state there is no script to call, so the process aborts with this message.
    EXPECT_DEATH(property.GetValue(&object),
                 "pure-virtual method Velk::FloatPropertyInfo::GetValue called with no lua_state. "
                 "Aborting");
}

TEST_F(ObjectBindings, OverridesFallBackToTheEngine)
{
    // A ClassInfo__ or Object__ prefix calls the engine's own method and skips the script
    // override, which is why the counter rises only once.
    EXPECT_EQ(Run(R"(
        -- No script function: the engine's CreateInstance (none for a script class).
        local plain = Velk.Lua__ClassInfo:new_local("Test::Plain")
        plain:tolua__set_instance(plain)
        assert(plain:CreateInstance() == nil)
        assert(plain:ClassInfo__CreateInstance() == nil)

        local calls = 0
        local object = Velk.Lua__Object:new_local()
        object:tolua__set_instance({ ToLuaEnforceClassWrapper = function(self) calls = calls + 1 end })
        object:ToLuaEnforceClassWrapper()
        object:Object__ToLuaEnforceClassWrapper()
        assert(calls == 1)

        local info = Velk.Lua__ObjectCollectionInfo:new_local("Items")
        local items = Velk.ObjectCollection:new_local()
        info:tolua__set_instance({ GetCollection = function(self, owner) return items end })
        assert(rawequal(info:GetCollection(object), items))
    )"),
              "");
}

TEST_F(ObjectBindings, BoundValuesAreReleasedWithTheirObject)
{
    auto countBound = [this]()
    {
        // Counts the tables that tolua keeps in the registry's "toluabase" table, which holds the
        // tables bound with tolua__set_instance.
        lua_getfield(state, LUA_REGISTRYINDEX, "toluabase");
        int tables = 0;
        for (lua_pushnil(state); lua_next(state, -2); lua_pop(state, 1))
            tables += lua_istable(state, -1);
        lua_pop(state, 1);
        return tables;
    };
    ASSERT_EQ(Run("object = Velk.Lua__Object:new() object:tolua__set_instance({}) "
                  "object:tolua__set_instance({})"),
              "");
    // Binding a second table replaces the first rather than adding one.
    EXPECT_EQ(countBound(), 1);
    ASSERT_EQ(Run("object:delete()"), "");
    // Deleting the object releases its bound table too.
    EXPECT_EQ(countBound(), 0);
}

TEST_F(ObjectBindings, CollectionsForScripts)
{
    // Trace: Add(a) gives [a], Insert(0, b) gives [b, a], and Put(1, c) replaces a, which the
    // owning collection deletes, giving [b, c]. Extract removes an item without deleting it,
    // whether given the item or its index; Remove(b) deletes b. Setting count to 3 leaves nil
    // slots, and c is deleted by hand because it was extracted.
    EXPECT_EQ(Run(R"(
        local collection = Velk.ObjectCollection:new_local()
        assert(collection.ownsObjects and collection:IsEmpty())
        local a, b, c = Velk.Object:new(), Velk.Object:new(), Velk.Object:new()
        collection:Add(a)
        collection:Insert(0, b)
        collection:Put(1, c) -- a is deleted: the collection owns it
        assert(collection.count == 2)
        assert(rawequal(collection:GetFirst(), b) and rawequal(collection:GetLast(), c))
        assert(collection:IndexOf(c) == 1 and collection:Exists(b))
        assert(rawequal(collection:Extract(b), b) and collection.count == 1)
        assert(rawequal(collection:Extract(0), c) and collection.count == 0)
        collection:Add(b)
        collection:Remove(b)
        collection.count = 3
        assert(collection:Get(2) == nil)
        collection:Clear()
        assert(collection.count == 0)
        c:delete()
    )"),
              "");
}

// A script deletes no object that an owning collection holds (the
// collection would keep a dangling item); out of the collection it may.
TEST_F(ObjectBindings, ObjectsOwnedByACollectionAreNotDeletedByScripts)
{
    EXPECT_EQ(Run(R"(
        local items = Velk.ObjectCollection:new_local()
        local item = Velk.Object:new()
        items:Add(item)
        local ok, err = pcall(function() item:delete() end)
        assert(not ok and string.find(err, "Velk::Object.delete(): the object belongs to a collection", 1, true), err)
        assert(rawequal(items:Get(0), item) and item.className == "Velk::Object")
        items:Extract(item)
        item:delete()
        assert(items.count == 0)
    )"),
              "");
}

} // namespace
} // namespace Velk::Testing
