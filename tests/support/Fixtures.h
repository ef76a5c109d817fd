#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// A PDF of one empty A4 page, for another program (lp) to print as the program prints a reading.
QByteArray OneEmptyPage();

// Writes bytes to path as they are. A file that cannot be written fails the running test,
// naming it, rather than aborting the rest of its class.
void WriteBytes(const QString& path, const QByteArray& bytes);

// Writes a reading file as the program expects it: code page 932, CR LF after every line.
void WriteReadingFile(const QString& path, const QStringList& lines);

// The five files the entry window's first choice reads, 1979-01-01, in reading order.
extern const QStringList FilesOf19790101;

// Writes those five files in folder, each with the lines linesOf gives for its name.
void WriteReadingOf19790101(const QString& folder,
                            const std::function<QStringList(const QString& name)>& linesOf);

// A new, empty folder for each test function, made in init() and removed in cleanup(), so
// that nothing one function leaves behind breaks the next.
class TestFolder
{
public:
    // Replaces the folder by a new one; false when none could be made.
    bool renew()
    {
        dir.emplace();
        return dir->isValid();
    }
    void remove() { dir.reset(); }

    QString path() const { return dir->path(); }
    QString filePath(const QString& name) const { return dir->filePath(name); }

private:
    std::optional<QTemporaryDir> dir;
};
