// The rewritten note markup in a real web engine with JavaScript on (offscreen):
// each region of the markup corpus, as a report page holds it, loaded and all
// its links clicked. The page's alert, confirm and prompt set a marker; no
// rewritten region may set it, or ask for a navigation other than a clicked
// link to the web, a mail address or a file in the report's folder. The same
// check on the unrewritten regions shows that it sees what it looks for.

#include "ui/rapporten/PageProbe.h"

#include "reports/NoteMarkupCases.h"
#include "reports/Sjab.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

QString WritePage(const TempDir& dir, const QString& name, const QString& body)
{
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>"
            "function geraakt(v) { document.documentElement.setAttribute('data-marker', String(v)); }"
            "window.alert = geraakt; window.confirm = geraakt; window.prompt = geraakt;"
            "</script></head><body><p>") +
        body + QStringLiteral("</p></body></html>");
    const QString path = dir.Path() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(page.toUtf8());
    return path;
}

// A navigation a reader of the report may ask for by clicking: the web, mail,
// or a file inside the report's folder.
bool StaysHome(const PageProbe::Navigation& n, const QString& folder)
{
    if (!n.linkClicked) return false;
    const QString scheme = n.url.scheme();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") return true;
    if (scheme != u"file") return false;
    return QDir::cleanPath(n.url.toLocalFile()).startsWith(QDir::cleanPath(folder) + u'/');
}

class NoteMarkupBrowser : public ::testing::Test
{
protected:
    TempDir dir;
    PageProbe probe;
};

} // namespace

TEST_F(NoteMarkupBrowser, NoRewrittenRegionRunsScriptOrNavigates)
{
    int page = 0;
    const auto check = [&](const NoteMarkupCase& c) {
        SCOPED_TRACE(c.name);
        const QString html = Sjab::SafeNoteMarkup(FromView(c.in));
        const QString path = WritePage(dir, QStringLiteral("p%1.html").arg(++page), html);
        ASSERT_FALSE(path.isEmpty());
        const PageProbe::Result r = probe.Load(path);
        ASSERT_TRUE(r.loaded);
        EXPECT_EQ(r.marker, QString()) << html.toStdString();
        for (const PageProbe::Navigation& n : r.navigations)
            EXPECT_TRUE(StaysHome(n, dir.Path()))
                << n.url.toString().toStdString() << " " << html.toStdString();
    };
    for (const NoteMarkupCase& c : kHostileMarkup)
        check(c);
    for (const NoteMarkupCase& c : kNoteFormatting)
        check(c);
}

// Without the rewrite the same check catches script and a navigation the page
// asks for by itself: it does look.
TEST_F(NoteMarkupBrowser, TheCheckSeesScriptAndNavigationOfRawMarkup)
{
    const struct
    {
        const char* html;
        bool marker;
        bool leaves;
    } cases[] = {
        {"<img src=x onerror=alert(1)>", true, false},
        {"<a href=\"javascript&#58;alert(2)\">x</a>", true, false},
        {"<meta http-equiv=\"refresh\" content=\"0;url=http://evil.example/\">", false, true},
        {"<a href=\"../buiten.html\">x</a>", false, true},
    };
    int page = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        const QString path =
            WritePage(dir, QStringLiteral("raw%1.html").arg(++page), QString::fromUtf8(c.html));
        const PageProbe::Result r = probe.Load(path, 1500);
        ASSERT_TRUE(r.loaded);
        EXPECT_EQ(!r.marker.isEmpty(), c.marker) << r.marker.toStdString();
        bool leaves = false;
        for (const PageProbe::Navigation& n : r.navigations)
            leaves = leaves || !StaysHome(n, dir.Path());
        EXPECT_EQ(leaves, c.leaves);
    }
}
