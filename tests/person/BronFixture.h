#pragma once
// An in-memory tree for the person library's tests: text stores, relation
// entries, the sort table, privacy settings and privacy dates.

#include "person/PersonenLijstBron.h"

#include "base/nsStirwen.h"
#include "platform/StwError.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

class BronFixture : public PersonenLijstBron
{
public:
    // Adds a text to a store and gives its number; sortAs names the number it sorts as.
    std::uint32_t Zet(TekstBestand bestand, const QString& tekst, std::uint32_t sortAs = 0)
    {
        auto& store = teksten[bestand];
        const std::uint32_t nummer = static_cast<std::uint32_t>(store.size()) + 1;
        store[nummer] = {tekst, sortAs};
        return nummer;
    }
    // A parent link seen from both sides.
    void Ouder(std::uint32_t kind, std::uint32_t ouder)
    {
        RELATIE_IDX e(kind);
        e.AnderePersoon = ouder;
        e.Type = RelatieOuder;
        relaties[kind].push_back(e);
        relaties[ouder].push_back(e.Spiegel());
    }
    void Partner(std::uint32_t a, std::uint32_t b)
    {
        RELATIE_IDX e(a);
        e.AnderePersoon = b;
        e.Type = RelatiePartner;
        relaties[a].push_back(e);
        relaties[b].push_back(e.Spiegel());
    }

    QString Tekst(TekstBestand bestand, std::uint32_t nummer) const override
    {
        const auto s = teksten.find(bestand);
        if (s == teksten.end()) return {};
        const auto t = s->second.find(nummer);
        return t == s->second.end() ? QString() : t->second.first;
    }
    QString SorteerTekst(TekstBestand bestand, std::uint32_t nummer) const override
    {
        {
            // Workers of the list tests ask for sort texts too.
            std::lock_guard lock(vragenSlot);
            ++sorteerTekstVragen[{bestand, nummer}];
        }
        const auto s = teksten.find(bestand);
        if (s == teksten.end()) return {};
        const auto t = s->second.find(nummer);
        if (t == s->second.end()) return {};
        return t->second.second != 0 ? Tekst(bestand, t->second.second) : t->second.first;
    }
    void Relaties(std::uint32_t persoon, std::vector<RELATIE_IDX>& entries) const override
    {
        ++relatieVragen;
        if (relatieFout) throw StwError(QStringLiteral("relatie-index niet leesbaar"));
        const auto r = relaties.find(persoon);
        if (r == relaties.end()) entries.clear();
        else entries = r->second;
    }
    PersoonSorteerTabel SorteerTabel() const override { return tabel; }
    PrivacyInstellingen Privacy() const override { return privacy; }
    std::vector<std::uint32_t> PrivacyDatums(std::uint32_t persoon, PrivacyDatumSoort soort) const override
    {
        if (fouten.count(soort)) throw StwError(QStringLiteral("record niet leesbaar"));
        const auto d = datums.find({persoon, soort});
        return d == datums.end() ? std::vector<std::uint32_t>{} : d->second;
    }

    std::map<TekstBestand, std::map<std::uint32_t, std::pair<QString, std::uint32_t>>> teksten;
    std::map<std::uint32_t, std::vector<RELATIE_IDX>> relaties;
    PersoonSorteerTabel tabel{2, 3};
    PrivacyInstellingen privacy;
    std::map<std::pair<std::uint32_t, PrivacyDatumSoort>, std::vector<std::uint32_t>> datums;
    mutable int relatieVragen = 0;
    // How often the sort text of each (store, number) was asked for.
    mutable std::map<std::pair<TekstBestand, std::uint32_t>, int> sorteerTekstVragen;
    mutable std::mutex vragenSlot;
    // Reads that fail: the dates of these kinds, the relation entries.
    std::set<PrivacyDatumSoort> fouten;
    bool relatieFout = false;
};

// Digit-aware compare (which also makes flags 33 ignore accents) switched for
// the life of the object.
class DigitAware
{
public:
    explicit DigitAware(bool aan) : m_was(nsStirwen::NaturalTextCompare.exchange(aan)) {}
    ~DigitAware() { nsStirwen::NaturalTextCompare = m_was; }

private:
    bool m_was;
};
