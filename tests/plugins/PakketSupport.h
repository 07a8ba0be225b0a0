#pragma once
// Packages and signatures for the plug-in tests: archives put together byte by
// byte (hostile names, link entries, lying sizes, many entries), a test key pair
// made in memory (no key in the repository) and the folder snapshot that shows
// whether an install changed anything.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <vector>

struct RuweEntry
{
    QByteArray naam;
    QByteArray data;
    bool koppeling = false;    // a symbolic link (Unix mode in the external attributes)
    bool deflate = false;      // method 8 in place of 0
    std::int64_t gemeld = -1;  // the uncompressed size written in the headers; -1: the true one
};

// A whole archive of the entries.
QByteArray RuwArchief(const std::vector<RuweEntry>& entries);

// A package from name -> contents, written with the program's own ZIP writer.
void SchrijfPakket(const QString& pad, const QMap<QString, QByteArray>& bestanden);

// The Ed25519 key pair of the tests, made once per process.
struct TestSleutel
{
    static const TestSleutel& Instance();
    QByteArray publiek; // 32 bytes
    // The signature in Base64 text, as a ".sig" file holds it.
    QByteArray Onderteken(const QByteArray& data) const;

private:
    void* m_key = nullptr;
};

// Every file below the folder (relative path -> contents), links as "->target".
QMap<QString, QByteArray> Inhoud(const QString& map);

QString Sha256Hex(const QByteArray& data);
