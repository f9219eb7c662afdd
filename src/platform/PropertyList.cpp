/*
 * Converts between QVariant trees and XML property lists. toXml() walks the tree recursively with
 * writeValue(); fromXml() hands the bytes to a Reader, which pulls tokens from one stream and
 * builds the tree by recursive descent. Both directions accept a limited set of types and share
 * one nesting limit. A value that does not fit refuses the whole document, so callers get a
 * complete result or none.
 */
#include "platform/PropertyList.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace PropertyList {

namespace {

// Deeper nesting than any settings file needs is refused instead of recursing without end.
constexpr int kMaxDepth = 32;

// Writes one value and recurses into containers. False leaves elements open and the output half
// written, so the caller has to discard it.
bool writeValue(QXmlStreamWriter& xml, const QVariant& value, int depth) {
    // The root has depth 0, so depth 32 still passes and 33 is refused. The reader counts the same
    // way, so nesting accepted here is accepted there.
    if (depth > kMaxDepth) {
        return false;
    }
    switch (value.typeId()) {
        case QMetaType::QVariantMap: {
            xml.writeStartElement(QStringLiteral("dict"));
            const QVariantMap map = value.toMap();
            // QVariantMap iterates in key order, so equal maps give the same text.
            for (auto it = map.begin(); it != map.end(); ++it) {
                xml.writeTextElement(QStringLiteral("key"), it.key());
                if (!writeValue(xml, it.value(), depth + 1)) {
                    return false;
                }
            }
            xml.writeEndElement();
            return true;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            xml.writeStartElement(QStringLiteral("array"));
            for (const QVariant& element : value.toList()) {
                if (!writeValue(xml, element, depth + 1)) {
                    return false;
                }
            }
            xml.writeEndElement();
            return true;
        }
        case QMetaType::QString:
            xml.writeTextElement(QStringLiteral("string"), value.toString());
            return true;
        case QMetaType::Bool:
            xml.writeEmptyElement(value.toBool() ? QStringLiteral("true")
                                                 : QStringLiteral("false"));
            return true;
        // These types share one element and come back from the reader as 64-bit integers. An
        // unsigned 64-bit value is not listed and is refused below.
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
            return true;
        case QMetaType::Double: {
            const double number = value.toDouble();
            // Stricter than the reader, which accepts nan and inf: a tree read with such a number
            // cannot be written back.
            if (!std::isfinite(number)) {
                return false;
            }
            // Seventeen significant digits are enough to restore the same double; 0.1 is written
            // as 0.10000000000000001.
            xml.writeTextElement(QStringLiteral("real"), QString::number(number, 'g', 17));
            return true;
        }
        // Anything else, an invalid QVariant, date or byte array included, fails the whole
        // document instead of being left out.
        default:
            return false;
    }
}

// Parses one document; the stream position is shared by the methods, so their order matters.
// value() starts with its element's start tag current and, on success, ends on the matching end
// tag, which lets nextElement() continue with the next sibling. A Reader is used once, since
// nothing rewinds the stream.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : xml_(bytes) {}

    std::optional<QVariant> document() {
        if (!nextElement() || xml_.name() != QLatin1String("plist")) {
            return fail(QStringLiteral("no plist element"));
        }
        if (!nextElement()) {
            return fail(QStringLiteral("empty plist"));
        }
        auto root = value(0);
        if (!root) {
            return std::nullopt;
        }
        // Only the closing plist tag and the end may follow.
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::DTD ||
                token == QXmlStreamReader::EntityReference ||
                (token == QXmlStreamReader::Characters && !xml_.isWhitespace())) {
                return fail(QStringLiteral("content after the root value"));
            }
        }
        if (xml_.hasError()) {
            return fail(xml_.errorString());
        }
        return root;
    }

    QString error;

private:
    // Keeps the first reason, so the specific cause survives when callers up the chain add a
    // general one. The nullopt it returns converts to whichever optional the calling method gives
    // back.
    std::nullopt_t fail(const QString& reason) {
        if (error.isEmpty()) {
            error = reason;
        }
        return std::nullopt;
    }

    // Every property list carries the bare "plist" declaration; one that declares entities or
    // anything else could make the reader expand text we never see, so only the bare one passes.
    bool plainDoctype() const {
        // The two lists cover entities and notations; the bracket test also turns away an internal
        // subset that holds other declarations.
        return xml_.dtdName() == QLatin1String("plist") && xml_.entityDeclarations().isEmpty() &&
               xml_.notationDeclarations().isEmpty() && !xml_.text().contains(QLatin1Char('['));
    }

    // Moves to the next start element; false at an end element, the end or a refused token.
    bool nextElement() {
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
                case QXmlStreamReader::StartElement:
                    return true;
                case QXmlStreamReader::EndElement:
                    return false;
                case QXmlStreamReader::DTD:
                    if (!plainDoctype()) {
                        fail(QStringLiteral("a document type that declares something"));
                        return false;
                    }
                    break;
                case QXmlStreamReader::EntityReference:
                    fail(QStringLiteral("entity references are not accepted"));
                    return false;
                // Whitespace between elements is indentation, such as toXml() writes, and is
                // skipped.
                case QXmlStreamReader::Characters:
                    if (!xml_.isWhitespace()) {
                        fail(QStringLiteral("text outside a value"));
                        return false;
                    }
                    break;
                default:
                    break;
            }
        }
        if (xml_.hasError()) {
            fail(xml_.errorString());
        }
        return false;
    }

    // The text of a leaf element, which must hold nothing but text.
    std::optional<QString> text() {
        QString result;
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
                case QXmlStreamReader::Characters:
                    // Appends because the text can arrive in several pieces, for example on both
                    // sides of a comment.
                    result += xml_.text();
                    break;
                case QXmlStreamReader::EndElement:
                    return result;
                case QXmlStreamReader::Comment:
                case QXmlStreamReader::ProcessingInstruction:
                    break;
                // Predefined entities such as &amp; are resolved by the stream reader and arrive
                // as characters, so ordinary escaped text is not refused here.
                case QXmlStreamReader::EntityReference:
                    return fail(QStringLiteral("entity references are not accepted"));
                default:
                    return fail(QStringLiteral("unexpected content in a value"));
            }
        }
        return fail(xml_.hasError() ? xml_.errorString() : QStringLiteral("unexpected end"));
    }

    // Reads the value whose start element is current.
    std::optional<QVariant> value(int depth) {
        if (depth > kMaxDepth) {
            return fail(QStringLiteral("nested too deeply"));
        }
        const QString name = xml_.name().toString();
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            while (nextElement()) {
                if (xml_.name() != QLatin1String("key")) {
                    return fail(QStringLiteral("a dictionary entry without a key"));
                }
                // text() consumes the key's end tag, so the next start element must be the value.
                // If the dictionary closes instead, the key has no value.
                const auto key = text();
                if (!key) {
                    return std::nullopt;
                }
                if (!nextElement()) {
                    return fail(QStringLiteral("a key without a value"));
                }
                auto entry = value(depth + 1);
                if (!entry) {
                    return std::nullopt;
                }
                // A repeated key replaces the earlier entry, so the last one wins.
                map.insert(*key, *entry);
            }
            // The loop also ends when nextElement() fails, so without this check a damaged
            // dictionary would pass as a shorter one. The array branch does the same.
            return error.isEmpty() ? std::optional<QVariant>(map) : std::nullopt;
        }
        if (name == QLatin1String("array")) {
            QVariantList list;
            while (nextElement()) {
                auto element = value(depth + 1);
                if (!element) {
                    return std::nullopt;
                }
                list.append(*element);
            }
            return error.isEmpty() ? std::optional<QVariant>(list) : std::nullopt;
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            // The text is read even for an empty element, to move past its end tag. Whitespace
            // inside is tolerated.
            const auto inner = text();
            if (!inner || !inner->trimmed().isEmpty()) {
                return fail(QStringLiteral("a boolean with content"));
            }
            return QVariant(name == QLatin1String("true"));
        }
        // The remaining kinds are leaves. Their text is read before the name is checked, so an
        // unknown element with child elements is reported as unexpected content, not as an unknown
        // kind.
        const auto inner = text();
        if (!inner) {
            return std::nullopt;
        }
        if (name == QLatin1String("string")) {
            // Strings keep their surrounding whitespace, unlike the numbers below, which are
            // trimmed.
            return QVariant(*inner);
        }
        if (name == QLatin1String("integer")) {
            bool ok = false;
            // Fails for empty text, a fraction such as "1.5" and values outside the signed 64-bit
            // range.
            const qint64 number = inner->trimmed().toLongLong(&ok);
            return ok ? std::optional<QVariant>(QVariant(number))
                      : fail(QStringLiteral("an integer that is not one"));
        }
        if (name == QLatin1String("real")) {
            bool ok = false;
            const QString trimmed = inner->trimmed();
            double number = trimmed.toDouble(&ok);
            // Our sibling writes these words for the numbers that have no digits.
            if (!ok && trimmed.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0) {
                number = std::numeric_limits<double>::quiet_NaN();
                ok = true;
            } else if (!ok && (trimmed.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0 ||
                               trimmed.compare(QLatin1String("+inf"), Qt::CaseInsensitive) == 0 ||
                               trimmed.compare(QLatin1String("-inf"), Qt::CaseInsensitive) == 0)) {
                // The sign is taken from the text: "-inf" gives negative infinity, "inf" and
                // "+inf" the positive one.
                number = trimmed.startsWith(QLatin1Char('-'))
                             ? -std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::infinity();
                ok = true;
            }
            return ok ? std::optional<QVariant>(QVariant(number))
                      : fail(QStringLiteral("a real that is not one"));
        }
        return fail(QStringLiteral("a value of kind \"%1\"").arg(name));
    }

    QXmlStreamReader xml_;
};

}  // namespace

std::optional<QByteArray> toXml(const QVariant& value) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1);  // one tab, as our sibling writes
    xml.writeStartDocument();
    // The sibling's readers expect this declaration; writing it expands nothing.
    xml.writeDTD(
        QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    // Returning here drops the partly written buffer, so a caller never receives an unfinished
    // document.
    if (!writeValue(xml, value, 0)) {
        return std::nullopt;
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

std::optional<QVariant> fromXml(const QByteArray& xml, QString* error) {
    Reader reader(xml);
    auto result = reader.document();
    // `error` may be null. Otherwise it is overwritten on success too, with an empty string, which
    // clears a message from an earlier call.
    if (error) {
        *error = reader.error;
    }
    return result;
}

}  // namespace PropertyList
