#pragma once

#include <QByteArray>

#include <optional>

// Following a link at the name of a file we keep, as the kernel's protected-symlinks rule does
// in a shared folder: only a link that belongs to the user is followed. Another user's link
// must not choose which of the user's files we read as ours, nor which we overwrite.
namespace OwnLink {

// Where `name` leads through links of the user's own: `name` itself when it is no link, else the
// first name on the way that is no link (which may not exist). Nothing, with errno set, when a
// link on the way belongs to someone else (EACCES) or the way does not end (ELOOP).
std::optional<QByteArray> follow(const QByteArray& name);

}  // namespace OwnLink
