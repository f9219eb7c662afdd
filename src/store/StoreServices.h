#pragma once

class AlertService;
class Diagnostics;
class PowerMonitor;
class RemoteRules;
class SignInServices;
class ToolReaders;
class UsageSync;

// The neighbours the store calls. The application passes the real ones, tests fakes; all must
// outlive the store.
struct StoreServices {
    ToolReaders& readers;
    SignInServices& signIn;
    AlertService& alerts;
    Diagnostics& diagnostics;
    RemoteRules& remoteRules;
    UsageSync& sync;
    PowerMonitor& power;
};
