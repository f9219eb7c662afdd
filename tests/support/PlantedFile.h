#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// What a hostile home may put at the name of a file we read, instead of the file.
enum class Planted {
    pipe,        // a named pipe: a plain read waits for its writer for good
    linkToPipe,  // a link to one
    linkToZero,  // a link to /dev/zero, which never ends: a plain read fills the memory
    oversized,   // a regular file a byte larger than the reader's cap
    othersLink,  // another user's link to a file of the user's own (root only)
};

// One of those planted at a name, holding (where it can hold anything) what a read that should
// not happen would find.
class PlantedFile {
public:
    // `content` is padded with line feeds (white space to JSON, blank lines to a desktop entry)
    // up to one byte past `limit` for `oversized`.
    PlantedFile(Planted kind, const QString& path, const QByteArray& content, qint64 limit);
    ~PlantedFile();
    PlantedFile(const PlantedFile&) = delete;
    PlantedFile& operator=(const PlantedFile&) = delete;

    // Why it could not be planted here, or null.
    const char* skipReason() const { return skipReason_; }

    // Runs `read` on a thread of its own and waits for it to end. A read that opened the pipe
    // or /dev/zero is let go (the pipe's writer goes, an open descriptor of either becomes
    // /dev/null) so that a faulty reader fails its test instead of hanging it or filling the
    // memory. False when it opened them.
    bool readWithoutOpening(const std::function<void()>& read);
    // The same for a read that runs elsewhere and ends when `done` holds.
    bool waitWithoutOpening(const std::function<bool()>& done);

private:
    // Whether a descriptor of this process other than our writer is open on the pipe or device.
    bool opened() const;
    void letGo();

    QTemporaryDir elsewhere_;
    QByteArray guarded_;  // the pipe or device a reader must never open
    int writer_ = -1;     // holds the pipe open, so that a reader blocks in read(), not open()
    const char* skipReason_ = nullptr;
};
