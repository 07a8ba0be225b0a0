// Creating a new tree, saving the tree into its container, rewriting the tree
// record and the change marks of the tree.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/TijdelijkeNamen.h"
#include "settings/Nsprogrammasettings.h"
#include "store/StoreFileSupport.h"
#include "tree/AlleenLezenKopie.h"
#include "tree/BoomVoortgang.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/nsStamboomSettings.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A fresh folder of a random name beside the container, made exclusively (the
// name is never one that exists) and skipped by folder walks while it lives.
// Empty, with the reason logged, when none can be made.
QString MaakBouwmap(const QString& map)
{
    QByteArray sjabloon = QFile::encodeName(map + QLatin1String(TijdelijkeNamen::kNieuw) + QStringLiteral("XXXXXX"));
    if (::mkdtemp(sjabloon.data()) == nullptr) {
        StwLog::Log(QStringLiteral("Kan map voor nieuwe stamboom niet maken in ") +
                    (map.isEmpty() ? QStringLiteral(".") : map) + QStringLiteral(" (") +
                    QString::fromLocal8Bit(std::strerror(errno)) + u')');
        return {};
    }
    return QFile::decodeName(sjabloon);
}

void VerwijderMap(const QString& map)
{
    SetAttributesRecursive(map, FILE_ATTRIBUTE_NORMAL);
    DeleteFilesInFolder(map, nullptr, false);
}

// The data files, index files and link files of a new tree, each empty and
// read-only; false at the first that cannot be made (the reason was shown).
bool MaakLedenBestanden(Stamboom& boom, const QString& prefix)
{
    const auto pad = [&prefix](const char* suffix) { return prefix + QLatin1String(suffix) + QStringLiteral(".qdt"); };
    bool ok = boom.Personen.Create(pad("_sp")) && boom.Geboortes.Create(pad("_sr")) &&
              boom.Huwelijken.Create(pad("_sh")) && boom.Overlijdens.Create(pad("_so")) &&
              boom.BronRecords.Create(pad("_bn")) && boom.Feiten.Create(pad("_sf")) &&
              boom.MateriaalRecords.Create(pad("_ma")) && boom.Groepen.Create(pad("_gr")) &&
              boom.Condities.Create(pad("_ci")) && boom.Matches.Create(pad("_mm")) &&
              boom.ValueAdds.Create(pad("_mv"));
    for (const char* suffix : {"_kp", "_xpi", "_xhi", "_xoi", "_gri", "_cii", "_mmi", "_mvi"})
        ok = ok && IndexFile<RELATIE_IDX>::Create(pad(suffix));
    ok = ok && boom.BronKoppelingen.Create(pad("_bnkp")) && boom.FeitKoppelingen.Create(pad("_sfkp")) &&
         boom.GroepKoppelingen.Create(pad("_grkp")) && boom.MateriaalKoppelingen.Create(pad("_makp"));
    for (abcFile* file : boom.Bestanden()) file->Close();
    if (!ok) return false;
    for (const StamboomTekstbestand& def : kStamboomTekstbestanden) {
        TxtFile<char16_t> store(pad(def.suffix), QString(), true);
        if (!store.Create()) return false;
    }
    return MemberFile::CreateEmpty(pad("_at"));
}

} // namespace

void Stamboom::ZetInpakVenster(SluitVensterMaker maker)
{
    m_inpakVenster = std::move(maker);
}

Stamboom::SluitVensterMaker Stamboom::InpakVenster() const
{
    if (m_inpakVenster) return m_inpakVenster;
    return HuidigeStamboomDiensten().InpakVenster;
}

void Stamboom::ZetAantekeningVenster(AantekeningVenster* venster)
{
    m_aantekeningVenster = venster;
}

Stamboom::AantekeningVenster* Stamboom::HuidigAantekeningVenster() const
{
    if (m_aantekeningVenster) return m_aantekeningVenster;
    const auto aantekeningen = HuidigeStamboomDiensten().Aantekeningen;
    return aantekeningen ? aantekeningen(*this) : nullptr;
}

QString Stamboom::BoomContainer() const
{
    return m_paden.Map + m_paden.Naam + QStringLiteral(".stwf");
}

std::uint32_t Stamboom::AantalPersonen()
{
    // An open tree holds its persons in its list: that is the count.
    if (m_open) return m_personen.Count();
    // No list is loaded (BoomNieuw packs a tree that is never opened): the
    // in-use slots of the person file, if it has a name.
    if (Personen.GetFileName().isEmpty()) return 0;
    std::uint32_t aantal = 0;
    const int gelezen = Personen.ReadAll([&aantal](const PERSOON&, std::uint32_t, bool inUse) {
        if (inUse) ++aantal;
    });
    if (gelezen != objDataFile::LeesOk)
        LogRegel(QStringLiteral("Aantal personen niet volledig geteld: ") + Personen.GetAlias());
    return aantal;
}

bool Stamboom::SchrijfGeheugenWeg()
{
    bool ok = true;
    // In direct mode the index and link files keep their single changes in a
    // journal beside the file; the container takes the files alone, so the
    // journals are folded in first.
    ok = MateriaalKoppelingen.FoldJournal() && ok;
    ok = FeitKoppelingen.FoldJournal() && ok;
    ok = BronKoppelingen.FoldJournal() && ok;
    ok = GroepKoppelingen.FoldJournal() && ok;
    for (objIndexFile* index : std::initializer_list<objIndexFile*>{&RelatieIdx, &GeboorteIdx, &HuwelijkIdx,
                                                                     &OverlijdenIdx, &GroepIdx, &ConditieIdx,
                                                                     &MatchIdx, &ValueAddIdx})
        if (index->HasJournal()) ok = index->FoldJournal() && ok;
    if (m_direct) return ok;
    for (const auto& [key, file] : m_bestanden)
        if (static_cast<std::int32_t>(key) < kEersteTekstSleutel) ok = file->Flush() && ok;
    for (const auto& store : m_tekstbestanden)
        if (store) ok = store->FlushStore() && ok;
    return ok;
}

bool Stamboom::PakIn(const QString& werkmap, const QString& containerPath)
{
    std::unique_ptr<BoomVoortgang> venster;
    if (const SluitVensterMaker maker = InpakVenster()) venster = maker(m_paden.Naam);
    if (venster) venster->ZetMaximum(StamboomContainer::VoortgangMaximum);
    ContainerVoortgang voortgang;
    voortgang.Stap = [&venster] {
        if (venster) venster->Stap();
    };
    voortgang.ToonFout = [](const QString& message) { StoreSupport::ShowError(message); };
    // The sort word is the person list's order of now, as closing stores it, so
    // a tree saved and then reopened shows its persons in that order.
    if (m_open) Eigenschappen.Sortering = static_cast<std::uint32_t>(Nsprogrammasettings::ProgramSettings.PersonsList.Sort + 1);
    return StamboomContainer::Pack(Eigenschappen, AantalPersonen(), werkmap, m_paden.Naam, containerPath,
                                   voortgang);
}

bool Stamboom::BoomNieuw(const QString& containerPath, const QString& materiaalMap)
{
    if (!IsTreePathShortEnough(containerPath)) {
        StoreSupport::ShowError(Vertaal(QStringLiteral("Padnaam is te lang")) + QStringLiteral(": ") +
                                 containerPath);
        return false;
    }
    if (!IsTreePathShortEnough(materiaalMap)) {
        StoreSupport::ShowError(Vertaal(QStringLiteral("Padnaam voor materiaal is te lang")) +
                                 QStringLiteral(": ") + materiaalMap);
        return false;
    }
    // A container that a run holds is never replaced under it.
    if (const QString bezet = BezetteContainerMelding(containerPath); !bezet.isEmpty()) {
        StoreSupport::ShowError(bezet);
        return false;
    }
    ZetPaden(containerPath);
    // The folder of the tree this one replaces may hold a crashed run's work;
    // the opening of the new container would take it over as its own.
    if (!ZetVerlatenWerkOpzij()) return false;
    OpenLog();
    LogRegel(QStringLiteral("Nieuwe stamboom ") + BoomContainer());
    Eigenschappen.InitNieuw(nsStirwen::ProgramVersionNumber.load(),
                            Nsprogrammasettings::ProgramSettings.PersonsList.Sort);

    const QString bouwmap = MaakBouwmap(m_paden.Map);
    if (bouwmap.isEmpty()) {
        StoreSupport::ShowError(Vertaal(QStringLiteral("Er is een fout opgetreden tijdens het bewaren.")));
        return false;
    }
    const QString prefix = bouwmap + u'/' + m_paden.Naam;

    // The settings in memory are the open tree's, which stays open beside this
    // one (until an opening replaces it, after its close may have saved it):
    // the new tree's file is written from the defaults and the open tree keeps
    // its own.
    const nsStamboomSettings::TStamboomSettings open = nsStamboomSettings::Settings();
    nsStamboomSettings::Reset();
    bool ok = nsStamboomSettings::Save(prefix + QStringLiteral(".ini"));
    if (ok && !materiaalMap.isEmpty()) {
        nsStamboomSettings::Settings().Path = materiaalMap;
        ok = nsStamboomSettings::Save(prefix + QStringLiteral(".ini"));
    }
    nsStamboomSettings::Settings() = open;
    ok = ok && MaakLedenBestanden(*this, prefix);
    ok = ok && PakIn(bouwmap, BoomContainer());
    VerwijderMap(bouwmap);
    if (!ok) LogRegel(QStringLiteral("Nieuwe stamboom niet gemaakt: ") + BoomContainer());
    return ok;
}

bool Stamboom::BoomBewaren()
{
    // A tree another run holds is that run's to save: this run never writes
    // its container.
    if (AlleenLezenKopie::Is(*this) || m_zonderLock) {
        const QString fout = AlleenLezenKopie::Melding();
        LogRegel(fout);
        StoreSupport::ShowError(fout);
        return false;
    }
    bool ok = false;
    if (!m_paden.Werkmap.isEmpty() && FolderExists(m_paden.Werkmap)) {
        // Each step is tried; any failure makes the save a failed one, but a
        // container with the files that could be written is still better than
        // the previous one.
        const bool instellingen = nsStamboomSettings::Save(InstellingenBestand());
        const bool geschreven = SchrijfGeheugenWeg();
        const bool ingepakt = PakIn(m_paden.Werkmap, BoomContainer());
        ok = instellingen && geschreven && ingepakt;
    }
    if (ok) {
        SetAllFilesDirty(false);
        m_bewaard = true;
    } else {
        const QString fout = Vertaal(QStringLiteral("Er is een fout opgetreden tijdens het bewaren."));
        LogRegel(fout);
        StoreSupport::ShowError(fout);
    }
    return ok;
}

bool Stamboom::BoomInpakken(const QString& containerPath)
{
    const bool geschreven = SchrijfGeheugenWeg();
    return PakIn(m_paden.Werkmap, containerPath) && geschreven;
}

bool Stamboom::SchrijfHeader()
{
    // Nor its head: the person shown here is no change of the tree.
    if (AlleenLezenKopie::Is(*this) || m_zonderLock) return true;
    const QString container = BoomContainer();
    StamboomEigenschappen opgeslagen{};
    const std::optional<qint64> gelezen = LeesStamboomRecord(container, opgeslagen);
    if (!gelezen || *gelezen < qint64(sizeof opgeslagen)) {
        LogRegel(QStringLiteral("Stamboomrecord niet gelezen: ") + container);
        return false;
    }
    Eigenschappen.ZetBuildMarks(HuidigeBuildSoort());
    // Unsaved work, also work the user gave up, stays out of the container:
    // the record is then the saved one.
    StamboomEigenschappen record = m_verworpen || IsGewijzigd() ? opgeslagen : Eigenschappen;
    const std::uint32_t getoond = Eigenschappen.HuidigePersoon;
    record.HuidigePersoon = getoond == opgeslagen.HuidigePersoon || ContainerHoudtPersoon(getoond)
                                ? getoond
                                : opgeslagen.HuidigePersoon;
    return SchrijfStamboomRecord(container, record);
}

bool Stamboom::ContainerHoudtPersoon(std::uint32_t nummer)
{
    if (nummer == 0) return false;
    const std::optional<PERSOON_REC> persoon = m_personen.Find(nummer);
    if (!persoon || persoon->Persoon.Slot < 0) return false;
    constexpr std::uint32_t slotGrootte = DataFile<PERSOON>::SlotSize;
    const std::optional<QByteArray> slot = StamboomContainer::LeesLid(
        BoomContainer(), m_paden.Naam, FileNamePart(BestandsNaam(stwf::Persoon)),
        objDataFile::HeaderSize + qint64(persoon->Persoon.Slot) * slotGrootte, slotGrootte);
    if (!slot) return false;
    // A slot in use has a zero status word; the record follows it.
    std::uint32_t status = 0;
    PERSOON opgeslagen;
    std::memcpy(&status, slot->constData(), sizeof status);
    std::memcpy(static_cast<void*>(&opgeslagen), slot->constData() + sizeof status, sizeof opgeslagen);
    return status == 0 && opgeslagen.Nummer == nummer;
}

QString Stamboom::GewijzigdeBestanden()
{
    QString tekst;
    const auto voegToe = [&tekst](abcFile* file, const char* naam) {
        if (auto* lid = dynamic_cast<MemberFile*>(file); lid && lid->IsDirtyFlag()) tekst += QLatin1String(naam);
    };
    if (nsStamboomSettings::BladwijzersGewijzigd.load()) tekst += QStringLiteral("Bladwijzer ");
    voegToe(&Personen, "Persoon ");
    voegToe(&Geboortes, "Geboorte ");
    voegToe(&Huwelijken, "Huwelijk ");
    voegToe(&Overlijdens, "Overlijden ");
    voegToe(&BronRecords, "Bronnen ");
    voegToe(&Feiten, "Feiten ");
    voegToe(&MateriaalRecords, "Materiaal ");
    voegToe(&Groepen, "Groep ");
    if (GroepKoppelingen.IsDirtyFlag()) tekst += QStringLiteral("Groepkoppeling");
    if (MateriaalKoppelingen.IsDirtyFlag()) tekst += QStringLiteral("Materiaalkoppeling");
    if (FeitKoppelingen.IsDirtyFlag()) tekst += QStringLiteral("Feitenkoppeling");
    if (BronKoppelingen.IsDirtyFlag()) tekst += QStringLiteral("Bronnenkoppeling");
    // The text stores in key order, without the notes-tree texts.
    static constexpr const char* kTekstNamen[26] = {
        "Code ",      "Achternaam ", "Voornaam ",       "Voorvoegsel ", "Straat ",    "Plaats ",
        "Land ",      "Beroep ",     "Religie ",        "Bron ",        "Reden ",     "Oorzaak ",
        "Opmerking ", "Uitzoeken ",  "Notitie ",        "Functie ",     "Heerlijkheid ",
        "Onderscheiding ",           "Opleiding ",      "Predikaat ",   "Titel ",     nullptr,
        "Categorie ", "Groepnaam ",  "Vermeld ",        "MatchUrlPrefix "};
    for (std::int32_t k = kEersteTekstSleutel; k < kAantalSleutels; ++k) {
        const char* naam = kTekstNamen[k - kEersteTekstSleutel];
        if (naam) voegToe(Tekstbestand(static_cast<stwf>(k)), naam);
    }
    voegToe(&Condities, "Conditie ");
    voegToe(&Matches, "Match ");
    voegToe(&ValueAdds, "MatchValue ");
    voegToe(&RelatieIdx, "RelatieIdx ");
    voegToe(&GeboorteIdx, "fileGeboorteIdx ");
    voegToe(&HuwelijkIdx, "fileHuwelijkIdx ");
    voegToe(&OverlijdenIdx, "fileOverlijdenIdx ");
    voegToe(&GroepIdx, "fileGroepIdx ");
    voegToe(&ConditieIdx, "fileConditieIdx ");
    voegToe(&MatchIdx, "fileMatchIdx ");
    voegToe(&ValueAddIdx, "fileMatchValueIdx ");
    if (Eigenschappen.Gewijzigd != 0) tekst += QStringLiteral("Stamboom ");
    if (const AantekeningVenster* venster = HuidigAantekeningVenster(); venster && venster->Gewijzigd())
        tekst += QStringLiteral("FrmAantekening ");
    return tekst;
}
