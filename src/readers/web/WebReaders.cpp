/*
 * Creates the website readers on demand around one shared web profile and destroys them in the
 * order the profile needs. Later calls return the same objects.
 */
#include "readers/web/WebReaders.h"

#include "model/ServiceAddresses.h"
#include "platform/Environment.h"
#include "platform/web/WebProfile.h"
#include "readers/web/ClaudeWebUsage.h"
#include "readers/web/WebUsage.h"

// Both references are kept, so the environment and the downloaded readers must outlive this
// object.
WebReaders::WebReaders(const Environment& env, const DownloadedReaders& downloaded, QObject* parent)
    : QObject(parent), env_(env), downloaded_(downloaded), profile_(new WebProfile(env, this)) {}

WebReaders::~WebReaders() {
    // Pages first: the profile warns (and leaks) when it goes while pages still use it.
    delete claude_;
    // The readers are made without a parent, so these deletes are what frees them. The profile
    // does have one; deleting it here takes it off the child list, so it isn't deleted twice.
    qDeleteAll(readers_);
    delete profile_;
}

ClaudeWebUsage& WebReaders::claude() {
    if (!claude_) {
        claude_ = new ClaudeWebUsage(*profile_, ServiceAddresses(env_.defaults), downloaded_);
    }
    return *claude_;
}

const QMap<QString, WebProvider>& WebReaders::providers() {
    if (!providers_) {
        providers_ = std::make_unique<QMap<QString, WebProvider>>(
            WebProvider::all(ServiceAddresses(env_.defaults)));
    }
    return *providers_;
}

WebUsage* WebReaders::instance(const QString& toolId) {
    if (WebUsage* reader = readers_.value(toolId)) {
        return reader;
    }
    // An unknown tool ends here, before any reader is made or stored.
    const auto provider = providers().constFind(toolId);
    if (provider == providers().constEnd()) {
        return nullptr;
    }
    auto* reader = new WebUsage(*profile_, *provider, downloaded_);
    readers_.insert(toolId, reader);
    return reader;
}
