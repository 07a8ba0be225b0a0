// The wait dialog of the version management: the scan behind "Annuleer", OK at
// the end of the scan, Cancel on cancel or when the scan cannot start, and no
// worker left running when it closes.

#include "PluginDialoogFixture.h"

#include "ui/WhenModal.h"
#include "ui/plugins/TDlgWaitForPlugin.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class TDlgWaitForPluginTest : public PluginDialoogFixture
{
protected:
    PluginLijst m_lijst;
    ThreadPlugin m_controller;
};

TEST_F(TDlgWaitForPluginTest, EndsWithOkWhenTheScanRanToItsEnd)
{
    m_dir.Write(QStringLiteral("plugins/A/a.qplg"), "version=1.0");
    m_dir.Write(QStringLiteral("plugins/B/b.qplg"), "pluginname=Bee");
    TDlgWaitForPlugin wacht(nullptr, m_lijst, thrPlugin::ZoekInvoeg, m_controller);
    EXPECT_EQ(wacht.exec(), QDialog::Accepted);
    EXPECT_TRUE(m_controller.Gestopt());
    ASSERT_EQ(m_lijst.size(), 2);
    EXPECT_EQ(m_lijst[1].Name(), QStringLiteral("Bee"));
    EXPECT_EQ(wacht.Memo->toPlainText(),
              QStringLiteral("Het venster voor versiebeheer\nsamenstellen.\n\nEen ogenblik geduld"));
}

TEST_F(TDlgWaitForPluginTest, CancelStopsTheScanAndEndsWithCancel)
{
    // A version file that never answers holds the scan until it is stopped.
    m_server.Stall("GET", "/v\\.txt.*");
    m_dir.Write(QStringLiteral("plugins/A/a.qplg"),
                "version=1.0\r\ncheckautoupdate=true\r\nversionfile=" + m_server.Url(QStringLiteral("/v.txt")).toUtf8());
    m_omgeving.web.tekstTimeoutMs = 1500;
    TDlgWaitForPlugin wacht(nullptr, m_lijst, thrPlugin::ZoekInvoeg, m_controller);
    // Cancelled once the scan waits for the version file.
    QTimer wachter;
    QElapsedTimer klok;
    klok.start();
    QObject::connect(&wachter, &QTimer::timeout, [&] {
        if (m_server.RequestCount() == 0 && klok.elapsed() < 5000) return;
        wachter.stop();
        EXPECT_GE(m_server.RequestCount(), 1u);
        wacht.ButAnnuleer->click();
    });
    wachter.start(10);
    EXPECT_EQ(wacht.exec(), QDialog::Rejected);
    EXPECT_FALSE(wacht.Ok());
    EXPECT_TRUE(m_controller.Gestopt());
}

TEST_F(TDlgWaitForPluginTest, AScanThatCannotStartWaitsForCancel)
{
    m_server.Stall("GET", "/v\\.txt.*");
    m_dir.Write(QStringLiteral("plugins/A/a.qplg"),
                "version=1.0\r\ncheckautoupdate=true\r\nversionfile=" + m_server.Url(QStringLiteral("/v.txt")).toUtf8());
    m_omgeving.web.tekstTimeoutMs = 1500;
    PluginLijst ander;
    ASSERT_TRUE(m_controller.Start(ander, thrPlugin::ZoekInvoeg, {}, nullptr, nullptr, nullptr, m_omgeving));
    TDlgWaitForPlugin wacht(nullptr, m_lijst, thrPlugin::ZoekInvoeg, m_controller);
    WhenModal<TDlgWaitForPlugin>([](TDlgWaitForPlugin& d) {
        QTimer::singleShot(200, &d, [&d] {
            EXPECT_FALSE(d.Ok());
            d.ButAnnuleer->click();
        });
    });
    EXPECT_EQ(wacht.exec(), QDialog::Rejected);
    EXPECT_TRUE(m_controller.Gestopt());
}

} // namespace
