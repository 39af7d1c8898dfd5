/*
 * Passes the framework's thread entry on to the subclass's own work.
 */
#include "services/JThread.h"

const char* const JThread::threadName = "Application Support Thread";

JThread::JThread() : juce::Thread(threadName) {}

JThread::~JThread() = default;

void JThread::run() { threadWork(); }
