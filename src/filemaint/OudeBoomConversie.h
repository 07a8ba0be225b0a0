#pragma once
// The conversion of the member files of an older tree into a new tree: the 26
// text stores with 8-bit texts, the old record layouts, the notes tree with
// 8-bit titles, the group lists and the bookmarks. Each conversion reads the
// old tree's unpacked working folder (oudeBasis: that folder and the tree's
// name, to which a member's code and ".qdt" are appended) and writes into a
// new tree, open in memory mode, through bulk paths: the records of a file
// are appended at once and every index, link file and list is ordered once
// at its end. The conversion run (the window that drives them) calls them in
// the order of its steps: text stores first, since the records name texts by
// number and the numbers are kept.
//
// Old files come from outside. Every reader is bounded by the file it reads:
// text stores load through the store's own loader and its record test, note
// titles and counts must fit the bytes left, group lists and bookmarks are
// read no further than the file goes. A damaged file that a conversion cannot
// go on from is its failure: false, with the reason naming the file (Fout()),
// never a crash or an allocation the file does not justify.

#include "filemaint/ConversieVoortgang.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class Stamboom;
struct HUWELIJK;

namespace OudeBoom {

// An old text store: its member code and the label name shown and logged.
struct OudTekstbestand
{
    const char* code;
    const char* label;
};
// The 26 stores in the order they are converted.
extern const std::array<OudTekstbestand, 26> kOudeTekstbestanden;

class OudeBoomConversie
{
public:
    OudeBoomConversie(QString oudeBasis, Stamboom& nieuw, ConversieVoortgang* voortgang);

    // The old member file of a code ("sp" → oudeBasis + "_sp.qdt").
    QString OudBestand(const char* code) const;
    // The reason of the last failure, naming the file.
    const QString& Fout() const { return m_fout; }
    ConversieMelder& Melder() { return m_melder; }

    // ---- text stores, notes tree and bookmarks

    // Every old store in table order; a missing store is passed over.
    [[nodiscard]] bool ConverteerTekstbestanden();
    // One store into the new tree's store of the same code: ids and aliases
    // kept, released records dropped, Windows-1252 read into UTF-16, the old
    // store's case rule taken, all with one bulk append. True, doing nothing,
    // when the old file is missing (bestaat, when given, tells).
    [[nodiscard]] bool ConverteerTekstbestand(const OudTekstbestand& store, bool* bestaat = nullptr);
    // The old notes tree into the new tree's notes file; passed over when the
    // old notes store "_aa.qdt" is missing or empty.
    [[nodiscard]] bool ConverteerAantekeningen();
    // The bookmarks file in the new tree's working folder into the new tree's
    // settings: persons the new tree lacks are dropped, the file is deleted and
    // the settings saved. A damaged file is logged and read as far as it goes.
    [[nodiscard]] bool ConverteerBladwijzers();

    // ---- records

    [[nodiscard]] bool ConverteerPersonen();
    [[nodiscard]] bool ConverteerCondities();
    [[nodiscard]] bool ConverteerMateriaal();
    [[nodiscard]] bool ConverteerFeiten();
    [[nodiscard]] bool ConverteerGeboorte();
    [[nodiscard]] bool ConverteerRelaties();
    [[nodiscard]] bool ConverteerOverlijden();
    // A missing value-add file gives its two log lines and no records.
    [[nodiscard]] bool ConverteerMyHeritageValueAdd();
    // The group lists, after the old groups and group index were copied into
    // the new tree: every membership whose person and group exist, in one
    // batch. Errors of the file are contained: logged with "[FOUT] ", what
    // was read before them is added, and the run goes on (true).
    [[nodiscard]] bool ConverteerGroeplijst();

private:
    bool Mislukt(const QString& fout);
    template <class T, class Voor, class Neem>
    bool LeesOudBestand(const char* code, const char* alias, Voor&& voor, Neem&& neem);
    template <class Rec, class Omzetten, class Sleutel, class Bewaren>
    bool ConverteerEenPerSleutel(const char* code, const char* label, const QString& begin,
                                 const QString& einde, Omzetten&& omzetten, Sleutel&& sleutel,
                                 Bewaren&& bewaren);
    bool BewaarRelaties(const std::vector<HUWELIJK>& records);

    QString m_oudeBasis;
    Stamboom& m_nieuw;
    ConversieMelder m_melder;
    QString m_fout;
};

} // namespace OudeBoom
