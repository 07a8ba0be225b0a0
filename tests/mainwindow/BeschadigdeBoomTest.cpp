// Damaged tree files, opened as a new user opens them: through "Open..." and from
// the command line at start-up. The real message dialog comes up above the
// main window, which the opening has disabled, and is answered with the mouse;
// the opening then returns with the window enabled, no tree open and no working
// folder left behind.

#include "BoomVensterFixture.h"

#include "platform/VclTypes.h"
#include "support/MouseClick.h"
#include "tree/StamboomEigenschappen.h"
#include "ui/StirwenForm.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers every message box that comes up with a mouse click on its closing
// button ("OK", or "Nee" to a question), noting what it saw. A box that the
// click does not end is ended after two seconds, so that the test fails
// instead of hanging.
class Beantwoorder : public QObject
{
public:
    Beantwoorder()
    {
        qApp->installEventFilter(this);
        connect(&m_klok, &QTimer::timeout, this, [this] { Tik(); });
        m_klok.start(10);
        m_sinds.start();
    }

    QStringList teksten;
    int uitgeschakeld = 0;  // boxes that came up disabled
    qint64 eersteNaMs = -1; // when the first box came up
    bool vastgelopen = false;

private:
    // The question dialog is shared: the same box may come up again for the
    // next message, so each showing counts, not each box.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<TdlgQuestion*>(o)) ++m_getoond;
        return false;
    }

    void Tik()
    {
        auto* box = qobject_cast<TdlgQuestion*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (box != m_vorige || m_getoond != m_beantwoord) {
            m_vorige = box;
            m_beantwoord = m_getoond;
            m_opSinds.start();
            if (eersteNaMs < 0) eersteNaMs = m_sinds.elapsed();
            teksten << box->Message();
            if (!box->isEnabled()) ++uitgeschakeld;
            QPointer<QPushButton> knop = box->butNo;
            QTimer::singleShot(0, this, [knop] {
                if (knop) MouseClick(knop);
            });
            return;
        }
        if (m_opSinds.elapsed() > 2000) {
            vastgelopen = true;
            box->done(mrCancel);
        }
    }

    QTimer m_klok;
    QElapsedTimer m_sinds;
    QElapsedTimer m_opSinds;
    QPointer<TdlgQuestion> m_vorige;
    int m_getoond = 0;
    int m_beantwoord = 0;
};

class BeschadigdeBoomTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        // The real dialog, as the user meets it.
        ZetQuestionDialogHook({});
    }

    // The damaged files, each alone in a folder of its own.
    struct Geval
    {
        const char* naam;
        std::function<QByteArray(const QByteArray& echt)> bytes;
    };
    static std::vector<Geval> Gevallen()
    {
        return {
            {"an empty file", [](const QByteArray&) { return QByteArray(); }},
            {"4 KB of random bytes",
             [](const QByteArray&) {
                 QRandomGenerator rnd(58);
                 QByteArray b(4096, '\0');
                 for (char& c : b)
                     c = static_cast<char>(rnd.bounded(256));
                 return b;
             }},
            {"a real tree cut in half", [](const QByteArray& echt) { return echt.left(echt.size() / 2); }},
            {"a tree cut inside its first record",
             [](const QByteArray& echt) { return echt.left(sizeof(StamboomEigenschappen) / 2); }},
        };
    }

    QByteArray EchteBoom()
    {
        const QString pad = BewaardeBoom(QStringLiteral("Echt.stwf"), 40);
        EXPECT_FALSE(pad.isEmpty());
        QFile::setPermissions(pad, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray bytes = ReadFileBytes(pad);
        QFile::remove(pad);
        return bytes;
    }

    // Everything in the damaged file's folder other than the file itself.
    static QStringList Achtergelaten(const QString& pad)
    {
        const QFileInfo info(pad);
        QStringList over =
            QDir(info.absolutePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        over.removeAll(info.fileName());
        return over;
    }

    void Controleer(const Beantwoorder& antwoord, TFrmPersoon& w, const QString& pad)
    {
        SCOPED_TRACE(antwoord.teksten.join(QLatin1Char('|')).toStdString());
        EXPECT_FALSE(antwoord.teksten.isEmpty());
        EXPECT_GE(antwoord.eersteNaMs, 0);
        EXPECT_LT(antwoord.eersteNaMs, 2000);
        EXPECT_EQ(antwoord.uitgeschakeld, 0);
        EXPECT_FALSE(antwoord.vastgelopen);
        EXPECT_TRUE(w.isEnabled());
        EXPECT_TRUE(w.Boom() == nullptr || !w.Boom()->IsOpen());
        EXPECT_EQ(Achtergelaten(pad), QStringList());
    }
};

TEST_F(BeschadigdeBoomTest, OpenDialogShowsTheMessageAndReturns)
{
    const QByteArray echt = EchteBoom();
    ASSERT_GT(echt.size(), qsizetype(sizeof(StamboomEigenschappen)));
    TFrmPersoon& w = Venster();
    w.show();
    int n = 0;
    for (const Geval& g : Gevallen()) {
        SCOPED_TRACE(g.naam);
        const QString pad = m_dir.Write(QStringLiteral("open%1/Beschadigd.stwf").arg(n++), g.bytes(echt));
        m_hoofdvensterDiensten->KiesOpenBestand = [&](QWidget*, const QString&, const QString&,
                                                      const QString&) { return pad; };
        Beantwoorder antwoord;
        qobject_cast<QAction*>(w.Control(QStringLiteral("ActBestandOpen")))->trigger();
        Controleer(antwoord, w, pad);
    }
}

TEST_F(BeschadigdeBoomTest, CommandLineShowsTheMessageAndReturns)
{
    const QByteArray echt = EchteBoom();
    int n = 0;
    for (const Geval& g : Gevallen()) {
        SCOPED_TRACE(g.naam);
        const QString pad = m_dir.Write(QStringLiteral("start%1/Beschadigd.stwf").arg(n++), g.bytes(echt));
        m_venster.reset();
        TFrmPersoon& w = Venster();
        w.show();
        Beantwoorder antwoord;
        w.Opstarten(pad);
        Controleer(antwoord, w, pad);
    }
}

} // namespace
