#pragma once

#include "FakeCloudService.h"
#include "FakeSecretStore.h"
#include "TestEnvironment.h"
#include "platform/Consent.h"
#include "platform/RestCloudDatabase.h"

// A private world whose cloud database is a fake service on 127.0.0.1, configured, with the
// user past the welcome and their account token stored unless asked otherwise.
struct CloudWorld {
    explicit CloudWorld(bool signedIn = true) {
        service.configure(*env.defaults);
        env.defaults->setBoolean(Consent::kWelcomeDoneKey, true);
        if (signedIn) {
            service.signIn(secrets);
        }
    }

    TestEnvironment env;
    FakeCloudService service;
    FakeSecretStore secrets;
    RestCloudDatabase database{*env.defaults, secrets, env.network, env.clock};
};
