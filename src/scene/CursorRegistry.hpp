// Where graphics register the actors they want as mouse cursors. The
// application's cursor manager is the registry while the application runs;
// graphics reach it through GetCurrent() so the scene libraries need not know
// the application. Before start-up (and after teardown) there is none.
#pragma once

namespace Velk
{

class Actor;

class CursorRegistry
{
public:
    // The registry in use, or null.
    static CursorRegistry* GetCurrent();
    static void SetCurrent(CursorRegistry* registry);

    // Takes ownership of `cursor` (a template: instances are its clones) and
    // returns its id, never 0.
    virtual int RegisterCursor(Actor* cursor) = 0;
    // Destroys the template with this id; an unknown id does nothing.
    virtual void UnregisterCursor(int id) = 0;

protected:
    ~CursorRegistry() = default;
};

} // namespace Velk
