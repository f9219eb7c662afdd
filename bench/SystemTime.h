#pragma once

#include "StoreTestKit.h"
#include "platform/Clock.h"

#include <memory>

// Puts the store `kit` is about to open on `clock` instead of the tests' virtual time, so that
// what it times (the tray's blink among them) runs in real time, as in the application.
inline void useClock(StoreTestKit& kit, Clock& clock) {
    TestEnvironment& world = kit.world;
    world.env = std::make_unique<Environment>(Environment{
        clock, *world.defaults, *world.groupDefaults, world.network, world.home(),
        world.env->appGroupFolder, world.env->simulateFreshInstall, world.env->codexHome});
}
