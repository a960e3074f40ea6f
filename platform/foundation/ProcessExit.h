#pragma once
// The platform's `exit(status)` for this application: it ends the application's simulated
// process (its windows, its process-wide state, its place among the running applications) with
// that status, never the program that hosts the simulated Mac. The call returns; the caller
// returns at once, since nothing of the ended application may run after it.

void exitProcess(int status);
