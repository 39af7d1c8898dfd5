#pragma once
// Starting an outside program without a shell: an absolute path and an
// argument vector, so that no file name can become a second command or an
// option of the shell, and an empty environment, so that nothing of ours
// steers the program (a desktop program excepted, below). Its standard input
// and output go to /dev/null; its standard error to the given descriptor, or
// /dev/null.
//
// The caller owns the child: it polls it with isProcessRunning, may stop it
// with stopChild, and must see it ended (isProcessRunning false) so that no
// zombie is left.
#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <optional>

// A desktop program (the link opener) takes the program's environment
// instead of none: it needs the display, the session's bus and the user's
// choice of applications.
enum class ChildEnvironment
{
  empty,
  inherited
};

// The child's process identifier, or 0 when it could not be started (the
// path is not absolute, not an executable file, or the spawn failed).
pid_t startChildProcess(const juce::String& executable, const juce::StringArray& arguments, int standardError = -1,
                        ChildEnvironment environment = ChildEnvironment::empty);

// True while the child has not ended; the check that sees it ended also
// collects it. A process that is not our child counts as ended.
bool isProcessRunning(pid_t pid);

// Nothing while the child runs; once it has ended (the check that sees it
// ended collects it), its exit code, 128 plus the number of the signal that
// ended it, or -1 when it is no child of ours (or was collected before).
std::optional<int> childExitStatus(pid_t pid);

// Sends the termination signal.
void terminateProcess(pid_t pid);

// Terminates the child, waits up to the given time for it to end, then
// kills it, and always collects it.
void stopChild(pid_t pid, int graceMilliseconds);

// From now on a write to a pipe or socket whose reader has gone fails with
// EPIPE instead of ending the program (a closed standard output, a child's
// input, a peer gone mid-request). The signal is caught, not ignored, so the
// programs we start still begin with its default.
void failWritesToClosedPipes();
