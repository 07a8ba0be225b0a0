// The report's own privacy ("_METAPRIVATE", "_PRIV", the link test, the
// publication rule of the person fill and of "_SJABFOR"), the online-match values
// of a person ("_MH…") and the presentation, privacy-reason, group and
// witness-count fields of a person, through Sjab::Run on a small tree.

#include "reports/SjabExecutor.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "settings/nsStirwenSettings.h"
#include "store/OnlineRecords.h"
#include "support/TempDir.h"
#include "tree/KleineBoom.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

enum : std::uint32_t
{
    Oud = 1,     // deceased
    Verborgen,   // excluded from publication, living; child of Oud
    Levend,      // living; child of Oud
    Kleinkind,   // deceased; child of Verborgen
};

std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}

class SjabPrivacyTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        privacy = nsStirwenSettings::PreferencesPrivacy;
        reportPath = nsStirwenSettings::PreferencesReportPath;
        reportText = nsStirwenSettings::PreferencesReportText;
        nsStirwenSettings::PreferencesReportText.DescendentsGeneration = false;
        nsStirwenSettings::PreferencesReportText.DescendentsBranch = false;
        nsStirwenSettings::PreferencesReportPath.Report = report.Path() + u'/';
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        p.Active = true;
        p.YearsAfterBirth = 100;
        p.YearsAfterDeath = 0;
        p.YearsAfterRelation = 75;
        p.PublishNothing = true;
        p.PublishName = false;
        p.PublishText = false;
        const struct
        {
            std::uint32_t nummer;
            std::uint8_t geslacht;
            const char* naam;
            bool overleden, uitgesloten;
        } persons[] = {{Oud, GeslachtMan, "Oud", true, false},
                       {Verborgen, GeslachtVrouw, "Verborgen", false, true},
                       {Levend, GeslachtMan, "Levend", false, false},
                       {Kleinkind, GeslachtVrouw, "Kleinkind", true, false}};
        for (const auto& p : persons) {
            const std::uint32_t first = Tekst(stwf::Voornaam, QString::fromUtf8(p.naam));
            Persoon(p.nummer, p.geslacht, [&](PERSOON& r) {
                r.Voornamen = first;
                r.GeboorteDatum = Datum(1, 1, p.overleden ? 1800 : 1990);
                r.ZetVlag(PersoonVlag::Overleden, p.overleden);
                if (p.overleden) r.OverlijdensDatum = Datum(1, 1, 1880);
                r.ZetVlag(PersoonVlag::NietPubliceren, p.uitgesloten);
            });
        }
        Laad();
        Ouder(Verborgen, Oud);
        Ouder(Levend, Oud);
        Ouder(Kleinkind, Verborgen);
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesPrivacy = privacy;
        nsStirwenSettings::PreferencesReportPath = reportPath;
        nsStirwenSettings::PreferencesReportText = reportText;
        KleineBoom::TearDown();
    }

    // A run without a worker; answers what it wrote, messages included.
    QString Run(const QString& templ, std::uint32_t start, bool entry = false)
    {
        QString source = templ;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile out(written, extendedFile::TextMode);
        out.Open("w");
        SjabExecutor executor(boom.get(), nullptr, SjabExecutor::Settings{});
        job.cancel = false;
        Sjab sjab(boom.get(), &job, &executor);
        sjab.ZetOutputExtension(u"html"_s);
        nsStirwen::PrivacyScope scope(entry);
        sjab.Run(in, out, boom->GeefPersoon(start));
        errors = sjab.ErrorCount();
        mode = sjab.PrivacyMode();
        return written;
    }

    // The person numbers a text lists as "n," pieces, in order.
    static std::vector<int> Numbers(const QString& text)
    {
        std::vector<int> out;
        for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) out.push_back(piece.trimmed().toInt());
        std::sort(out.begin(), out.end());
        return out;
    }

    void Schrijf(const PERSOON_REC& nieuw)
    {
        ASSERT_TRUE(boom->PersoonSchrijven(Rec(nieuw.Persoon.Nummer), nieuw, false));
    }

    TempDir report;
    ExportResultaten job;
    std::int32_t errors = -1;
    std::uint8_t mode = 0;
    nsStirwenSettings::TPreferencesPrivacy privacy;
    nsStirwenSettings::TPreferencesReportPath reportPath;
    nsStirwenSettings::TPreferencesReportText reportText;
};

} // namespace

// "_PRIV" and the link test of each person under every mode: by the exclusion
// mark (1, 3, 4), by the deceased mark (8, 24, 32), and the mode never set.
TEST_F(SjabPrivacyTest, PrivAndLinkTestFollowTheMode)
{
    struct Case
    {
        const char* call; // "_METAPRIVATE" parameters, or "" for none
        std::uint8_t mode;
        const char* priv; // of Oud, Verborgen, Levend
        const char* link;
    };
    const Case cases[] = {
        {"(\"priv\",\"1\")", 1, "010", "101"},  {"(\"priv\",2)", 3, "010", "101"},
        {"(\"priv\",\"x\")", 4, "010", "111"},  {"(\"levend\",1)", 8, "011", "100"},
        {"(\"levend\",\"2\")", 24, "011", "100"}, {"(\"levend\",\"\")", 32, "011", "111"},
        {"", 64, "000", "111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        QString priv, link;
        for (const std::uint32_t start : {Oud, Verborgen, Levend}) {
            const QString call = *c.call ? u"_METAPRIVATE"_s + QString::fromUtf8(c.call) : QString();
            // "_PERS" fills the set with the person alone, under the fill rule;
            // "_FAMIFILE" puts every person in, so the link test alone decides.
            priv += Run(call + u"_PRIV(\"0;1\")"_s, start);
            EXPECT_EQ(mode, c.mode);
            link += Run(call + u"_SETDEF(\"S\")_SETFILL(\"S\",_FAMIFILE)_LINK?_BEGI(1)_ELSE(0)_END"_s, start)
                        .remove(u'(')
                        .remove(u')');
            EXPECT_EQ(errors, 0);
        }
        EXPECT_EQ(priv, QString::fromUtf8(c.priv));
        EXPECT_EQ(link, QString::fromUtf8(c.link));
    }
}

// A person the run does not show (the thread's filter empties the copy) is
// private under every mode and never linked.
TEST_F(SjabPrivacyTest, APersonTheRunHidesIsPrivateAndUnlinked)
{
    for (const char* call : {"(\"priv\",\"x\")", "(\"levend\",\"1\")", "(\"priv\",\"1\")"}) {
        SCOPED_TRACE(call);
        const QString c = u"_METAPRIVATE"_s + QString::fromUtf8(call);
        EXPECT_EQ(Run(c + u"_PRIV(\"0;1\")"_s, Verborgen, true), u"1"_s);
        // The person is in the list file's set by number, but the run shows nothing of it.
        EXPECT_EQ(Run(c + u"_SETDEF(\"S\")_SETFILL(\"S\",_FAMIFILE)_LINK?_BEGI(y)_ELSE(n)_END"_s, Verborgen, true),
                  u"(n)"_s);
    }
}

// Modes 3 and 24 leave persons out of "_SETFILL" and "_SJABFOR"; the persons
// they leave out still lead the collection to their relatives.
TEST_F(SjabPrivacyTest, FillsLeaveOutButReachRelatives)
{
    struct Case
    {
        const char* call;
        const char* selection;
        std::uint32_t start;
        std::vector<int> persons;
    };
    const Case cases[] = {
        {"", "_DESC", Oud, {1, 2, 3, 4}},
        {"(\"priv\",\"1\")", "_DESC", Oud, {1, 2, 3, 4}},
        {"(\"priv\",\"2\")", "_DESC", Oud, {1, 3, 4}},
        {"(\"levend\",\"2\")", "_DESC", Oud, {1, 4}},
        {"(\"priv\",\"2\")", "_ASCE", Kleinkind, {1, 4}},
        {"(\"levend\",\"2\")", "_ASCE", Kleinkind, {1, 4}},
        {"(\"priv\",\"2\")", "_FAMIFILE", Levend, {1, 3, 4}},
        {"(\"levend\",\"2\")", "_FAMIFILE", Levend, {1, 4}},
        {"(\"levend\",\"2\")", "_PERS", Levend, {}},
        {"(\"priv\",\"2\")", "_FAMITREE", Verborgen, {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.selection);
        const QString call = *c.call ? u"_METAPRIVATE"_s + QString::fromUtf8(c.call) : QString();
        const QString fill = Run(call + u"_SETDEF(\"S\")_SETFILL(\"S\","_s + QString::fromUtf8(c.selection) +
                                     u")_SETBEGI(\"S\")_CODEINTE,_SETEND"_s,
                                 c.start);
        EXPECT_EQ(Numbers(fill), c.persons) << fill.toStdString();
        // The same selection of "_SJABFOR": the list file holds its set.
        QFile::remove(report.FilePath(u"lijst.html"_s));
        EXPECT_EQ(Run(call + u"_FILEMODE(\"html\",\"overwrite\")_FILENAME(\"lijst.html\")\n_SJABFOR\n_LIST("_s +
                          QString::fromUtf8(c.selection) +
                          u")\n_SETBEGI(\"Stirwen\")_CODEINTE,_SETEND\n_LISTEND\n_SJABEFOR\n"_s,
                      c.start),
                  u"\n"_s);
        QFile list(report.FilePath(u"lijst.html"_s));
        const QString listed = list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()) : QString();
        EXPECT_EQ(Numbers(listed), c.persons);
        EXPECT_EQ(errors, 0);
    }
}

// "filter" refuses a start person the run does not show: the message, the
// cancel flag, error count -1 and no file after it. A shown person passes.
TEST_F(SjabPrivacyTest, FilterRefusesAHiddenStartPerson)
{
    const QString templ = u"_METAPRIVATE(\"filter\")_FILEMODE(\"html\",\"overwrite\")_FILENAME(\"na.html\")"
                          "_WRITBEGI na _WRITEND"_s;
    const QString written = Run(templ, Verborgen, true);
    EXPECT_TRUE(written.startsWith(u"Huidige persoon niet geldig ivm privacy, op regel 1"_s)) << written.toStdString();
    EXPECT_EQ(errors, -1);
    EXPECT_TRUE(job.cancel.load());
    EXPECT_FALSE(report.Exists(u"na.html"_s));

    EXPECT_EQ(Run(templ, Oud, true), QString());
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(job.cancel.load());
    EXPECT_EQ(QString::fromUtf8(report.Read(u"na.html"_s)), u" na "_s);
    // Without the thread's filter the excluded person is shown whole.
    EXPECT_EQ(Run(u"_METAPRIVATE(\"filter\")"_s, Verborgen, false), QString());
    EXPECT_EQ(errors, 0);
}

TEST_F(SjabPrivacyTest, WrongParameterListsAreReportedAndChangeNothing)
{
    struct Case
    {
        const char* templ;
        const char* message;
    };
    const Case cases[] = {
        {"_METAPRIVATE", "Fout in parameters"},
        {"_METAPRIVATE(\"priv\")", "Fout in parameters"},
        {"_METAPRIVATE(\"levend\",\"1\",\"2\")", "Fout in parameters"},
        {"_METAPRIVATE(\"prive\",\"1\")", "Geldige parameters: 'priv', 'levend' of 'filter'"},
        {"_METAPRIVATE(\"Priv\",\"1\")", "Geldige parameters: 'priv', 'levend' of 'filter'"},
        {"_METAPRIVATE(_PRIV,\"1\")", "Geldige parameters: 'priv', 'levend' of 'filter'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        const QString written = Run(u"_METAPRIVATE(\"levend\",\"1\")"_s + QString::fromUtf8(c.templ) +
                                        u"/_PRIV(\"0;1\")"_s,
                                    Levend);
        EXPECT_EQ(written, QString::fromUtf8(c.message) + u", op regel 1 van \n/1"_s);
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(mode, 8) << "the earlier mode stays";
    }
}

// ---- online-match values

namespace {

class SjabMatchTest : public SjabPrivacyTest
{
protected:
    void Flags(std::uint32_t person, bool searched, bool failed)
    {
        PERSOON_REC r = Rec(person);
        r.Persoon.ZetVlag(PersoonVlag::OnlineGezocht, searched);
        r.Persoon.ZetVlag(PersoonVlag::OnlineFout, failed);
        ASSERT_NO_FATAL_FAILURE(Schrijf(r));
    }
    MyHeritageValueAdd Add(std::int32_t type, std::int32_t category, bool addition)
    {
        MyHeritageValueAdd v;
        v.matchType = type;
        v.category = category;
        v.isAddition = addition ? 1 : 0;
        return v;
    }
};

} // namespace

TEST_F(SjabMatchTest, MatchValuesComeFromTheRecord)
{
    const QString numbers = u"_MHSRCH/_MHSRCHERR/_MHVLAD/_MHALL/_MHALLP/_MHALLC/_MHALLR/_MHSMRT/_MHSMRTP/_MHSMRTC/"
                            "_MHSMRTR/_MHRCRD/_MHRCRDP/_MHRCRDC/_MHRCRDR/_MHMINC~_MHCALLDATE(\"DD-MM-YYYY\")~"
                            "_MHCALLTIME~_MHNEXTDATE(\"YYYY\")~_MHNEXTTIME~_MHRSLT~_MHVLADTEXT"_s;
    // Without a record: nothing, even with the online marks set.
    Flags(Levend, true, true);
    const QString none = Run(numbers, Levend);
    EXPECT_EQ(none.section(u'~', 0, 0), u"///////////////"_s);
    EXPECT_EQ(none.section(u'~', 1, 1), QString()) << "no date";
    EXPECT_EQ(none.section(u'~', 1, 4), u"~~~"_s) << "no dates; times 0, which write nothing";
    EXPECT_EQ(none.section(u'~', 5, 6), u"~"_s) << "no address, no text";

    Flags(Oud, true, false);
    MyHeritageMatch m(std::int32_t(Oud), 1);
    m.ZetMatchCount(7);
    m.ZetSmartCounts(1, 2, 3, 0);
    m.ZetRecordCounts(4, 5, 6, 0);
    m.ZetRequest(0, 7, 45);
    m.ZetCallDateTime(objDateTime(objDate(Datum(3, 4, 2024)), objTime((13u << 22) | (5u << 16) | (9u << 10) | 7u)));
    m.ZetNextDateTime(objDateTime(objDate(Datum(1, 1, 2025)), objTime(0)));
    m.ZetLinkText(std::int32_t(Tekst(stwf::MatchUrlPrefix, u"https://www.example.org/m?id="_s)));
    ASSERT_TRUE(m.ZetRequestId("ab12"));
    ASSERT_TRUE(boom->MatchToevoegen(m, false));
    ASSERT_TRUE(boom->ValueAddsVervangen(m, {Add(2, 1, false), Add(1, 3, false), Add(1, 5, true)}, false));
    const QString v = Run(numbers, Oud);
    EXPECT_EQ(v.section(u'~', 0, 0), u"1//3/7/5/7/9/6/1/2/3/15/4/5/6/45"_s);
    EXPECT_EQ(v.section(u'~', 1, 4), u"03-04-2024~13:05:09:07~2025~"_s);
    EXPECT_TRUE(v.section(u'~', 5, 5).startsWith(u"https://www.example.org/m?id=ab12&amp;lang="_s))
        << v.toStdString();
    // Record matches first, then smart matches; the exact sentence.
    EXPECT_EQ(v.section(u'~', 6, 6), u"Nieuw: Geboortedatum, Vader. Aanvulling: Overlijdensdatum. "_s);
}

TEST_F(SjabMatchTest, ValueAddSentenceFailureAndAddresses)
{
    struct Case
    {
        const char* name;
        std::int32_t count;
        bool failed;
        std::vector<MyHeritageValueAdd> adds;
        const char* link;
        const char* text;
        const char* address; // what "_MHRSLT" starts with, "" for nothing
    };
    const Case cases[] = {
        {"all additions", 2, false, {Add(1, 4, true), Add(2, 2, true)}, "http://h.example/x?r=",
         "Aanvulling: Geboorteplaats, Moeder. ", "http://h.example/x?r=ab12"},
        {"all new", 1, false, {Add(1, 6, false)}, "https://h.example/?", "Nieuw: Overlijdensplaats. ",
         "https://h.example/?ab12"},
        {"no matches", 0, false, {Add(1, 6, false)}, "javascript:alert(1)", "", ""},
        {"failed search", 3, true, {Add(1, 6, false)}, "file:///etc/passwd?", "Door een fout kon er geen overeenkomst gevonden worden.", ""},
        {"relative address", 1, false, {}, "m.html?", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Flags(Oud, true, c.failed));
        MyHeritageMatch m(std::int32_t(Oud), 1);
        m.ZetMatchCount(c.count);
        m.ZetLinkText(std::int32_t(Tekst(stwf::MatchUrlPrefix, QString::fromUtf8(c.link))));
        ASSERT_TRUE(m.ZetRequestId("ab12"));
        if (boom->MatchVanPersoon(std::int32_t(Oud), 1).personNumber != 0)
            ASSERT_TRUE(boom->MatchWijzigen(m, false));
        else
            ASSERT_TRUE(boom->MatchToevoegen(m, false));
        ASSERT_TRUE(boom->ValueAddsVervangen(m, c.adds, false));
        const QString v = Run(u"_MHVLADTEXT~_MHRSLT~_MHSRCHERR(\"n;j\")"_s, Oud);
        EXPECT_EQ(v.section(u'~', 0, 0), QString::fromUtf8(c.text));
        if (*c.address)
            EXPECT_TRUE(v.section(u'~', 1, 1).startsWith(QString::fromUtf8(c.address))) << v.toStdString();
        else
            EXPECT_EQ(v.section(u'~', 1, 1), QString());
        EXPECT_EQ(v.section(u'~', 2, 2), c.failed ? u"j"_s : u"n"_s);
    }
    // A person the run does not show has no match values.
    MyHeritageMatch hidden(std::int32_t(Verborgen), 1);
    hidden.ZetMatchCount(4);
    ASSERT_TRUE(boom->MatchToevoegen(hidden, false));
    EXPECT_EQ(Run(u"_MHALL"_s, Verborgen, false), u"4"_s);
    EXPECT_EQ(Run(u"_MHALL"_s, Verborgen, true), QString());
}

// ---- person fields

TEST_F(SjabPrivacyTest, PersonFieldsAsATable)
{
    // Presentation flags and the colour on Oud; groups; witnesses of Levend.
    PERSOON_REC r = Rec(Oud);
    r.Persoon.ZetVlag(PersoonVlag::Vet, true);
    r.Persoon.ZetVlag(PersoonVlag::Onderstreept, true);
    r.Persoon.ZetVlag(PersoonVlag::EigenVolgordeKinderen, true);
    r.Persoon.Kleur = 0x00332211; // 0x00BBGGRR
    ASSERT_NO_FATAL_FAILURE(Schrijf(r));
    const auto group = [&](const QString& name, std::uint32_t member) {
        GROEP g;
        g.SetNaam(Tekst(stwf::GroepTekst, name));
        ASSERT_TRUE(boom->GroepToevoegen(g));
        ASSERT_TRUE(boom->GroepKoppelingToevoegen(member, LinkSoortPersoon, g.Nummer()));
    };
    group(u"Zeelieden & <vissers>"_s, Oud);
    group(u"Bakkers"_s, Oud);
    group(u"Geheim"_s, Levend);
    // Witnesses of Oud's birth (Levend), baptism (Verborgen) and burial (Kleinkind).
    Link(Oud, Levend, RelatieGetuigeGeboorte, 0);
    Link(Oud, Kleinkind, RelatieGetuigeOverlijden, 1);
    Link(Oud, Verborgen, RelatieGetuigeGeboorte, 1);

    struct Case
    {
        const char* tags;
        std::uint32_t person;
        bool entry;
        const char* written;
    };
    const Case cases[] = {
        {"_PERSBOLD(\"0;1\")_PERSITAL(\"0;1\")_PERSUNDE(\"0;1\")_CHILSORT(\"0;1\")_RELASORT(\"0;1\")", Oud, false,
         "10110"},
        {"_PERSUSECOLO(\"0;1\")[_PERSCOLO]", Oud, false, "0[]"},
        {"_PERSBOLD(\"0;1\")_PERSUSECOLO(\"0;1\")[_PERSCOLO]", Levend, false, "00[]"},
        {"_GROU", Oud, false, "Bakkers, Zeelieden &amp; &lt;vissers&gt;"},
        {"[_GROU]", Levend, false, "[Geheim]"},
        {"[_GROU]", Kleinkind, false, "[]"},
        {"_ALLWAMOU", Oud, false, "3"},
        {"_ALLWAMOU", Oud, true, "1"}, // the living and the excluded witness are not shown
        {"_ALLWAMOU(\"0;1\")", Levend, false, "0"},
        {"[_PRIVREAS]", Oud, false, "[Publiceren: geen controle op privacyfilter]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags);
        EXPECT_EQ(Run(QString::fromUtf8(c.tags), c.person, c.entry), QString::fromUtf8(c.written));
    }
    // The colour only while the own-colour flag is set.
    r = Rec(Oud);
    r.Persoon.ZetVlag(PersoonVlag::KleurGebruiken, true);
    ASSERT_NO_FATAL_FAILURE(Schrijf(r));
    EXPECT_EQ(Run(u"_PERSUSECOLO(\"0;1\")[_PERSCOLO]"_s, Oud), u"1[#112233]"_s);

    // A person the run hides by name only keeps number and name: its reason is
    // the decision's (escaped like any text), its groups are not shown.
    nsStirwenSettings::PreferencesPrivacy.PublishNothing = false;
    nsStirwenSettings::PreferencesPrivacy.PublishName = true;
    EXPECT_EQ(Run(u"[_PRIVREAS][_GROU]"_s, Levend, true),
              u"[Niet publiceren: (aangifte) geboorte is nog geen 100 jaar geleden][]"_s);
    // Excluded from publication: the run empties the copy, so nothing at all.
    EXPECT_EQ(Run(u"[_PRIVREAS][_GROU]"_s, Verborgen, true), u"[][]"_s);
    EXPECT_EQ(Run(u"[_GROU]"_s, Oud, true), u"[Bakkers, Zeelieden &amp; &lt;vissers&gt;]"_s);
}

// A report over the family, for each hiding choice of the publication filter:
// the living persons (Verborgen excluded, Levend under the birth rule) each
// have a stored match full of values; none of them reaches the report. The
// deceased Oud shows his match whole, so the tags do work in the same run.
TEST_F(SjabMatchTest, AHiddenPersonsMatchValuesNeverReachTheReport)
{
    const auto match = [&](std::uint32_t person, std::int32_t base, const QString& link) {
        ASSERT_NO_FATAL_FAILURE(Flags(person, true, false));
        MyHeritageMatch m(std::int32_t(person), 1);
        m.ZetMatchCount(base);
        m.ZetSmartCounts(std::uint32_t(base + 1), std::uint32_t(base + 2), std::uint32_t(base + 3), 0);
        m.ZetRecordCounts(std::uint32_t(base + 4), std::uint32_t(base + 5), std::uint32_t(base + 6), 0);
        m.ZetRequest(0, 7, std::uint32_t(base + 8));
        m.ZetCallDateTime(objDateTime(objDate(Datum(3, 4, 2024)), objTime((13u << 22) | (5u << 16))));
        m.ZetNextDateTime(objDateTime(objDate(Datum(1, 1, 2025)), objTime(0)));
        m.ZetLinkText(std::int32_t(Tekst(stwf::MatchUrlPrefix, link)));
        ASSERT_TRUE(m.ZetRequestId("ab12"));
        ASSERT_TRUE(boom->MatchToevoegen(m, false));
        ASSERT_TRUE(boom->ValueAddsVervangen(m, {Add(1, 3, false), Add(2, 5, true)}, false));
    };
    ASSERT_NO_FATAL_FAILURE(match(Oud, 10, u"https://open.example/?"_s));
    ASSERT_NO_FATAL_FAILURE(match(Verborgen, 70, u"https://geheim.example/verborgen?"_s));
    ASSERT_NO_FATAL_FAILURE(match(Levend, 80, u"https://geheim.example/levend?"_s));

    // Every online-match tag, as values and as tests.
    const QString tags = u"_MHSRCH/_MHSRCHERR/_MHVLAD/_MHALL/_MHALLP/_MHALLC/_MHALLR/_MHSMRT/_MHSMRTP/_MHSMRTC/"
                         "_MHSMRTR/_MHRCRD/_MHRCRDP/_MHRCRDC/_MHRCRDR/_MHMINC/_MHCALLDATE(\"DD-MM-YYYY\")/"
                         "_MHCALLTIME/_MHNEXTDATE(\"YYYY\")/_MHNEXTTIME/_MHRSLT/_MHVLADTEXT/"
                         "_MHALL?_BEGI(t)_ELSE(f)_END/_MHRSLT?_BEGI(t)_ELSE(f)_END"_s;
    const QString templ = u"_SETDEF(\"S\")_SETFILL(\"S\",_FAMIFILE)_SETBEGI(\"S\")<_CODEINTE>"_s + tags +
                          u"#_SETEND"_s;
    // Oud: searched, 2 value-adds, 10 matches; smart 11/12/13, record 14/15/16;
    // confidence 18; the address ends in the request's settings.
    const QString oud = u"<1>1//2/10/25/27/29/36/11/12/13/45/14/15/16/18/03-04-2024/13:05:00:00/2025//"
                        "https://open.example/?ab12&amp;lang=NL&amp;match_type=all&amp;match_status=pending&amp;"
                        "minimal_match_confidence=0/Nieuw: Geboortedatum. Aanvulling: Overlijdensdatum. /(t)/(t)#"_s;
    // 22 value tags that write nothing, then two false tests.
    const QString empty = QString(22, u'/') + u"(f)/(f)#"_s;
    const auto person = [&](std::uint32_t n) { return u"<"_s + QString::number(n) + u'>' + empty; };

    struct Keuze
    {
        const char* name;
        bool nothing, name_, text;
    };
    const Keuze keuzes[] = {{"niets publiceren", true, false, false},
                            {"naam publiceren", false, true, false},
                            {"tekst publiceren", false, false, true},
                            {"geen keuze", false, false, false}};
    for (const Keuze& k : keuzes) {
        SCOPED_TRACE(k.name);
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        p.PublishNothing = k.nothing;
        p.PublishName = k.name_;
        p.PublishText = k.text;
        const QString written = Run(templ, Oud, true);
        EXPECT_EQ(errors, 0);
        // The family in the set's order: the excluded Verborgen is left out of
        // the fill, Levend stays when the choice keeps its number. Neither shows
        // a match value; Oud shows all of his.
        const bool numbered = k.name_ || k.text;
        const QString golden = person(Kleinkind) + (numbered ? person(Levend) : QString()) + oud;
        EXPECT_EQ(written, golden);
        EXPECT_FALSE(written.contains(u"geheim"_s)) << written.toStdString();
        const QString hidden = written.left(written.indexOf(u"<1>"_s));
        for (const char* secret : {"70", "71", "75", "78", "80", "81", "85", "88", "2024", "2025", "Nieuw"})
            EXPECT_FALSE(hidden.contains(QString::fromUtf8(secret))) << secret;
    }
    // Without the publication filter the same run shows Levend's match: the
    // values are there to leak.
    EXPECT_TRUE(Run(templ, Oud, false).contains(u"<3>1//2/80/"_s));
}
