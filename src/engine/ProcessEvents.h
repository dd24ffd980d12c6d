#pragma once

namespace corvex {

// Lets the user interface run its pending events during a long operation (a search, a file
// listing). A window passes a function that pumps its event loop; the command line passes none,
// and then a call costs one null test. A plain function pointer keeps the call cheap enough for
// the places that poll it (every buffer refill, every hit, every directory entry).
struct TProcessEvents {
    void (*function)(void* context) = nullptr;
    void* context = nullptr;

    void operator()() const {
        if (function) function(context);
    }
    explicit operator bool() const { return function != nullptr; }
};

}  // namespace corvex
