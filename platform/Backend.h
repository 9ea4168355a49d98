// Which back end each platform area uses. The real one by default; tests pick the null ones
// through the environment, so one executable runs in a window for a player and headless in a test.
#pragma once

namespace plat {

enum class VideoBackend { Sdl, Null };

// PLAT_VIDEO=null selects the windowless back end; anything else the SDL one.
VideoBackend videoBackend();

enum class AudioBackend { Sdl, Null };

// PLAT_AUDIO=null selects the null device that tests advance by hand; anything else SDL's.
AudioBackend audioBackend();

// True when modal boxes must not block: PLAT_MSGBOX=log, the null video back end, or no display.
bool unattended();

// PLAT_BROWSER=log: a page that the program would open in the browser is written to standard error
// instead, so that a test can click a web button.
bool browserToLog();

// Called when the SDL video subsystem could not start, so that boxes stop trying to show.
void markDisplayUnavailable();

}  // namespace plat
