#pragma once

#include "readers/web/WebProvider.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class ClaudeWebUsage;
class DownloadedReaders;
class WebProfile;
class WebUsage;
struct Environment;

// The website readers of the process and the web profile they share. Each reader is made on
// first use and kept until this object goes (the application keeps one for its whole life), so
// no page is made for a tool that is never read. Main thread only.
class WebReaders : public QObject {
    Q_OBJECT
public:
    WebReaders(const Environment& env, const DownloadedReaders& downloaded,
               QObject* parent = nullptr);
    ~WebReaders() override;

    WebProfile& profile() { return *profile_; }

    // The Claude website reader.
    ClaudeWebUsage& claude();
    // The reader of "codex" (ChatGPT), "grok" or "cursor"; nullptr for any other tool.
    WebUsage* instance(const QString& toolId);
    // The provider table at the configured addresses, built on first use.
    const QMap<QString, WebProvider>& providers();

private:
    const Environment& env_;
    const DownloadedReaders& downloaded_;
    WebProfile* profile_;
    ClaudeWebUsage* claude_ = nullptr;
    QMap<QString, WebUsage*> readers_;
    std::unique_ptr<QMap<QString, WebProvider>> providers_;
};
