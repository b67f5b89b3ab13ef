// Engine objects reach scripts boxed once: a box holds the object's pointer
// and the serial number the object had when it was boxed. Pushing the same
// object again yields the same script value (with its peer table and
// fields); an object that reuses a destroyed object's address has another
// serial and gets a fresh box.
//
// A script may keep a value after its object is destroyed. The object model
// tells this module when a boxed object dies: its boxes are cut loose from
// the address (their pointer becomes null) and the script's collector
// forgets it, so every later use of the value through the bindings
// (ToBoundValue) is the Lua error "object was deleted", never an access to
// whatever is built at that address next. An object that an owning
// collection takes is likewise no longer deleted by the script's collector.
//
// Also here: ScriptInstance, the Lua value a script-extensible wrapper
// (Lua__X) is bound to, through which the engine calls script overrides.
#pragma once

#include <cstdint>

struct lua_State;

namespace Velk
{

class Object;

struct ScriptBox
{
    void* pointer; // first, where tolua++ looks for it
    uint32_t serial;
};

// What the script layer needs to know of an engine object: its address, its
// current serial, and its class names from the most derived class to the
// root (null-terminated).
struct ScriptObjectIdentity
{
    void* pointer;
    uint32_t serial;
    const char* const* classNames;
};

// Pushes the object as a value of its most derived class that has script
// bindings. A declared type naming a "Lua__" wrapper uses that wrapper's
// metatable instead. Null pushes nil; a class chain without any bound class
// is a panic ("LuaPushObject failed").
void LuaPushObject(lua_State* state, const ScriptObjectIdentity& object,
                   const char* declaredTypeName);

// The same for an engine object, whose class names come from its chain of
// class descriptions.
void LuaPushObject(lua_State* state, Object* object, const char* declaredTypeName);

// What the generated bindings read an argument with, in place of
// tolua_tousertype: the same pointer, except that the value of a destroyed
// engine object is the Lua error "object was deleted".
void* ToBoundValue(lua_State* state, int index, void* defaultValue);

// Drops the script collector's record of the value at the address: Lua no
// longer owns it, and its collection frees nothing.
void ForgetCollectorRecord(lua_State* state, void* pointer);

// The Lua value (normally a table, or the object's own box with a peer
// table) that a Lua__ wrapper object is bound to by `tolua__set_instance`.
// The value is kept in the registry table "toluabase" and released when the
// wrapper is destroyed.
//
// A wrapper whose whole being is script code (a class description made by a
// script) names a release function: when its state closes, the wrapper is
// destroyed with it, so that nothing outlives the state calling into it.
// Every other instance still bound then is cut loose from the state.
class ScriptInstance
{
public:
    using OwnerRelease = void (*)(void* owner);

    ScriptInstance() = default;
    ScriptInstance(void* owner, OwnerRelease release) : owner(owner), ownerRelease(release) {}
    ScriptInstance(const ScriptInstance&) = delete;
    ScriptInstance& operator=(const ScriptInstance&) = delete;
    ~ScriptInstance();

    // Binds the value at `index` (replacing an earlier binding).
    void Bind(lua_State* state, int index);
    // Null until a value is bound.
    lua_State* GetState() const { return state; }

    // Looks the operation up in the bound value (an ordinary indexed read,
    // so peers and metatables apply). When it is a script function (neither
    // nil nor a C function), pushes the function and then the bound value,
    // ready for the operation's arguments, and returns true; otherwise
    // pushes nothing and the engine's own implementation should run.
    bool PushOverride(const char* operation) const;

    // For an operation with no implementation of its own: without a bound
    // value, writes "pure-virtual method <class>::<operation> called with no
    // lua_state. Aborting" to standard error and aborts; otherwise raises the
    // Lua error "pure-virtual method <class>::<operation> not implemented.".
    [[noreturn]] void ReportPureVirtual(const char* className, const char* operation) const;

    // Before the state closes: releases the owners of the instances bound
    // to it that name a release function, then unbinds the rest.
    static void CloseState(lua_State* state);

private:
    void Release();
    void Link();
    void Unlink();

    lua_State* state = nullptr;
    int reference = 0;
    void* owner = nullptr;
    OwnerRelease ownerRelease = nullptr;
    // The bound instances, in one list.
    ScriptInstance* previous = nullptr;
    ScriptInstance* next = nullptr;
};

} // namespace Velk
