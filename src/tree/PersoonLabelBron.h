#pragma once
// The labels of many persons at once (a page that names a million persons):
// each exactly what Stamboom::PersoonLabel gives for GeefPersoon's copy on the
// calling thread, but with what a label reads gathered once instead of per
// label: the texts of the three name stores, the partner and child links of
// the listed persons (one pass over the relation index) and the relation-event
// records of their partner links. The persons and their partners are read a
// block at a time, under one lock of the person list per block, each decided
// by the privacy answer of the thread that makes the block.
//
// Made on one thread; MakeBlock may then run on several threads at once, as
// long as the tree does not change meanwhile.

#include "store/StoredRecords.h"
#include "tree/StamboomIndexen.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class Stamboom;
template <class T> class TxtFile;

class PersoonLabelBron
{
public:
    // nummers: ascending, each once; they must outlive the source.
    PersoonLabelBron(const Stamboom& boom, std::span<const std::uint32_t> nummers);

    // The labels of nummers[van, tot): labels[i - van] and bestaat[i - van] = 1
    // for a person the calling thread may see; bestaat 0 (label untouched) for a
    // person gone or hidden.
    void MakeBlock(std::size_t van, std::size_t tot, bool achternaamEerst, QString* labels,
                   std::uint8_t* bestaat) const;

private:
    // The texts of one name store by id, as TxtFile::Tekst gives them; read
    // whole when the store is not much larger than the list, else per text.
    struct NaamTeksten
    {
        TxtFile<char16_t>* store = nullptr;
        bool geheel = false;
        std::vector<QString> perId; // index: id (dense stores)
        std::vector<std::pair<std::uint32_t, QString>> gesorteerd; // by id (sparse stores)
        void Lees(TxtFile<char16_t>* bron, std::size_t personen);
        // The text of the id; buffer holds it when it was read from the store.
        const QString& Tekst(std::uint32_t id, QString& buffer) const;
    };
    // A relation-event record as the tree reads it for a partner link: the
    // index entry of the code and the record, when both are there.
    struct Gebeurtenis
    {
        std::uint32_t code = 0;
        bool gevonden = false;
        HUWELIJK_IDX entry;
        HUWELIJK record{};
    };
    const Gebeurtenis* GebeurtenisVan(std::uint32_t code) const;

    const Stamboom& m_boom;
    std::span<const std::uint32_t> m_nummers;
    NaamTeksten m_achternamen, m_tussenvoegsels, m_voornamen;
    QString m_afgeschermdeNaam;
    // False when the relation index did not hold each person's links together:
    // every label is then the tree's own.
    bool m_perPersoon = true;
    // Per listed person: its partner links (index order) and its number of children.
    std::vector<std::uint32_t> m_partnersVan; // n + 1 offsets into m_partners
    std::vector<RELATIE_IDX> m_partners;
    std::vector<std::int32_t> m_kinderen;
    std::vector<Gebeurtenis> m_gebeurtenissen; // by code
};
