// The settings, program, tree and template values and the photo and material
// values through Sjab::Run: every settings row of the tag table driven from the
// executor's data table, the composite rules, colours, the run's settings copy,
// and the media values on real pictures linked in a small tree (published and
// unpublished lists, sizes, fitting, export, privacy, hostile pictures).

#include "media/Beelden.h"
#include "reports/SjabExecutor.h"
#include "reports/SjabInstellingen.h"
#include "reports/SjabMemoBron.h"

#include "SjabExpSupport.h"

#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/FileSystem.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenSettings.h"
#include "support/TempDir.h"
#include "tags/TagTable.h"
#include "tags/TagTokenNumbers.h"
#include "tree/KleineBoom.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TagToken;

namespace {

// The tag-table rows this family carries: settings, user data, program, tree
// and template values.
bool SettingsName(const QString& name)
{
    // Four prefixes and six whole names decide what counts as a settings tag. A new tag outside
    // them is passed over by the table test below, so extend this list together with the tag
    // table.
    return (name.startsWith(u"_PREF"_s) || name.startsWith(u"_USER"_s) || name.startsWith(u"_DBAS"_s) ||
            name.startsWith(u"_CURR"_s) ||
            QStringList{u"_SJABNAME"_s, u"_SJABPATH"_s, u"_WINDVERS"_s, u"_BETAVERS"_s, u"_LANG"_s, u"_PRIVFILT"_s}
                .contains(name));
}

// Runs templates on a small tree with its own material folder, output folder and default settings.
// A test first makes its persons with Piet, then calls Laad, and only then Foto and UseTree,
// because those two work on boom. Run and RunIn return the written text and leave the error count
// and the output folder in members.
class SjabInstellingMediaTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // The settings are global to the process, so both sets are saved here and put back in
        // TearDown. The saving follows the base SetUp and the restoring precedes the base
        // TearDown, so the base class finds its own values again.
        gebruiker = nsStirwenSettings::UserSettings;
        mappen = nsStamboomSettings::Settings();
        nsStirwenSettings::UserSettings = nsStirwenSettings::TUserSettings{};
        nsStamboomSettings::Settings().Path = media.Path();
        // Only Path is replaced in the tree settings, not the whole structure, so aliases left
        // from before have to be emptied one by one.
        for (QString& alias : nsStamboomSettings::Settings().Alias) alias.clear();
        job.outputFolder = out.Path();
    }
    void TearDown() override
    {
        nsStirwenSettings::UserSettings = gebruiker;
        nsStamboomSettings::Settings() = mappen;
        KleineBoom::TearDown();
    }

    void Piet(std::uint32_t nummer = 1, std::uint32_t geboren = 0)
    {
        // Every person made here is a man called Jansen; tests tell them apart by number. The
        // birth date is the packed value that objDate::Value gives, and 0 leaves the field at
        // zero.
        const std::uint32_t surname = Tekst(stwf::Achternaam, u"Jansen"_s);
        Persoon(nummer, GeslachtMan, [&](PERSOON& p) {
            p.Achternaam = std::int32_t(surname);
            p.GeboorteDatum = geboren;
        });
    }
    // Links a file (written into the material folder) to a person.
    void Foto(std::uint32_t persoon, std::uint32_t materiaal, const QString& naam, const QByteArray& bytes,
              bool publiceren, const QString& titel = QString())
    {
        // The file goes into the folder that SetUp made the Path of the tree settings, and the
        // record holds the bare name. The number materiaal also becomes the link's Volgorde, so
        // lists follow the material numbers.
        media.Write(naam, bytes);
        ARCHIVE a(materiaal);
        a.Pad = Tekst(stwf::MateriaalTekst, naam);
        a.Mediasoort = MediaAfbeelding;
        a.ZetPubliceren(publiceren);
        ARCHIVE_KOPPELING k;
        k.Volgorde = materiaal;
        // Publication is set twice, on the material record and on its link, so that both agree.
        k.Vlaggen = publiceren ? 1 : 0;
        if (!titel.isEmpty()) k.Omschrijving = Tekst(stwf::MateriaalTekst, titel);
        // A failing ASSERT leaves only this helper, not the test that called it; the test then
        // goes on without the link.
        ASSERT_TRUE(boom->MateriaalToevoegen(persoon, LinkSoortPersoon, a, k));
    }

    QString Run(const QString& templ, const QString& extension = u"txt"_s, std::uint32_t start = 1)
    {
        // The file object works on a string variable, which has to live as long as the file does;
        // templ itself is const, hence the copy.
        QString source = templ;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        return RunIn(in, extension, start);
    }
    QString RunIn(extendedFile& in, const QString& extension = u"txt"_s, std::uint32_t start = 1)
    {
        QString written;
        extendedFile messages(written, extendedFile::TextMode);
        messages.Open("w");
        Sjab sjab(boom.get(), &job, &executor);
        sjab.ZetOutputExtension(extension);
        // The scope lasts until the function returns and so covers the whole run. A test picks
        // filtered or unfiltered output by setting the member before it calls Run.
        nsStirwen::PrivacyScope scope(filtered);
        sjab.Run(in, messages, boom->GeefPersoon(start));
        errors = sjab.ErrorCount();
        outputFolder = sjab.OutputFolder();
        return written;
    }

    TempDir media;
    TempDir out;
    ExportResultaten job;
    SjabExecutor executor{nullptr, nullptr};
    bool filtered = false;
    // Stays -1 until the first run; after that each run overwrites it, so it holds the count of
    // the latest run only.
    std::int32_t errors = -1;
    QString outputFolder;
    nsStirwenSettings::TUserSettings gebruiker;
    nsStamboomSettings::TStamboomSettings mappen;

    // The executor member starts without a tree. This replaces it by one on boom, with a memo
    // source on the same tree, and drops whatever the old one held.
    void UseTree() { executor = SjabExecutor(boom.get(), std::make_unique<SjabMemoBron>(boom.get())); }
};

} // namespace

// Every settings value of the tag table has its row in the data table, and
// every row of the data table is carried out by the settings handler.
TEST(SjabSettingsTable, EveryRowOfTheTagTableIsInTheDataTable)
{
    // Missing names are collected first, so one failure lists them all instead of stopping at the
    // first.
    QStringList missing;
    for (const TagRow& row : StaticTagRows()) {
        const QString name = QString::fromUtf16(row.name);
        if (!SettingsName(name)) continue;
        if (!SjabExecutor::SettingsRowOf(row.token)) missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
    for (const SjabExecutor::SettingsRow& row : SjabExecutor::SettingsRows()) {
        SCOPED_TRACE(row.token);
        EXPECT_EQ(SjabExecutor::HandlerOf(row.token), SjabExecutor::Handler::SettingsTag);
        // A row lacks a field accessor exactly when it has no section or is the MaxMainScreen row.
        // That value is kept in the tree settings, while the accessors take the user settings.
        EXPECT_EQ(row.field == nullptr, row.section == nullptr || row.key == QStringView(u"MaxMainScreen"));
    }
}

// Each plain row gives its field of the run's copy: yes/no as 1 or nothing (0
// writes nothing), numbers as they stand, texts escaped in HTML.
TEST_F(SjabInstellingMediaTest, PlainRowsGiveTheirFieldFromTheTable)
{
    Piet();
    Laad();
    UseTree();
    for (const SjabExecutor::SettingsRow& row : SjabExecutor::SettingsRows()) {
        if (row.rule != SjabExecutor::SettingsRule::Plain) continue;
        const QString tag = QString::fromUtf16(TagRowByToken(row.token)->name);
        SCOPED_TRACE(tag.toStdString());
        nsStirwenSettings::UserSettings = nsStirwenSettings::TUserSettings{};
        // The accessor returns pointers into the global settings, and the branches below write
        // through whichever is set: yes/no, number or, failing those, text. Resetting the settings
        // assigns in place, so the object stays where it is.
        const SjabExecutor::SettingsField f = row.field(nsStirwenSettings::UserSettings);
        QString on, off;
        if (f.yesNo) {
            *f.yesNo = true;
            on = u"1"_s;
        } else if (f.number) {
            *f.number = 4711;
            on = u"4711"_s;
        } else {
            *f.text = u"<script>a&b"_s;
            on = u"&lt;script&gt;a&amp;b"_s;
        }
        // The square brackets are plain text in the template; they make an empty value visible as
        // [] instead of as no output at all.
        EXPECT_EQ(Run(u"["_s + tag + u"]"_s, u"html"_s), u"["_s + on + u"]"_s);
        nsStirwenSettings::UserSettings = nsStirwenSettings::TUserSettings{};
        // This also pins the defaults: a plain field that starts with anything but zero, no or an
        // empty text would fail here.
        EXPECT_EQ(Run(u"["_s + tag + u"]"_s, u"html"_s), u"[]"_s);
    }
}

TEST_F(SjabInstellingMediaTest, CompositeRules)
{
    Piet();
    Laad();
    UseTree();
    auto& s = nsStirwenSettings::UserSettings;
    struct Case
    {
        const char16_t* tag;
        std::function<void()> set;
        QString expected;
    };
    // Most cases come in pairs: a value alone writes nothing until its switch is on. _PREFPHOT
    // gives 1 with both image switches, 2 with PublishImage alone and nothing with
    // PublishSingleImage alone. A TColor holds blue in its high byte and red in its low one, so
    // 0xFF0000 becomes #0000FF and 0x0000FF becomes #FF0000.
    const Case cases[] = {
        {u"_PREFNUMBGENA", [&] { s.PreferencesReport.GenerationAmount = 5; }, u""_s},
        {u"_PREFNUMBGENA", [&] { s.PreferencesReport.GenerationAmount = 5; s.PreferencesReport.GenerationLimit = true; }, u"5"_s},
        {u"_PREFPHOT", [&] { s.PreferencesReportText.PublishSingleImage = true; }, u""_s},
        {u"_PREFPHOT", [&] { s.PreferencesReportText.PublishImage = true; s.PreferencesReportText.PublishSingleImage = true; }, u"1"_s},
        {u"_PREFPHOT", [&] { s.PreferencesReportText.PublishImage = true; }, u"2"_s},
        {u"_PREFDEATAGE", [&] { s.PreferencesReportText.CheckDeathAge = 105; }, u""_s},
        {u"_PREFDEATAGE", [&] { s.PreferencesReportText.CheckDeathAge = 105; s.PreferencesReportText.CheckDeath = true; }, u"105"_s},
        {u"_PREFDEATTEXT", [&] { s.PreferencesReportText.CheckDeathText = u"overleden?"_s; }, u""_s},
        {u"_PREFDEATTEXT", [&] { s.PreferencesReportText.CheckDeathText = u"<b>"_s; s.PreferencesReportText.CheckDeath = true; }, u"&lt;b&gt;"_s},
        {u"_PREFPRIVINDITEXT", [&] { s.PreferencesPrivacy.TextToPublish = u"Afgeschermd"_s; }, u""_s},
        {u"_PREFPRIVINDITEXT", [&] { s.PreferencesPrivacy.TextToPublish = u"Afgeschermd"_s; s.PreferencesPrivacy.PublishText = true; }, u"Afgeschermd"_s},
        {u"_PREFCOLOMALE", [&] { s.PreferencesReportGraphic.ColorMale = 0xFF0000; }, u"#0000FF"_s},
        {u"_PREFCOLOFEMA", [&] { s.PreferencesReportGraphic.ColorFemale = 0x0000FF; }, u"#FF0000"_s},
        {u"_PREFCOLOUNKN", [&] { s.PreferencesReportGraphic.ColorUnknown = clWindowText; }, u"#123456"_s},
        {u"_PREFPRIVFILT", [&] { s.PreferencesPrivacy.Active = true; }, u"1"_s},
        {u"_PRIVFILT", [&] { s.PreferencesPrivacy.Active = false; }, u""_s},
    };
    // clWindowText is a system colour without an RGB value of its own. A fixed source makes it
    // 0x12, 0x34, 0x56, so the expected #123456 does not depend on the desktop the test runs on.
    const SystemColorSource before = ZetSystemColorSource([](TColor c) {
        return c == clWindowText ? RgbColor(0x12, 0x34, 0x56) : TColor(0);
    });
    // With the scope on, the two filter cases show that Active still decides: true gives 1, false
    // gives nothing. The check after the loop covers the reverse, Active without the scope.
    filtered = true;
    for (const Case& c : cases) {
        const QString tag = QString::fromUtf16(c.tag);
        SCOPED_TRACE(tag.toStdString() + " " + c.expected.toStdString());
        // Reset first, then set: otherwise a switch from an earlier case, such as CheckDeath,
        // would still be on in a later one.
        s = nsStirwenSettings::TUserSettings{};
        c.set();
        EXPECT_EQ(Run(u"["_s + tag + u"]"_s, u"html"_s), u"["_s + c.expected + u"]"_s);
    }
    // The colour source is global, so it has to go back before the test ends. The loop uses
    // EXPECT, which does not leave the function, so a failed case still reaches this line.
    ZetSystemColorSource(before);
    // The filter setting counts only when the report thread's entry applies it.
    s = nsStirwenSettings::TUserSettings{};
    s.PreferencesPrivacy.Active = true;
    filtered = false;
    EXPECT_EQ(Run(u"[_PREFPRIVFILT][_PRIVFILT]"_s), u"[][]"_s);
}

TEST_F(SjabInstellingMediaTest, TreeTemplateAndProgramValues)
{
    Piet(1);
    Piet(2);
    Laad();
    UseTree();
    // _PREFKINSDEGR reads the tree settings, not the user settings, in spite of its prefix.
    nsStamboomSettings::Settings().MaxMainScreen = 7;
    EXPECT_EQ(Run(u"_PREFKINSDEGR"_s), u"7"_s);
    EXPECT_EQ(Run(u"_DBASNAME"_s), boom->Naam());
    EXPECT_FALSE(boom->Naam().isEmpty());
    const QString map = Run(u"_DBASPATH"_s);
    EXPECT_TRUE(map.endsWith(u'/')) << map.toStdString();
    // The canonical forms are compared because a temporary folder may be reached through a
    // symbolic link, and then the same folder has two spellings.
    EXPECT_EQ(QDir(map).canonicalPath(), QDir(boom->Map()).canonicalPath());
    const std::int32_t slots = Run(u"_DBASAMOU"_s).toInt();
    EXPECT_GE(slots, 2);
    // Deleted slots count: the count does not follow the persons of the list.
    EXPECT_EQ(Run(u"_DBASAMOU"_s).toInt(), slots);

    TempDir sjablonen;
    // These two tags need a template with a path, so this one is a real file and goes to RunIn
    // directly. The name comes out without its extension, the folder with a closing slash.
    QString pad = sjablonen.WriteText(u"Kwartierstaat.qsj"_s, u"[_SJABNAME][_SJABPATH]"_s);
    extendedFile in(pad, extendedFile::Overwrite);
    ASSERT_TRUE(in.Open("rb"));
    const QString written = RunIn(in);
    const QString folder = QFileInfo(pad).path() + u'/';
    EXPECT_EQ(written, u"[Kwartierstaat]["_s + folder + u"]"_s);

    const QString today = Run(u"_CURRDATE"_s);
    // Only the year is looked for, which leaves the order and the wording of the date open. The
    // time check below likewise accepts an hour of one or two digits.
    EXPECT_TRUE(today.contains(QString::number(objDate(objDate::Today()).SignedYear()))) << today.toStdString();
    EXPECT_TRUE(QRegularExpression(u"^\\d{1,2}:\\d\\d:\\d\\d$"_s).match(Run(u"_CURRTIME"_s)).hasMatch());
    EXPECT_FALSE(Run(u"_CURRVERS"_s).isEmpty());
    EXPECT_EQ(Run(u"_WINDVERS"_s), WindowsVersionName());
    EXPECT_EQ(errors, 0);
}

// The run reads the copy taken when it started: a change made meanwhile is not
// seen; the next run sees it.
TEST_F(SjabInstellingMediaTest, ARunReadsTheSettingsOfItsStart)
{
    Piet();
    Laad();
    nsStirwenSettings::PreferencesUser.Name = u"Oud"_s;
    // Changes the user name in the middle of a run: the ON tag sets the new name and writes
    // nothing, every other tag goes to the normal executor.
    struct Wijziger : SjabExecutor
    {
        using SjabExecutor::SjabExecutor;
        int ExecuteTag(Sjab& sjab, const Call& call) override
        {
            if (call.token == ON) {
                nsStirwenSettings::PreferencesUser.Name = u"Nieuw"_s;
                return 0;
            }
            return SjabExecutor::ExecuteTag(sjab, call);
        }
    } wijziger(boom.get(), nullptr);
    // RunIn always uses the fixture's executor, so this test builds its own interpreter. Both runs
    // share one wijziger, which shows that the copy is taken anew at each start and not once per
    // executor.
    const auto run = [&] {
        QString source = u"_USERNAME/_ON/_USERNAME"_s;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile messages(written, extendedFile::TextMode);
        messages.Open("w");
        Sjab sjab(boom.get(), nullptr, &wijziger);
        sjab.Run(in, messages, boom->GeefPersoon(1));
        return written;
    };
    // The first run starts with Oud and keeps it after _ON has changed the setting; the two
    // slashes meet because _ON writes nothing. The second run starts with Nieuw.
    EXPECT_EQ(run(), u"Oud//Oud"_s);
    EXPECT_EQ(run(), u"Nieuw//Nieuw"_s);
}

// ---- photos and material ----------------------------------------------------

TEST_F(SjabInstellingMediaTest, PublishedAndUnpublishedListsAreDisjoint)
{
    Piet();
    Laad();
    Foto(1, 1, u"a.jpg"_s, beelden::Jpeg(3, 2), true, u"Eerste <foto>"_s);
    Foto(1, 2, u"b.jpg"_s, beelden::Jpeg(2, 3), false);
    Foto(1, 3, u"c.jpg"_s, beelden::Jpeg(4, 4), true);
    UseTree();
    // Materials 1 and 3 are published and 2 is not, hence 2 and 1. The photos are the only
    // material of this person, so the material counts are the same.
    EXPECT_EQ(Run(u"_PHOTAMOU/_PHOTAMOU(_PHOTNOPUB)/_MATAMOU/_MATAMOU(_MATNOPUB)"_s), u"2/1/2/1"_s);
    // The published loop passes over b.jpg and keeps the order of the links. Width comes before
    // height: Jpeg(3, 2) gives 3 x 2.
    EXPECT_EQ(Run(u"_PHOTBEGI\n<_PHOTNOCY _PHOTPRIV _PHOTWIDT x _PHOTHEIG>\n_PHOTEND\n"_s),
              u"<a.jpg 1 3 x 2>\n<c.jpg 1 4 x 4>\n"_s);
    // In the unpublished list _PHOTPRIV is empty, where a published photo gives 1.
    EXPECT_EQ(Run(u"_PHOTBEGI(_PHOTNOPUB)\n<_PHOTNOCY [_PHOTPRIV]>\n_PHOTEND\n"_s), u"<b.jpg []>\n"_s);
    EXPECT_EQ(Run(u"_MATBEGI(_MATNOPUB)\n<_MATNOCY>\n_MATEND\n"_s), u"<b.jpg>\n"_s);
    // Outside a loop: the first photo, the first material of every kind.
    EXPECT_EQ(Run(u"_PHOTTITL / _PHOTPRIV / _MATASISNOCY"_s, u"html"_s), u"Eerste &lt;foto&gt; / 1 / a.jpg"_s);
    EXPECT_EQ(QDir(Run(u"_PHOTFOLDER"_s)).canonicalPath(), QDir(media.Path()).canonicalPath());
}

TEST_F(SjabInstellingMediaTest, FittedSizesAndTheMaximaWithoutAPhoto)
{
    Piet(1);
    Piet(2);
    Laad();
    Foto(1, 1, u"groot.jpg"_s, beelden::JpegMetMaat(4000, 3000), true);
    UseTree();
    nsStirwenSettings::PreferencesReportText.ImageWidth = 400;
    nsStirwenSettings::PreferencesReportText.ImageHeight = 400;
    // The picture is scaled by the smaller of 400/4000 and 400/3000, which is 0.1, so 4000 x 3000
    // becomes 400 x 300.
    EXPECT_EQ(Run(u"_PREFPHOTWIDT x _PREFPHOTHEIG"_s), u"400 x 300"_s);
    // Person 2 has no photo, so there is nothing to fit and the two maxima come out unchanged.
    EXPECT_EQ(Run(u"_PREFPHOTWIDT x _PREFPHOTHEIG"_s, u"txt"_s, 2), u"400 x 400"_s);
}

TEST_F(SjabInstellingMediaTest, ExportMakesNoFolderWithoutAPhotoAndOneFilePerSource)
{
    Piet(1);
    Piet(2);
    Laad();
    // This folder does not exist yet. The first run is for person 2, who has no material at that
    // point, so it must still be absent afterwards.
    job.outputFolder = out.Path() + u"/site/"_s;
    UseTree();
    EXPECT_EQ(Run(u"[_PHOT][_MAT]"_s, u"txt"_s, 2), u"[][]"_s);
    EXPECT_FALSE(QFileInfo::exists(out.Path() + u"/site"_s));
    const QByteArray bytes = beelden::Jpeg(5, 5);
    Foto(1, 1, u"Samen.jpg"_s, bytes, true);
    // The same file linked to both persons.
    ARCHIVE a(1);
    a.Pad = Tekst(stwf::MateriaalTekst, u"Samen.jpg"_s);
    a.Mediasoort = MediaAfbeelding;
    a.ZetPubliceren(true);
    ARCHIVE_KOPPELING k;
    k.Volgorde = 1;
    k.Vlaggen = 1;
    ASSERT_TRUE(boom->MateriaalToevoegen(2, LinkSoortPersoon, a, k));
    // Page 0 runs for person 1 and page 1 for person 2, into the same job folder. Each page
    // exports the picture through both _PHOT and _MAT, yet one file remains, under its name in
    // lower case.
    for (int pagina = 0; pagina < 2; ++pagina) {
        EXPECT_EQ(Run(u"[_PHOT][_MAT]"_s, u"txt"_s, 1 + std::uint32_t(pagina)), u"[samen.jpg][samen.jpg]"_s);
        EXPECT_EQ(QDir(outputFolder).entryList(QDir::Files), QStringList{u"samen.jpg"_s});
    }
}

TEST_F(SjabInstellingMediaTest, AHiddenPersonListsNothing)
{
    // Born on 1 January 2000 with a limit of 100 years, this person falls under the privacy rule
    // until 2100.
    Piet(1, objDate(1, 1, 2000).Value());
    Laad();
    Foto(1, 1, u"kind.jpg"_s, beelden::Jpeg(3, 3), true);
    nsStirwenSettings::PreferencesPrivacy.Active = true;
    nsStirwenSettings::PreferencesPrivacy.YearsAfterBirth = 100;
    // The name may still be published, so the empty media values in the filtered run do not come
    // from a setting that withholds everything.
    nsStirwenSettings::PreferencesPrivacy.PublishNothing = false;
    nsStirwenSettings::PreferencesPrivacy.PublishName = true;
    UseTree();
    const QString templ = u"[_PHOTAMOU][_MATAMOU][_PHOT][_PHOTTITL][_PHOTPRIV]_PHOTBEGI\nx\n_PHOTEND\n"_s;
    // Active alone hides nothing as long as the run is not filtered. The fourth value is empty
    // only because the photo was linked without a title.
    EXPECT_EQ(Run(templ), u"[1][1][kind.jpg][][1]x\n"_s);
    filtered = true;
    // Filtered, even the counts are empty rather than 0, and the loop makes no pass.
    EXPECT_EQ(Run(templ), u"[][][][][]"_s);
}

// A picture that cannot be read has size 0 and is not exported: cut off,
// claiming a size far above the limit, or not there at all.
TEST_F(SjabInstellingMediaTest, PicturesThatCannotBeReadHaveNoSizeAndNoExport)
{
    Piet();
    Laad();
    const QByteArray jpeg = beelden::Jpeg(40, 30);
    Foto(1, 1, u"kapot.jpg"_s, jpeg.left(jpeg.size() / 3), true);
    Foto(1, 2, u"bom.png"_s, beelden::Png(100000, 100000), true);
    Foto(1, 3, u"weg.jpg"_s, beelden::Jpeg(4, 4), true);
    // Foto always writes its file, so the missing one is made by deleting it after it has been
    // linked.
    QFile::remove(media.Path() + u"/weg.jpg"_s);
    UseTree();
    nsStirwenSettings::PreferencesReportText.ImageWidth = 400;
    nsStirwenSettings::PreferencesReportText.ImageHeight = 400;
    // The three pictures stay in the list, so the loop makes three passes with four empty values
    // each. The fitted width is empty too, unlike for a person without any photo, where the
    // maximum is given.
    EXPECT_EQ(Run(u"_PHOTBEGI\n<_PHOTWIDT/_PHOTHEIG/_PREFPHOTWIDT/_PHOT>\n_PHOTEND\n"_s), u"<///>\n<///>\n<///>\n"_s);
    // The empty name is tested first because QDir takes an empty path as the current directory,
    // whose files would then be counted.
    EXPECT_TRUE(outputFolder.isEmpty() || QDir(outputFolder).entryList(QDir::Files).isEmpty());
}

namespace {

// The files of a folder with their bytes.
QMap<QString, QByteArray> Inhoud(const QString& map)
{
    QMap<QString, QByteArray> uit;
    // Hidden and system files are listed as well, so a temporary file left behind shows up as a
    // difference. Subfolders are not entered.
    for (const QString& naam : QDir(map).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(map + u'/' + naam);
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        uit.insert(naam, f.readAll());
    }
    return uit;
}

} // namespace

// A report job places its exported pictures without a sync per file and syncs
// their folder once at its end; the files are those a run without a job
// writes, which syncs each file as it places it. A file linked to two persons
// is placed once.
TEST_F(SjabInstellingMediaTest, AJobSyncsItsExportFolderOnceAtItsEnd)
{
    Piet(1);
    Piet(2);
    Piet(3);
    Laad();
    Foto(1, 1, u"Een.jpg"_s, beelden::Jpeg(16, 12), true);
    Foto(1, 2, u"Twee.bmp"_s, beelden::Bmp(8, 6), true);
    Foto(2, 3, u"Drie.jpg"_s, beelden::Jpeg(12, 16), true);
    // Person 3 gets the file of person 1, which makes four links to three source files.
    ARCHIVE a(1);
    a.Pad = Tekst(stwf::MateriaalTekst, u"Een.jpg"_s);
    a.Mediasoort = MediaAfbeelding;
    a.ZetPubliceren(true);
    ARCHIVE_KOPPELING k;
    k.Volgorde = 1;
    k.Vlaggen = 1;
    ASSERT_TRUE(boom->MateriaalToevoegen(3, LinkSoortPersoon, a, k));
    // The set is filled by _FAMIFILE and the photo loop runs for each person in it, so a single
    // run exports the pictures of all three persons.
    const QString templ =
        u"_SETDEF(\"A\")_SETFILL(\"A\",_FAMIFILE)_SETBEGI(\"A\")\n_PHOTBEGI\n[_PHOT]\n_PHOTEND\n_SETEND\n"_s;

    // Without a job's worker: each file synced as it is placed.
    job.outputFolder = out.Path() + u"/los"_s;
    UseTree();
    // The sync counters run on for the whole process, so only the difference between two readings
    // says something about one run.
    const SyncCounts voorLos = SyncCountsForTests();
    const QString los = Run(templ);
    const SyncCounts naLos = SyncCountsForTests();
    const QMap<QString, QByteArray> losInhoud = Inhoud(out.Path() + u"/los"_s);
    // The map sorts its keys, so the expected names are in alphabetical order. The bitmap is
    // exported as twee.jpg, while een.jpg keeps the bytes of its source, as the next check shows.
    ASSERT_EQ(losInhoud.keys(), (QStringList{u"drie.jpg"_s, u"een.jpg"_s, u"twee.jpg"_s}));
    EXPECT_EQ(losInhoud.value(u"een.jpg"_s), media.Read(u"Een.jpg"_s));
    // Four links but three placed files, so three syncs: the picture that persons 1 and 3 share
    // counts once.
    EXPECT_EQ(naLos.files - voorLos.files, 3u);
    EXPECT_EQ(naLos.syncFoldersCalls, voorLos.syncFoldersCalls);

    // The job: the same files, no file synced on its own, one sync of the folder.
    ExportResultaten eigen;
    HeadlessRapport venster;
    const QString sjabloon = media.WriteText(u"fotos.qsj"_s, templ);
    eigen.Prepare(sjabloon, out.Path() + u"/job"_s, boom.get(), boom->GeefPersoon(1), QString(), false, &venster);
    SjabExp worker(eigen, &venster);
    // The report runs on the worker's own thread, so its privacy value is set under that thread's
    // number, and before Start, so that it is there from the first tag.
    nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), false);
    eigen.status = ExportResultaten::Gestart;
    // Read after the template is written and the job prepared, so that syncs made by those steps
    // are not counted with the run.
    const SyncCounts voor = SyncCountsForTests();
    worker.Start();
    // The counters, the status and the window's lines are read only after the worker has ended;
    // before that they could still change.
    worker.WaitFor();
    const SyncCounts na = SyncCountsForTests();
    // An exception on the worker's thread does not reach the test by itself but is kept as text.
    // ASSERT stops here, because the checks below mean nothing after a broken run.
    ASSERT_TRUE(worker.FatalException().isEmpty()) << worker.FatalException().toStdString();
    EXPECT_EQ(eigen.status.load(), ExportResultaten::Klaar);
    // The job's folder: its result folder, or a fresh folder the run made in it.
    EXPECT_TRUE(eigen.outputFolder.startsWith(out.Path() + u"/job"_s)) << eigen.outputFolder.toStdString();
    // Compares names and bytes together, so a missing, extra or different file fails alike.
    EXPECT_EQ(Inhoud(eigen.outputFolder), losInhoud);
    EXPECT_EQ(venster.lines.join(u'\n'), los);
    // The counterpart of the three file syncs above: none per file, one call for folders, and one
    // folder in that call.
    EXPECT_EQ(na.files - voor.files, 0u);
    EXPECT_EQ(na.syncFoldersCalls - voor.syncFoldersCalls, 1u);
    EXPECT_EQ(na.folders - voor.folders, 1u);
}
