// SPDX-License-Identifier: MIT
#pragma once
// What the services work on during one run of the program: its machine, the
// host that lets its time pass, and the graphics library's state (the
// drawing state, the registered driver and fonts). While a ServiceScope
// lives, every service (KeyPressed, PutImage, ...) acts on it. There is one
// at a time; the owner of a run makes it (game/run.h), and a fresh run gets
// a fresh one, so nothing of a run is ever reset by hand.

#include "machine/host.h"
#include "machine/machine.h"
#include "services/graphics_library.h"

class ServiceScope {
public:
    // Throws std::logic_error when another scope is alive.
    ServiceScope(Machine& machine, Host& host);
    ~ServiceScope();
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

private:
    GraphicsLibrary graphics_;
};

namespace service_scope_detail {
struct Bound {
    Machine* TheMachine = nullptr;
    Host* TheHost = nullptr;
    GraphicsLibrary* Graphics = nullptr;
};
extern Bound bound;
// A service called outside any run: a fault of the caller, named on standard
// error before the program aborts, in every build.
[[noreturn]] void OutsideARun(const char* what);
}  // namespace service_scope_detail

// Sets the scope that is alive (if any) aside for as long as it lives, so
// that another may be made meanwhile and gone again before it ends: the
// page draws a level for its editor between two waits of the game. The
// scope set aside comes back as it was.
class ServiceScopeSetAside {
public:
    ServiceScopeSetAside() : saved_(service_scope_detail::bound) { service_scope_detail::bound = {}; }
    ~ServiceScopeSetAside() { service_scope_detail::bound = saved_; }
    ServiceScopeSetAside(const ServiceScopeSetAside&) = delete;
    ServiceScopeSetAside& operator=(const ServiceScopeSetAside&) = delete;

private:
    service_scope_detail::Bound saved_;
};

// The machine, host and graphics library of the scope that is alive. The
// ball reads the screen four times a step, so these stay one load and one
// well-predicted test away.
inline Machine& TheMachine() {
    Machine* machine = service_scope_detail::bound.TheMachine;
    if (machine == nullptr) [[unlikely]] service_scope_detail::OutsideARun("the machine");
    return *machine;
}
inline GraphicsLibrary& Graphics() {
    GraphicsLibrary* graphics = service_scope_detail::bound.Graphics;
    if (graphics == nullptr) [[unlikely]] service_scope_detail::OutsideARun("the graphics library");
    return *graphics;
}
Host& TheHost();
