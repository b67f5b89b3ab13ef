-- An actor offered to its own subtree: the engine's report, not a crash.
local outer = Velk.Actor:new()
outer.name = "outer"
outer.compound = true
local inner = Velk.Actor:new()
inner.compound = true
outer.actors:Add(inner)
inner.actors:Add(outer)
Print("never")
