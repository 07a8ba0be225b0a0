// A member loaded into memory (memory mode: the GEDCOM import and the tree
// copy) that does not fit in the memory left is refused with the store's
// message: the run goes on, never ends in an abort.

#include "platform/FileStream.h"
#include "store/MemberFile.h"
#include "store/StoreFileSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define STW_NO_MEMORY_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STW_NO_MEMORY_LIMIT 1
#endif
#endif

namespace {

std::uint64_t AdresruimteInGebruik()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t paginas = 0;
    statm >> paginas;
    return paginas * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

#ifndef STW_NO_MEMORY_LIMIT
TEST(MemberGeheugen, AMemberLargerThanTheMemoryLeftIsRefusedWithAMessage)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pad = tmp.path() + QStringLiteral("/Fam_sp.qdt");
    {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::resize(pad, qint64{1} << 30)); // sparse: no disk taken
    int bericht[2];
    ASSERT_EQ(::pipe(bericht), 0);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::close(bericht[0]);
        QByteArray antwoord = "geen melding";
        store_support::SetErrorSink([&antwoord](const QString& tekst) { antwoord = tekst.toUtf8(); });
        const std::uint64_t grens = AdresruimteInGebruik() + (std::uint64_t{128} << 20);
        const rlimit limiet{grens, grens};
        if (::setrlimit(RLIMIT_AS, &limiet) != 0) ::_exit(3);
        bool geopend = true;
        try {
            MemberStream stroom;
            geopend = stroom.Open(pad, QStringLiteral("Persoon"), StwOpenMode::Read, false, false,
                                  QStringLiteral("test"));
        } catch (...) {
            antwoord = "een uitzondering";
        }
        if (geopend) antwoord = "geopend";
        const bool verstuurd = ::write(bericht[1], antwoord.constData(),
                                       static_cast<size_t>(antwoord.size())) == antwoord.size();
        ::_exit(verstuurd ? 0 : 2);
    }
    ::close(bericht[1]);
    QByteArray antwoord;
    char buffer[512];
    for (ssize_t n; (n = ::read(bericht[0], buffer, sizeof buffer)) > 0;)
        antwoord.append(buffer, n);
    ::close(bericht[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader died (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(QString::fromUtf8(antwoord),
              QStringLiteral("Kan bestand niet lezen (onvoldoende geheugen): ") + pad);
}
#endif

} // namespace
