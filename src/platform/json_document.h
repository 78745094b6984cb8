#pragma once
// Reading JSON that people write by hand (design and profile files): a
// syntax error names its line and column, since Qt gives only a byte offset.
// Header-only, so that modules without the platform library can use it.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

namespace corvane {

// The document; on a syntax error a null document and, in *error,
// "line L, column C: " followed by Qt's reason.
inline QJsonDocument ParseJsonDocument(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isNull() || !error) return doc;
    int line = 1, column = 1;
    for (qsizetype i = 0; i < parseError.offset && i < json.size(); ++i) {
        if (json[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    *error = QStringLiteral("line %1, column %2: ").arg(line).arg(column) + parseError.errorString();
    return doc;
}

}  // namespace corvane
