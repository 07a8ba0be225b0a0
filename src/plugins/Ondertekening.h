#pragma once
// Checks on what the program's web site publishes: detached Ed25519 signatures
// of version files and the SHA-256 digest of packages. The public key of the
// program's releases is built in; the private key never leaves the publisher.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Ondertekening {

// The 32-byte public key of the program's releases.
QByteArray ReleaseSleutel();

// True when handtekening is a valid Ed25519 signature of data under the 32-byte
// public key. The signature is 64 bytes, or those bytes in Base64 text (blanks
// and line ends around it allowed), as a ".sig" file on the site holds them.
bool Geldig(QByteArrayView data, QByteArrayView handtekening, QByteArrayView publiekeSleutel);

// The SHA-256 digest of the file in lower-case hexadecimal; empty when it cannot
// be read.
QString Sha256VanBestand(const QString& pad);

} // namespace Ondertekening
