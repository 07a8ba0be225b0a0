// The material of the shown person on the person page: the panel's refresh,
// linking files (copied or moved into the tree's material folder when they lie
// outside it), unlinking, browsing, the four order commands, the publish flag
// of a link, the other persons linked to a file and the picture viewer.

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "media/MateriaalKoppelen.h"
#include "personmodel/PersonComplete.h"
#include "platform/IdleSlot.h"
#include "platform/ShellOpen.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "tree/nsStamboomSettings.h"
#include "ui/FotoVlak.h"
#include "ui/TFrmFotoViewer.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"
#include "ui/filemaint/TBestandNietInVoorkeur.h"
#include "ui/persoon/MateriaalPaneel.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Null when no person is shown or when the shown one is not a PersoonCompleet. The callers below
// test for that before touching any material.
PersonComplete* Model(const TFrmPersoon& venster)
{
    const auto* getoond = dynamic_cast<const PersoonCompleet*>(venster.Persoon());
    return getoond ? &getoond->Model() : nullptr;
}

TFrmPersoonPaginas* Paginas(const TFrmPersoon& venster)
{
    return venster.findChild<TFrmPersoonPaginas*>();
}

// Looked up anew at each call rather than kept, so a pointer to pages that have gone is not held
// on to. Null without pages or without a panel in them.
MateriaalPaneel* Paneel(const TFrmPersoon& venster)
{
    TFrmPersoonPaginas* paginas = Paginas(venster);
    return paginas ? paginas->Materiaal() : nullptr;
}

// Read from the settings at each call, so a changed folder counts at once. It can be empty; the
// link command tests for that itself.
QString Materiaalmap()
{
    return nsStamboomSettings::Settings().Path;
}

// Pad is a key into the material texts and 0 means there is no text, which gives an empty string.
// The result is the path as stored; Media::VolledigeNaam turns it into a file name on disk.
QString StoredPath(Stamboom& boom, const ARCHIVE& item)
{
    return item.Pad != 0 ? boom.TekstVan(stwf::MateriaalTekst, item.Pad) : QString();
}

// The filter of the link command's file dialog.
QString KoppelFilter()
{
    // Qt separates the filters by ";;", with none after the last. The patterns stay outside
    // Vertaal, so a translation changes only the descriptions.
    return Vertaal(QStringLiteral("Afbeelding")) + QStringLiteral(" (*.bmp *.jpg *.jpeg *.png);;") +
           Vertaal(QStringLiteral("Film")) + QStringLiteral(" (*.avi *.mpe);;") + Vertaal(QStringLiteral("Geluid")) +
           QStringLiteral(" (*.wav);;") + Vertaal(QStringLiteral("Alle bestanden")) + QStringLiteral(" (*)");
}

} // namespace

void TFrmPersoon::MaakMateriaalMap()
{
    // Failures and existing folders are passed over.
    QString data = nsStirwenFolder::DataFolder();
    while (data.endsWith(u'/') && data.size() > 1) data.chop(1);
    // The last entry is joined without a separator and so counts on DataFolder() ending in a
    // slash. The separate copy in data has lost its slash in the loop above, which leaves a bare
    // "/" alone. Empty names are skipped, and mkpath also makes missing parent folders.
    for (const QString& map : {data, nsStirwenFolder::GedcomFolder(), nsStirwenFolder::ReportOutputFolder(),
                               nsStirwenFolder::TreesFolder(), nsStirwenFolder::BackupFolder(),
                               nsStirwenFolder::DataFolder() + QStringLiteral("Materiaal")})
        if (!map.isEmpty()) QDir().mkpath(map);
}

// Meant to run once for a set of actions: connect adds a connection at each call, so a second run
// would carry out every command twice per click. Without a panel it stops halfway, with only the
// two hooks of the pages set.
void TFrmPersoon::VerbindMateriaal(TFrmPersoonPaginas& paginas)
{
    paginas.TabPersoonVerversen = [this](bool materiaal) { VerversTabPersoon(materiaal); };
    paginas.PubliceerKlik = [this](bool aan, bool shift) {
        // The tick has already changed when this hook is called, so a refusal has to put it back
        // to the opposite of the requested state. KoppelenBezig also refuses ticks that come while
        // files are being linked.
        if (KoppelenBezig || nsStirwen::ReadOnlyMode) {
            if (MateriaalPaneel* p = Paneel(*this)) p->ZetPubliceerVinkje(!aan);
            return;
        }
        PersonComplete* model = Model(*this);
        if (!model || model->Materiaal.empty()) return;
        if (shift) {
            // With Shift every file of the person gets the same flag, whatever each had before;
            // without it only the current file does.
            for (const ARCHIVE& item : model->Materiaal) PubliceerMateriaal(std::uint32_t(item.Nummer), aan);
        } else {
            PubliceerMateriaal(model->CurrentMediaNumber(), aan);
        }
        // The place is noted before the list is read again and restored after it, so the same file
        // stays in view: with the third of five files shown, index 2 is selected again. Reading
        // again also makes the screen show the stored flag if a write failed.
        const std::int32_t index = model->HuidigeMediaIndex();
        model->LoadMedia();
        model->SelectMedia(index);
        ToonPersoon(false, true, true);
    };
    MateriaalPaneel* paneel = paginas.Materiaal();
    if (!paneel) return;
    paneel->Toevoegen = [this] { MitMatToevoegenClick(); };
    paneel->Verwijderen = [this] { MitMatVerwijderenClick(); };
    // Moves 0, 1 and 2 are first, forward and backward; 3 and every other value mean last.
    paneel->Verplaats = [this](int zet) {
        switch (zet) {
        case 0: MitMatVooraanClick(); break;
        case 1: MitMatNaarvorenClick(); break;
        case 2: MitMatNaarachterenClick(); break;
        default: MitMatAchteraanClick(); break;
        }
    };
    paneel->Naar = [this](int index) { TrackBarFotoChange(index); };
    paneel->FotoKlik = [this](Qt::KeyboardModifiers toetsen) { FotoClick(toetsen); };
    paneel->FotoDubbelklik = [this](Qt::KeyboardModifiers toetsen) { FotoDblClick(toetsen); };
    paneel->Koppelingen = [this](QPoint plek) { imgKoppelingenMouseDown(plek); };
    // The field with the focus is handed to the pages before the popup menu appears, as the
    // commands below do before they start.
    paneel->PupFotoPopup = [this] {
        if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    };
    // The menu items and actions of the main window.
    const auto verbind = [this](const char* naam, void (TFrmPersoon::*doe)()) {
        // A name that yields no QAction is passed over. The member pointer is captured by value
        // because it has to outlive this function.
        if (auto* a = qobject_cast<QAction*>(Control(QString::fromLatin1(naam))))
            connect(a, &QAction::triggered, this, [this, doe] { (this->*doe)(); });
    };
    verbind("ActPersoonMateriaalToevoegen", &TFrmPersoon::MitMatToevoegenClick);
    if (auto* koppel = qobject_cast<QAction*>(Control(QStringLiteral("ActPersoonMateriaalToevoegen"))))
        koppel->setToolTip(Vertaal(QStringLiteral("Bestand koppelen...")));
    verbind("ActPersoonMateriaalVerwijderen", &TFrmPersoon::MitMatVerwijderenClick);
    verbind("ToonVorigGekoppeldBestand", &TFrmPersoon::ToonVorigGekoppeldBestandClick);
    verbind("ToonVolgendGekoppeldBestand", &TFrmPersoon::ToonVolgendGekoppeldBestandClick);
}

// ---- refresh

void TFrmPersoon::VerversTabPersoon(bool materiaal)
{
    if (TFrmPersoonPaginas* paginas = Paginas(*this)) paginas->VerversTabPersoon();
    // The action is made checkable first, as a plain action shows no tick. setChecked does not
    // emit triggered, so setting the tick here does not run the menu command.
    const auto vink = [this](const char* naam, bool aan) {
        if (auto* a = qobject_cast<QAction*>(Control(QString::fromLatin1(naam)))) {
            a->setCheckable(true);
            a->setChecked(aan);
        }
    };
    vink("MitToonLeeftijdoverzicht", nsStirwenSettings::PreferencesScreenMain.ChronologyVisible);
    vink("MitToonMateriaal", nsStirwenSettings::PreferencesScreenMain.ShowImages);
    // The person's bookmark tab becomes the active one.
    if (m_persoon && pagTabPersoon) {
        const int tab = ZoekBladwijzerTab(m_persoon->Nummer());
        if (tab >= 0 && pagTabPersoon->currentIndex() != tab) {
            // The tab widget reports the change before setCurrentIndex returns. The flag is up for
            // just that time and marks the change as made by the program, not by the user.
            m_tabZetten = true;
            pagTabPersoon->setCurrentIndex(tab);
            m_tabZetten = false;
        }
    }
    VerversMateriaal(materiaal);
}

// Builds the panel's whole state afresh. Without a person, tree or material the panel still gets a
// Stand, with its defaults and the colour, so nothing of the previous person remains. The argument
// only decides whether the separate material window follows.
void TFrmPersoon::VerversMateriaal(bool materiaal)
{
    MateriaalPaneel* paneel = Paneel(*this);
    PersonComplete* model = Model(*this);
    if (!paneel) return;
    MateriaalPaneel::Stand stand;
    GekoppeldePersonen.clear();
    if (model && m_boom && !model->Materiaal.empty()) {
        const ARCHIVE item = model->CurrentMedia();
        stand.aantal = static_cast<int>(model->Materiaal.size());
        // A negative index is raised to 0, so the panel gets a valid place as long as there are
        // files.
        stand.index = std::max(0, model->HuidigeMediaIndex());
        stand.opgeslagen = StoredPath(*m_boom, item);
        stand.volledig = Media::VolledigeNaam(Materiaalmap(), stand.opgeslagen);
        stand.weergave = Media::WeergaveNaam(Materiaalmap(), stand.opgeslagen);
        stand.publiceren = item.Publiceren();
        // Kept in the member because imgKoppelingenMouseDown builds its menu from it later. The
        // count given to the panel comes from the same list, so the two agree.
        GekoppeldePersonen = Media::GekoppeldePersonen(*m_boom, std::uint32_t(item.Nummer), model->Nummer());
        stand.anderen = static_cast<int>(GekoppeldePersonen.size());
    }
    stand.kleur = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSecondary);
    paneel->Ververs(stand);
    // The focused field is entered again: the value it shows now is its old
    // value, and a field committed by the command that led here stores its
    // next change again.
    if (TFrmPersoonPaginas* paginas = Paginas(*this)) {
        // The focus may lie outside the pages. Looking the field up by name and comparing the
        // pointer accepts only a field of the pages themselves; anything else is passed on as
        // null.
        QWidget* veld = focusWidget();
        paginas->VeldEnter(veld && paginas->Control(veld->objectName()) == veld ? veld : nullptr);
    }
    if (materiaal && stand.aantal > 0) VerversMateriaalVenster(HuidigMateriaalNummer());
}

void TFrmPersoon::VerversMateriaalVenster(std::uint32_t materiaal)
{
    // A window that is not open gives a null pointer here, and then nothing happens.
    if (auto* venster = dynamic_cast<MateriaalVenster*>(Zijvensters::Zoek(Zijvensters::kMateriaal)))
        venster->Ververs(materiaal);
}

// Gives 0 when there is no person model, a number that PubliceerMateriaal refuses.
std::uint32_t TFrmPersoon::HuidigMateriaalNummer() const
{
    PersonComplete* model = Model(*this);
    return model ? model->CurrentMediaNumber() : 0;
}

void TFrmPersoon::ZetPubliceerVinkje(bool aan)
{
    if (MateriaalPaneel* paneel = Paneel(*this)) paneel->ZetPubliceerVinkje(aan);
}

// A failed write is reported but not returned. The caller has to read the material again, as
// PubliceerKlik does, to show what was really stored.
void TFrmPersoon::PubliceerMateriaal(std::uint32_t materiaal, bool publiceren)
{
    PersonComplete* model = Model(*this);
    if (!model || !m_boom || materiaal == 0) return;
    if (!Media::PubliceerMateriaal(*m_boom, model->Nummer(), materiaal, publiceren))
        ShowError(QStringLiteral("Stirwen kan record niet schrijven"));
}

// ---- linking and unlinking

void TFrmPersoon::MitMatToevoegenClick()
{
    // A field still being edited is dealt with first, and only then is the model fetched, since
    // the person is shown again at the end.
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    PersonComplete* model = Model(*this);
    if (!model || !m_boom || !m_boom->IsOpen() || nsStirwen::ReadOnlyMode) return;
    const QString map = Materiaalmap();
    // A folder name of spaces only counts as unknown too.
    if (map.trimmed().isEmpty()) {
        ShowInformation(QStringLiteral("Het pad naar de map met materiaal is niet bekend. Voer deze bij de "
                                       "eigenschappen in (menu Bestand - Eigenschappen)."));
        return;
    }
    // No idle work while the dialogs are up; the rebuild of the person pages
    // attaches the handler again.
    ClearIdleHandler(this);
    // The dialog opens in the folder used last time, or in the material folder if there is none
    // yet.
    QString start = Nsprogrammasettings::ProgramSettings.Path.Files;
    if (start.isEmpty()) start = map;
    QStringList bestanden;
    // A chooser set in the services takes the place of the file dialog; both give an empty list
    // for no choice.
    if (const auto& kiezer = Diensten().KiesMateriaal) {
        bestanden = kiezer(start, KoppelFilter());
    } else {
        bestanden = QFileDialog::getOpenFileNames(this, Vertaal(QStringLiteral("Bestand koppelen...")), start,
                                                  KoppelFilter());
    }
    if (bestanden.isEmpty()) return;
    // Remembered before the question about copying or moving, so it also holds when the user
    // cancels there. Choosing /foto/reis/a.jpg stores "/foto/reis/".
    Nsprogrammasettings::ProgramSettings.Path.Files = QFileInfo(bestanden.first()).absolutePath() + u'/';
    // The first file decides for all: outside the folder, copy or move.
    int modus = Media::kKopie;
    // An empty answer means the file lies outside the folder. The dialog's result is then itself
    // the mode: mrOk and mrRetry go on unchanged to BestandenKoppelen and must therefore keep
    // matching the modes of Media. Any other answer links nothing.
    if (Media::PadInMateriaalmap(map, bestanden.first()).isEmpty()) {
        TBestandNietInVoorkeur vraag(this);
        const int antwoord = vraag.exec();
        if (antwoord != mrOk && antwoord != mrRetry) return;
        modus = antwoord;
    }
    // Raised only after the last early return, so that no cancelled command leaves it up. It stays
    // up until the person has been shown again, because PubliceerKlik must refuse changes during
    // that time.
    KoppelenBezig = true;
    // With no material yet there is no current file, which is passed as -1.
    const std::int32_t huidig = model->Materiaal.empty() ? -1 : model->HuidigeMediaIndex();
    Media::KoppelHulp hulp;
    hulp.overschrijven = [](const QString& doel) {
        return AskYesNo(Vertaal(QStringLiteral("Bestand ")) + QDir::toNativeSeparators(doel) +
                        Vertaal(QStringLiteral(" overschrijven?"))) != 0;
    };
    hulp.fout = [](const QString& melding) { ShowError(melding); };
    // Counted before the linking, to compare with the count afterwards. From 0 to 1 the person is
    // marked for searching; from 2 to 3 nothing is marked.
    const bool hadFoto = m_boom->TelMateriaalMetVlag(model->Nummer(), 1) > 0;
    const Media::KoppelUitkomst uit =
        Media::BestandenKoppelen(*m_boom, model->Nummer(), map, bestanden, modus, model->Materiaal, huidig, hulp);
    if (!uit.hernummerd) ShowError(QStringLiteral("Stirwen kan record niet schrijven"));
    model->LoadMedia();
    // A first public photo is a reason to look for the person online again.
    if (uit.gekoppeld > 0 && !hadFoto && m_boom->TelMateriaalMetVlag(model->Nummer(), 1) > 0)
        if (const auto markeer = HuidigeStamboomDiensten().MarkeerVoorZoeken) markeer(*m_boom, model->Nummer(), 3, false);
    // The new index refers to the list as it is after linking, so LoadMedia has to come first.
    model->SelectMedia(uit.nieuweIndex);
    ToonPersoon(true, true, true);
    KoppelenBezig = false;
}

void TFrmPersoon::MitMatVerwijderenClick()
{
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    PersonComplete* model = Model(*this);
    if (!model || !m_boom || model->Materiaal.empty() || nsStirwen::ReadOnlyMode) return;
    // The answer 0 means no and leaves everything as it is.
    if (AskQuestionRememberedDefault(12, 6, QStringLiteral("Bestand ontkoppelen?")) == 0) return;
    const Media::OntkoppelUitkomst uit =
        Media::Ontkoppelen(*m_boom, model->Nummer(), model->Materiaal, model->HuidigeMediaIndex());
    // Both failures give the same message, and the else keeps it from appearing twice. The list is
    // read again below in either case.
    if (!uit.gelukt) ShowError(QStringLiteral("Stirwen kan record niet schrijven"));
    else if (!uit.hernummerd) ShowError(QStringLiteral("Stirwen kan record niet schrijven"));
    // An open material window fills its grid again only when recordWeg is set.
    if (uit.recordWeg)
        if (auto* venster = dynamic_cast<MateriaalVenster*>(Zijvensters::Zoek(Zijvensters::kMateriaal)))
            venster->VulGrid();
    model->LoadMedia();
    model->SelectMedia(uit.nieuweIndex);
    ToonPersoon(true, true, true);
}

// ---- order

namespace {

// Shared by the four order commands. It first tries the move on a copy of the order numbers and
// writes only if that changes something.
void Verplaatsen(TFrmPersoon& venster, Stamboom* boom, Media::Verplaatsing zet)
{
    PersonComplete* model = Model(venster);
    if (!model || !boom || model->Materiaal.empty() || nsStirwen::ReadOnlyMode) return;
    std::int32_t index = model->HuidigeMediaIndex();
    // The place before the move is kept apart, because Verplaats needs it while index goes on to
    // serve as the place to select afterwards.
    const std::int32_t voor = index;
    std::vector<std::int32_t> volgorde;
    for (const ARCHIVE& a : model->Materiaal) volgorde.push_back(a.Volgorde);
    // A move that changes nothing ends here, without a write and without showing the person again.
    if (!Media::Herorden(volgorde, index, zet).iets) return;
    const bool gelukt = Media::Verplaats(*boom, model->Nummer(), model->Materiaal, voor, zet, index);
    // Read again whatever happened: memory shows what the file holds.
    model->LoadMedia();
    model->SelectMedia(index);
    if (!gelukt) ShowError(QStringLiteral("Stirwen kan record niet schrijven"));
    venster.ToonPersoon(false, true, true);
}

} // namespace

// This and the next three commands differ only in the direction. The tree pointer may be null;
// Verplaatsen tests it, together with read-only mode and an empty list.
void TFrmPersoon::MitMatVooraanClick()
{
    Verplaatsen(*this, m_boom.get(), Media::Verplaatsing::Vooraan);
}

void TFrmPersoon::MitMatNaarvorenClick()
{
    Verplaatsen(*this, m_boom.get(), Media::Verplaatsing::NaarVoren);
}

void TFrmPersoon::MitMatNaarachterenClick()
{
    Verplaatsen(*this, m_boom.get(), Media::Verplaatsing::NaarAchteren);
}

void TFrmPersoon::MitMatAchteraanClick()
{
    Verplaatsen(*this, m_boom.get(), Media::Verplaatsing::Achteraan);
}

// ---- browsing

void TFrmPersoon::TrackBarFotoChange(int positie)
{
    // All browsing comes through here, so the buttons need no limits of their own.
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    PersonComplete* model = Model(*this);
    if (!model || model->Materiaal.empty()) return;
    // A place outside the list is ignored, not moved to the nearest end: with three files, -1 and
    // 3 both do nothing.
    if (positie < 0 || positie >= static_cast<int>(model->Materiaal.size())) return;
    // Should the slider report the index a refresh has just given it, this stops the refresh from
    // starting another.
    if (positie == model->HuidigeMediaIndex()) return;
    model->SelectMedia(positie);
    ToonPersoon(false, true, true);
}

void TFrmPersoon::ButFotoStartClick()
{
    TrackBarFotoChange(0);
}

void TFrmPersoon::ButFotoPrevClick()
{
    // On the first file this asks for -1, which is refused, so browsing does not wrap round to the
    // last one.
    if (PersonComplete* model = Model(*this)) TrackBarFotoChange(model->HuidigeMediaIndex() - 1);
}

void TFrmPersoon::ButFotoNextClick()
{
    if (PersonComplete* model = Model(*this)) TrackBarFotoChange(model->HuidigeMediaIndex() + 1);
}

void TFrmPersoon::ButFotoEndClick()
{
    if (PersonComplete* model = Model(*this)) TrackBarFotoChange(static_cast<int>(model->Materiaal.size()) - 1);
}

void TFrmPersoon::ToonVorigGekoppeldBestandClick()
{
    ButFotoPrevClick();
    UpdateReadOnlyControls();
}

void TFrmPersoon::ToonVolgendGekoppeldBestandClick()
{
    ButFotoNextClick();
    UpdateReadOnlyControls();
}

// ---- the picture

void TFrmPersoon::FotoClick(Qt::KeyboardModifiers toetsen)
{
    PersonComplete* model = Model(*this);
    if (!model || !m_boom || model->Materiaal.empty()) return;
    // A plain click does nothing; Shift shows the name and Ctrl opens the file. With both keys
    // down Shift wins, as it is tested first.
    if (!(toetsen & (Qt::ShiftModifier | Qt::ControlModifier))) return;
    const QString opgeslagen = StoredPath(*m_boom, model->CurrentMedia());
    if (toetsen & Qt::ShiftModifier) {
        ShowInformation(QDir::toNativeSeparators(Media::WeergaveNaam(Materiaalmap(), opgeslagen)));
        return;
    }
    const QString echt = Media::TeOpenen(Materiaalmap(), Media::VolledigeNaam(Materiaalmap(), opgeslagen));
    if (echt.isEmpty()) {
        ShowError(QStringLiteral("Het bestand kan niet geopend worden."));
        return;
    }
    ShellOpen(echt);
}

void TFrmPersoon::FotoDblClick(Qt::KeyboardModifiers toetsen)
{
    PersonComplete* model = Model(*this);
    if (!model || !m_boom || model->Materiaal.empty()) return;
    // A double click is preceded by an ordinary click, so with Shift or Ctrl FotoClick has already
    // acted. Going on here would open the file a second time.
    if (toetsen & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    const ARCHIVE item = model->CurrentMedia();
    const QString volledig = Media::VolledigeNaam(Materiaalmap(), StoredPath(*m_boom, item));
    // A file that is not there gives no message; the error further down is for one that exists but
    // has no name to open.
    if (volledig.isEmpty() || !QFileInfo(volledig).isFile()) return;
    if (item.Mediasoort == MediaAfbeelding) {
        // An exception is logged here and goes no further, since Qt does not support exceptions
        // passing through its event handling.
        try {
            auto* viewer = new TFrmFotoViewer(this, volledig);
            viewer->setWindowTitle(QDir::toNativeSeparators(volledig));
            viewer->show();
        } catch (const std::exception& e) {
            DeveloperLogException(QStringLiteral("TFrmPersoon::FotoDblClick"), e);
        }
        return;
    }
    const QString echt = Media::TeOpenen(Materiaalmap(), volledig);
    if (echt.isEmpty()) {
        ShowError(QStringLiteral("Het bestand kan niet geopend worden."));
        return;
    }
    ShellOpen(echt);
}

void TFrmPersoon::imgKoppelingenMouseDown(QPoint plek)
{
    if (!m_boom || GekoppeldePersonen.empty()) return;
    // One menu is made at first use and found again by its name. clear() deletes the items it
    // owns, along with their connections, so old persons do not pile up.
    auto* menu = findChild<QMenu*>(QStringLiteral("pupKoppelingen"));
    if (!menu) {
        menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("pupKoppelingen"));
    }
    menu->clear();
    for (const std::uint32_t persoon : GekoppeldePersonen) {
        const PERSOON_REC p = m_boom->Personenlijst().GetPersoon(persoon);
        QAction* item = menu->addAction(m_boom->PersoonLabel(p, false));
        item->setData(persoon);
        connect(item, &QAction::triggered, this, [this, item] { MenuKoppelingenClick(item); });
    }
    // popup returns at once while the menu is still open, which is why the menu belongs to the
    // window and is not a local variable.
    menu->popup(plek);
}

void TFrmPersoon::MenuKoppelingenClick(QAction* item)
{
    if (!item) return;
    // The material number is worked out before the call moves to the other person; afterwards the
    // current file would be one of that person's.
    ToonPersoonMetMateriaal(item->data().toUInt(), HuidigMateriaalNummer());
}

// Finds the file by its number, not its place, because each person has an order of his own: the
// third file here may be the first there.
void TFrmPersoon::ToonPersoonMetMateriaal(std::uint32_t persoon, std::uint32_t materiaal)
{
    if (!m_boom || persoon == 0) return;
    GaNaarPersoon(persoon, true);
    if (PageMain) {
        if (auto* tab = PageMain->findChild<QWidget*>(QStringLiteral("TabPersoon"))) PageMain->setCurrentWidget(tab);
    }
    // Fetched only after GaNaarPersoon, so that it is the model of the new person.
    PersonComplete* model = Model(*this);
    if (!model) return;
    for (std::size_t i = 0; i < model->Materiaal.size(); ++i) {
        // If no file has this number the loop simply ends, and the person stays in view with the
        // selection he already had.
        if (std::uint32_t(model->Materiaal[i].Nummer) != materiaal) continue;
        model->SelectMedia(static_cast<std::int32_t>(i));
        ToonPersoon(false, true, true);
        return;
    }
}
