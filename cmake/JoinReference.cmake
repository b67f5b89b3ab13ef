# Joins the parts of the script reference (one per binding package, written
# by tolua_reference.lua) into one document:
#   cmake "-DPARTS=a.md;b.md" -DOUTPUT=lua-api.md -P JoinReference.cmake
cmake_minimum_required(VERSION 3.25)

set(text [=[
# VelkBox Lua API

Everything the engine gives a game's scripts, written from the binding
packages (the `.pkg` files beside each module) whenever the engine is built;
`build/docs/lua-api.md` is the fresh copy and a test fails while this one
differs from it. Classes, the free functions and most constants live in the
table `Velk` (`Velk.Actor`, `Velk.Round`, `Velk.BLEND_ADD`), the handheld
stubs in `Velk.iPhone`, the ALIGN_ constants in the global table.

How the bindings behave everywhere:

- `Velk.X:new(...)` makes an object the script does not own (it lives until
  deleted or until its owner, such as the actor tree, deletes it);
  `Velk.X:new_local(...)` and `Velk.X(...)` make one the script owns,
  deleted when collected; `object:delete()` deletes at once.
- Engine objects are the same script value each time they are handed out,
  and a value kept after its object was destroyed raises "object was
  deleted" when used. Value types (`Vector2`, `Color`, `Aabb2`, ...) are
  returned as copies the script owns.
- `.geti`/`.seti` (`list[i]`, `list[i] = v`) index from 0 to size - 1;
  another index is a Lua error.
- `.add`, `.sub`, `.mul`, `.div`, `.eq` are the operators `+`, `-`, `*`,
  `/`, `==` of the value types (unary minus is `v[".sub"](v)`).
- An operation listed more than once takes either form.
- A `string&` argument comes back too: the results are followed by the final
  value of each such argument (`local text, key = Velk.Localize("$KEY")`).
- Singletons are reached with `GetInstance` on the class
  (`Velk.Application:GetInstance()`).
- A `Lua__X` class is X with script overrides: bind a table (or the object
  with a peer table) with `tolua__set_instance`; the engine then calls the
  table's function of an operation's name, and `X__Operation` runs the
  engine's own behaviour from within an override.
- A call with arguments of the wrong types is a Lua error naming the
  function.

]=])
foreach(part IN LISTS PARTS)
    file(READ ${part} content)
    string(APPEND text "${content}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
