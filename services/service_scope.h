#pragma once
// What the services work on during one run of the program: its machine, the
// host that lets its time pass, and the graphics library's state (the
// drawing state, the registered driver and fonts). While a ServiceScope
// lives, every service (KeyPressed, PutImage, ...) acts on it. There is one
// at a time; the owner of a run makes it (game/run.h), and a fresh run gets
// a fresh one, so nothing of a run is ever reset by hand.

#include <cassert>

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
}  // namespace service_scope_detail

// The machine, host and graphics library of the scope that is alive. The
// ball reads the screen four times a step, so these stay one load away.
inline Machine& TheMachine() {
    assert(service_scope_detail::bound.TheMachine != nullptr);
    return *service_scope_detail::bound.TheMachine;
}
inline GraphicsLibrary& Graphics() {
    assert(service_scope_detail::bound.Graphics != nullptr);
    return *service_scope_detail::bound.Graphics;
}
Host& TheHost();
