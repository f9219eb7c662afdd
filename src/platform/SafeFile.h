#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writing the files we own so that no failure costs what they held.
//
// A file is never rewritten in place: the new content goes into a new file beside it
// (".<name>.new-<random>"), which is synced to the disk and then renamed over the old name.
// Any failure on the way (a full disk, a quota, a read-only folder) removes the new file and
// leaves the previous one whole; a reader or a crash sees either the old content or the new,
// never an empty or torn file. A process killed mid-write leaves its new file behind: the
// first write to a name in a later run removes such leftovers. The rename replaces whatever
// stands at the name, so a link planted there is replaced, not written through, unless the
// caller asks for a linked file to stay linked.
namespace SafeFile {

enum class Access {
    everyone,  // a new file gets 0666 and a new folder 0777, less the umask
    owner,     // only the user: files 0600, folders 0700
};

enum class Links {
    replace,         // a link at the name is replaced by the new file
    writeOwnTarget,  // a link of the user's own to a regular file of the user's own stays,
                     // and that file is replaced instead (files the user keeps elsewhere and
                     // links, such as settings under a dotfiles manager); any other link is
                     // replaced
};

// Replaces the file at `path` with `content`. The folder must exist. On failure returns why, in
// a sentence (errno holds the system's error), and logs it once: a path that keeps failing is
// logged again only after a write to it has succeeded.
std::optional<QString> replace(const QString& path, const QByteArray& content,
                               Access access = Access::everyone, Links links = Links::replace);

// Creates the folder `path` with the folders missing above it. With `owner` every folder it
// creates is 0700, and `path` itself is made 0700 when it already exists (unless it is a link).
// False when `path` is not a folder afterwards.
bool makeFolder(const QString& path, Access access = Access::everyone);

}  // namespace SafeFile
