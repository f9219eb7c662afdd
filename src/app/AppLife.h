#pragma once

#include "platform/ProcessRelauncher.h"

#include <functional>
#include <optional>

class AppServices;
struct Environment;

// One life of the application, once it knows it is the only copy: its environment, services
// and delegate, the event loop, and an orderly end in which every request still waiting ends
// before anything its caller resumes into is freed. Returns the restart asked for meanwhile (an
// import, an installed update), which the caller starts once all of it is gone.
class AppLife {
public:
    // Called once launching has finished, from the event loop (tests act through it).
    using Launched = std::function<void(Environment& env, AppServices& services)>;

    static std::optional<RelaunchRequest> run(const Launched& launched = {});
};
