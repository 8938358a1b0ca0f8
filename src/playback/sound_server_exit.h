#pragma once

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Qt 6.4's PulseAudio engine disconnects from the sound server at process exit without holding the
// lock of libpulse's mainloop thread. When that thread is handling the server's answer to a stream's
// end at that moment, libpulse aborts the process (failed assertions in pdispatch.c, pstream.c,
// fdsem.c and mainloop.c: 5 of 150 processes that played 0.3 s, stopped and exited at once, against
// none of 150 that waited 250 ms after the stop). So once a sound output has been used, the
// application's end waits until the last one stopped that long ago. It narrows the race, not ends
// it: under the sanitizers one of 60 such processes still aborted in mainloop.c, inside the
// disconnect itself.
namespace soundServerExit {

// How long after the last output stopped the server's answers have been handled.
constexpr int settleMs = 250;

// Records that a sound output stopped now; the first call makes the application's end wait.
void noteOutputStopped();

// Waits until `settleMs` have passed since the last output stopped; at once when none did.
void waitUntilSettled();

// Ends the process with `code` once main's own objects and the application are gone, without the
// teardown of static objects: Qt's engine would disconnect from the sound server there without its
// lock, and one exit in many aborted in libpulse even with no output ever stopped (in mainloop.c).
// Output is flushed first, and under the address sanitizer the leak check runs here.
[[noreturn]] inline void endProcess(int code)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

} // namespace soundServerExit
