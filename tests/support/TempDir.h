#pragma once
// A fresh temporary folder for one test, removed with everything in it when the
// test ends, and helpers to put byte fixtures into it and read results back.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempDir
{
public:
    TempDir();

    // The folder, with '/' separators and without a trailing one.
    QString Path() const;
    // The absolute path of a name (which may contain sub-folders) inside the folder.
    QString FilePath(const QString& relative) const;

    // Writes the bytes, creating sub-folders; returns the absolute path. A failing
    // write fails the test.
    QString Write(const QString& relative, const QByteArray& bytes) const;
    QString WriteText(const QString& relative, const QString& utf8Text) const;
    // The whole file; a missing or unreadable file fails the test and gives empty.
    QByteArray Read(const QString& relative) const;
    bool Exists(const QString& relative) const;
    // Creates the sub-folder (and its parents); returns its absolute path.
    QString MakeDir(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

// The same helpers for any absolute path.
void WriteFileBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadFileBytes(const QString& path);

// Bytes from a hexadecimal text; blanks between bytes are allowed ("4D 5A 00").
QByteArray HexBytes(const char* hex);
