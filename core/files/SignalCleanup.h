// A process ended by a signal first removes the temporary files of the conversions under
// way, so that only a SIGKILL can leave one behind.
#pragma once

// Makes a broken pipe and an exceeded file-size limit plain write errors (the conversion
// reports them and cleans up), and has every other signal that ends a process by default
// remove the temporary files before the process ends as the signal would. Signals the
// process was started with ignored, or that someone else already handles, are left alone.
// Call once at start-up, before any conversion; later calls do nothing.
void RemoveTemporaryFilesOnSignals();
