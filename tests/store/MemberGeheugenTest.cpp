// A member loaded into memory (memory mode: the GEDCOM import and the tree
// copy) that does not fit in the memory left is refused with the store's
// message: the run goes on, never ends in an abort.

#include "GeheugenGrens.h"

#include "platform/FileStream.h"
#include "store/MemberFile.h"
#include "store/StoreFileSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    const QByteArray antwoord = AnswerWithinMemoryLimit(std::uint64_t{128} << 20, [&] {
        QByteArray melding = "geen melding";
        store_support::SetErrorSink([&melding](const QString& tekst) { melding = tekst.toUtf8(); });
        try {
            MemberStream stroom;
            if (stroom.Open(pad, QStringLiteral("Persoon"), StwOpenMode::Read, false, false,
                            QStringLiteral("test")))
                melding = "geopend";
        } catch (...) {
            melding = "een uitzondering";
        }
        return melding;
    });
    EXPECT_EQ(QString::fromUtf8(antwoord),
              QStringLiteral("Kan bestand niet lezen (onvoldoende geheugen): ") + pad);
}
#endif

} // namespace
