#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reads the whole of a file at once into bytes, the file closed again on return; on failure the
// system's reason in the program's own words, bytes left as they were.
std::optional<QString> ReadWholeFile(const QString& path, QByteArray& bytes);

// Why the system refused a file, as the program tells it: an errno value in Japanese.
QString SystemReasonText(int errorNumber);
