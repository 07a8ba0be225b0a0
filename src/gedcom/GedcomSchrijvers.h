#pragma once
// The program's record writers of the GEDCOM export: the INDI record of a
// person with its media items and its FAMS and FAMC lines, the FAM records of
// the families met on the way, the SOUR and NOTE records of the sources and
// notes that the records pointed to, and the pointers that fill those two
// collections.
//
// Every stored text is prepared for output (GedcomExport::Tekst) before it is
// tested or written; a text counts as present when its prepared text is not
// empty. Notes and sources are prepared where they are used and not kept
// (GedcomExport::LosseTekst): the collections hold their numbers only.

#include "gedcom/GedcomExport.h"

#include <cstdint>

struct ARCHIVE;
class PERSOON_REC;

namespace GedcomSchrijven {

// A short line of fixed ASCII pieces and numbers ("1 FAMS @F", 12, "@"), built
// on the stack so that the many pointer and number lines cost no allocation.
class Regeltekst
{
public:
    Regeltekst& Tekst(const char* tekst)
    {
        while (*tekst && m_lengte < kRuimte)
            m_tekens[m_lengte++] = char16_t(static_cast<unsigned char>(*tekst++));
        return *this;
    }
    Regeltekst& Getal(qint64 getal)
    {
        char16_t cijfers[24];
        int n = 0;
        const bool negatief = getal < 0;
        quint64 rest = negatief ? quint64(0) - quint64(getal) : quint64(getal);
        do {
            cijfers[n++] = char16_t(u'0' + rest % 10);
            rest /= 10;
        } while (rest);
        if (negatief && m_lengte < kRuimte) m_tekens[m_lengte++] = u'-';
        while (n && m_lengte < kRuimte)
            m_tekens[m_lengte++] = cijfers[--n];
        return *this;
    }
    QStringView View() const { return QStringView(m_tekens, m_lengte); }

private:
    static constexpr qsizetype kRuimte = 96;
    char16_t m_tekens[kRuimte];
    qsizetype m_lengte = 0;
};

// The writers of this file in the run's set.
void ZetProgrammaSchrijvers(GedcomRecordSchrijvers& schrijvers);
// Installs them as the program's writers (start-up, the command-line tool).
void InstalleerProgrammaSchrijvers();

// The INDI record of the person at a position of the person list, or nothing
// when the privacy decision leaves the person out.
void SchrijfPersoon(GedcomExport& run, std::uint32_t positie);
// The OBJE lines of one media item of a person and, with ImageCopy, the copy
// of its file into the run's media folder.
void SchrijfMateriaal(GedcomExport& run, const ARCHIVE& item);
// The FAMS lines of the person's partners and children and the FAMC lines of
// its parents, for the persons that are written too; the families go into the
// run's family map (the person in its slot, its children with their certainty).
// The copy is the person as the privacy decision left it.
void SchrijfPersoonGezinnen(GedcomExport& run, const PERSOON_REC& persoon);
// Every FAM record of the family map in ascending relation number, each with
// its CHIL lines; then the map emptied.
void SchrijfGezinnen(GedcomExport& run);
// One FAM record without its CHIL lines: HUSB, WIFE, the certainty and, for a
// couple whose details may both be shown, the events of its relation record.
// False, and nothing written, when neither partner is given.
bool SchrijfGezin(GedcomExport& run, std::uint32_t man, std::uint32_t vrouw, std::uint32_t relatie,
                  std::uint32_t zekerheid);
// Every SOUR record of the source set, then the set emptied.
void SchrijfBronnen(GedcomExport& run);
// Every NOTE record of the note set, then the set emptied.
void SchrijfNotities(GedcomExport& run);

// "2 SOUR @S<n>@" when ExportSource is on and the prepared source is present;
// the number joins the source set.
void SchrijfBronVerwijzing(GedcomExport& run, std::uint32_t bron);
// level " NOTE @N<n>@" when the prepared note is present; the number joins the
// note set.
void SchrijfNotitieVerwijzing(GedcomExport& run, int level, std::uint32_t notitie);
// The prepared source or note is present (a number already in its set is).
bool BronAanwezig(GedcomExport& run, std::uint32_t bron);
bool NotitieAanwezig(GedcomExport& run, std::uint32_t notitie);

} // namespace GedcomSchrijven
