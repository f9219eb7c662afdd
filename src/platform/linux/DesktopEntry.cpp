/*
 * Turns the text of a desktop entry into a command, and a command into the text of an Exec value.
 * Reading peels off the layers in a fixed order: value finds the line and undoes the value
 * escapes, splitArguments undoes the quoting, and withoutFieldCodes handles percent signs last.
 * execValue adds the same layers in the opposite order, so a change to one side needs its
 * counterpart on the other. Nothing is kept between calls.
 */
#include "platform/linux/DesktopEntry.h"

#include "platform/CappedFile.h"

namespace {

// The value escapes of the format: \s \n \t \r \\ (others are kept as they stand).
QString unescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash that ends the value has no partner and is kept, which also keeps the read of
        // the next character in range.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Both characters are consumed together, so the second half of an escaped backslash can't
        // begin a new escape: \\n becomes a backslash and the letter n, not a line break.
        const QChar next = value.at(++i);
        switch (next.unicode()) {
            case 's':
                out += QLatin1Char(' ');
                break;
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case '\\':
                out += QLatin1Char('\\');
                break;
            default:
                out += c;
                out += next;
                break;
        }
    }
    return out;
}

// Splits at unquoted white space; double quotes group, and inside them a backslash escapes
// the next character.
QStringList splitArguments(const QString& command) {
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    // Tracked apart from the text, since a pair of quotes with nothing between them is still an
    // argument, an empty one.
    bool hasToken = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < command.size()) {
                current += command.at(++i);
            } else if (c == QLatin1Char('"')) {
                // The closing quote ends the grouping but not the argument: a"b c"d comes out as
                // the single argument ab cd.
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            hasToken = true;
        } else if (c.isSpace()) {
            if (hasToken) {
                arguments.append(current);
                current.clear();
                hasToken = false;
            }
        } else {
            current += c;
            hasToken = true;
        }
    }
    // The last argument has no white space after it to finish it. A quote left open also ends
    // here, with what was gathered so far.
    if (hasToken) {
        arguments.append(current);
    }
    return arguments;
}

// Drops the field codes; "%%" stands for a literal percent sign.
QString withoutFieldCodes(const QString& argument) {
    static const QString codes = QStringLiteral("fFuUdDnNickvm");
    QString out;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        if (c == QLatin1Char('%') && i + 1 < argument.size()) {
            const QChar code = argument.at(i + 1);
            if (code == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            // A percent sign before a character outside the list is kept along with that
            // character.
            if (codes.contains(code)) {
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

namespace DesktopEntry {

std::optional<QString> value(const QByteArray& contents, const QString& key) {
    bool inMainGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        // Trimming also removes the carriage return of a file with Windows line endings.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The whole key must match, so asking for Name skips a line for Name[de]. The first
        // matching line wins.
        if (equals < 0 || line.left(equals).trimmed() != key) {
            continue;
        }
        // Trimmed before unescaping, so that a space written as \s at either end of the value
        // survives.
        return unescapeValue(line.mid(equals + 1).trimmed());
    }
    return std::nullopt;
}

QStringList execCommand(const QByteArray& contents) {
    const std::optional<QString> exec = value(contents, QStringLiteral("Exec"));
    if (!exec) {
        return {};
    }
    QStringList command;
    for (const QString& argument : splitArguments(*exec)) {
        // An argument that is only a field code is dropped whole; otherwise "app %U" would pass
        // the program an empty second argument. "%%" is excepted, as it stands for a real percent
        // sign.
        const bool wholeCode = argument.size() == 2 && argument.at(0) == QLatin1Char('%') &&
                               argument.at(1) != QLatin1Char('%');
        if (!wholeCode) {
            command.append(withoutFieldCodes(argument));
        }
    }
    return command;
}

QString execValue(const QStringList& command) {
    QStringList quoted;
    for (const QString& argument : command) {
        QString inner;
        for (const QChar c : argument) {
            // These four characters get a backslash inside the quotes, which splitArguments takes
            // off again.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\')) {
                inner += QLatin1Char('\\');
            }
            if (c == QLatin1Char('%')) {
                inner += QLatin1Char('%');
            }
            inner += c;
        }
        quoted.append(QLatin1Char('"') + inner + QLatin1Char('"'));
    }
    // The value escapes come last: the file format undoes them before the command is split.
    QString out;
    // For example, the argument a$b is first quoted as "a\$b" and then written as "a\\$b". Reading
    // it, value gives back "a\$b" and splitArguments gives a$b.
    for (const QChar c : quoted.join(QLatin1Char(' '))) {
        switch (c.unicode()) {
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            default:
                out += c;
        }
    }
    return out;
}

QStringList execCommandOfFile(const QString& path) {
    // Where an entry may be a link (the system's often are), to anything: only a regular file
    // of a desktop entry's size is read.
    const std::optional<QByteArray> entry = CappedFile::read(path, CappedFile::kEntryLimit);
    return entry ? execCommand(*entry) : QStringList();
}

}  // namespace DesktopEntry
