#pragma once
// The video player's web view runs GTK and WebKit in a child process: a copy
// of the program started with the framework's child argument. Each program's
// main hands such a start to runWebViewChild before anything else.

// Whether the program was started as the web view's child.
bool isWebViewChild(int argc, const char* const* argv);

// Runs the web view's child and returns its exit status. A termination
// request ends it with status 0: the framework's parent, when the child is
// slow to quit, sends one and then waits for a child that exited, and for one
// ended by the signal it waits for ever.
int runWebViewChild(int argc, const char** argv);
