#pragma once
// The names of one individual as the matching request sends them, read from the
// tree: the person's own names, the father's surname and, for a woman, her
// husbands' surnames.

#include <QString>

#include <cstdint>
#include <memory>

class Stamboom;

struct MMAPINames
{
    QString FirstName;        // the first names, trimmed
    QString NickName;         // the call name, trimmed
    QString LastName;         // prefix, a blank when there is one, and surname
    QString MarriedLastName;  // nothing in the person model fills it
    QString FatherLastName;   // the father's, when it differs from the person's
    QString HusbandLastNames; // of a woman: her partners' surnames, joined by ","

    // The last name, married, father's or husbands' last name is not empty.
    bool HasSurname() const;
    // The first name or the nick name is not empty.
    bool HasGivenName() const;
};

// Whether the online matching may send anything of the person: the privacy rules
// of the calling thread, without reducing any copy. A person without a record
// passes only on a thread that does not apply the filter.
bool OnlineToegestaan(const Stamboom& boom, std::uint32_t persoon);

// While one lives on this thread, OnlineToegestaan decides each person of one
// tree (the first one asked in it) once per privacy entry of the thread and
// answers the same again, and FillMatchNames asked twice in a row for one
// person under one entry fills the names of the first time: for a batch of
// requests over a tree that does not change meanwhile, in which one person is
// asked about from many documents. A scope made inside another one adds nothing.
class OnlineBesluitenOnthouden
{
public:
    OnlineBesluitenOnthouden();
    ~OnlineBesluitenOnthouden();
    OnlineBesluitenOnthouden(const OnlineBesluitenOnthouden&) = delete;
    OnlineBesluitenOnthouden& operator=(const OnlineBesluitenOnthouden&) = delete;

    struct Besluiten;

    // The decisions of several threads' scopes kept side by side: each person
    // numbered below 2^24 is decided once for all the threads that share it
    // (per privacy entry), for one tree (the first one asked about). Lives
    // longer than the scopes that share it.
    class Gedeeld
    {
    public:
        Gedeeld();
        ~Gedeeld();
        Gedeeld(const Gedeeld&) = delete;
        Gedeeld& operator=(const Gedeeld&) = delete;

        struct Tabel;

    private:
        friend class OnlineBesluitenOnthouden;
        std::unique_ptr<Tabel> m_tabel;
    };
    // This scope's decisions taken from and kept in the shared ones too (none:
    // its own alone). Nothing for a scope made inside another one.
    void ZetGedeeld(Gedeeld* gedeeld);

private:
    std::unique_ptr<Besluiten> m_besluiten;
};

// Fills the names of the person. Reads the person's record, the father's
// (biological) and, for a woman, her partners' records, nothing more. A father or
// partner the privacy rules of the calling thread withhold leaves no name.
// Ends with MoveNameParticle for "van", then for "van der".
void FillMatchNames(const Stamboom& boom, std::uint32_t persoon, MMAPINames& namen);

// Moves a name particle (lower case) standing as the last word of the first
// name, in any case, to the front of the last name: "Jan van" with "Dam" gives
// "Jan" and "van Dam". Only a whole word moves ("Evan" stays).
void MoveNameParticle(MMAPINames& namen, const QString& partikel);
