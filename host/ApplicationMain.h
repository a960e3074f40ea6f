#pragma once
// This application's main function: it registers the classes that "Main" names (the engine's and
// the shell's) and hands over to the platform's application main function.

int applicationMain(int argc, const char** argv);

// Registers every class "Main" names; for loading "Main" without launching the application.
void registerApplicationClasses();
