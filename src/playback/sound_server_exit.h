#pragma once

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace soundServerExit {

// Ends the process with `code` once main's own objects and the application are gone, without the
// teardown of static objects. There Qt 6.4's PulseAudio engine disconnects from the sound server
// without holding the lock of libpulse's mainloop thread, and when that thread is handling one of
// the server's answers at that moment, libpulse aborts: 12 of 150 processes that played 0.3 s,
// stopped and returned from main aborted (in pdispatch.c and fdsem.c), none of 150 that ended here.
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
