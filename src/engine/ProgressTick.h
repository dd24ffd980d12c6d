#pragma once

namespace corvex {

// A regular call out of a long operation (a search, a file listing) on whatever thread runs it:
// the owner reports progress and passes a stop request on to the scanner from here. No window
// event runs inside it. Without a function a call costs one null test; a plain function pointer
// keeps the call cheap enough for the places that poll it (every buffer refill, every hit,
// every directory entry).
struct TProgressTick {
    void (*function)(void* context) = nullptr;
    void* context = nullptr;

    void operator()() const {
        if (function) function(context);
    }
    explicit operator bool() const { return function != nullptr; }
};

}  // namespace corvex
