// The application over SDL: the main loop takes one SDL event per pass and
// hands its messages to the application's policy, which offers each to the
// input system first, then answers the window's own (close, activation,
// moves); a frame runs when the queue is empty. System cursors are SDL
// colour cursors made from RGBA8 textures, cached by file name.
#pragma once

#include "app/Application.hpp"
#include "platform/sdl/WindowMessagePolicy.hpp"

#include <map>
#include <string>

struct SDL_Cursor;

namespace Velk::Sdl
{

class Application : public Velk::Application, public WindowMessagePolicy
{
public:
    ~Application() override;

    int MainLoop() override;
    IntVector2 GetDesktopSize() override;
    void SetSystemCursor(const std::string& textureFile, int x, int y) override;
    bool HandleWindowMessage(const WindowMessage& message) override;
    void PumpMessagesWhileStopped() override;

    // The cursor the window shows now (null for SDL's default).
    SDL_Cursor* GetCurrentSystemCursor() const { return currentCursor; }
    SDL_Cursor* GetBlankCursor() const { return blankCursor; }

protected:
    Application();

private:
    SDL_Cursor* MakeCursor(const std::string& textureFile, int x, int y);

    std::map<std::string, SDL_Cursor*> cursorCache;
    SDL_Cursor* blankCursor = nullptr;
    SDL_Cursor* currentCursor = nullptr;
    // A close asked for while a debugger held the script still, heard when
    // the main loop runs again.
    bool closeHeld = false;
};

} // namespace Velk::Sdl
