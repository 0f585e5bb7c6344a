/*
 * Keeps one process-wide set of services; ScopedServices saves the previous set by copy, so nested
 * scopes must end in reverse order.
 */
#include "platform/app/Services.h"

namespace platform {

Services& Services::current() {
    static Services services;
    return services;
}

ScopedServices::ScopedServices(const Services& services) : previous_(Services::current()) {
    Services::current() = services;
}

ScopedServices::~ScopedServices() {
    Services::current() = previous_;
}

}  // namespace platform
