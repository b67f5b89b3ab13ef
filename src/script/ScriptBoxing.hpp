// Engine objects reach scripts boxed once: a box holds the object's pointer
// and the serial number the object had when it was boxed. Pushing the same
// object again yields the same script value (with its peer table and
// fields); an object that reuses a destroyed object's address has another
// serial and gets a fresh box.
#pragma once

#include <cstdint>

struct lua_State;

namespace Velk
{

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

} // namespace Velk
