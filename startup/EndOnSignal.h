#pragma once

// SIGTERM (the session's end, a shutdown), SIGHUP (the terminal gone) and SIGINT (Ctrl+C) end
// the program as the end of its session does: its event loop ends, and a print under way is
// decided as quitting decides it (taken back, its document removed) before the process goes.
// Once, after the application exists.
void EndOnTerminationSignals();
