#pragma once

#include "FakeCloudService.h"
#include "FakeSecretStore.h"
#include "TestEnvironment.h"
#include "platform/RestCloudDatabase.h"

// A private world whose cloud database is a fake service on 127.0.0.1, configured, with the
// user's account token stored unless asked otherwise.
struct CloudWorld {
    explicit CloudWorld(bool signedIn = true) {
        service.configure(*env.defaults);
        if (signedIn) {
            service.signIn(secrets);
        }
    }

    TestEnvironment env;
    FakeCloudService service;
    FakeSecretStore secrets;
    RestCloudDatabase database{*env.defaults, secrets, env.network, env.clock};
};
