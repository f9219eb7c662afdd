#pragma once

#include "readers/FileCache.h"

#include <QByteArrayView>
#include <QString>

#include <string>
#include <vector>

// Finding a tool's session logs below its folder.
namespace LogFiles {

// Every plain file below `root`, at any depth and hidden ones included, whose name has exactly
// the extension `extension` (no dot), with what one look at it says. The order is stable: each
// folder's items by name, a subfolder's files where the subfolder comes. Links to files are
// followed; links to folders are not, so a link loop cannot trap the walk, and a folder met
// twice (a bind mount of an ancestor) is walked once. Folders that cannot be read are skipped.
std::vector<FileCache::File> find(const QString& root, QByteArrayView extension);

// What a walk went through besides the logs it found.
struct Walk {
    std::vector<std::string> folders;  // every folder walked, the root first
    bool links = false;                // whether a log name was a link (or of unknown kind)
};
// The same, adding to `walk`.
std::vector<FileCache::File> find(const QString& root, QByteArrayView extension, Walk& walk);

}  // namespace LogFiles
