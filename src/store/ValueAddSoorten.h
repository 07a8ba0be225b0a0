#pragma once
// The categories of a value-add (MyHeritageValueAdd::category): the number
// stored, the name the matching service gives it in a reply, and the Dutch
// text shown (translated before use). Any other number is "Onbekend".

#include <array>
#include <cstdint>
#include <string_view>

struct ValueAddSoort
{
    std::int32_t waarde;
    std::string_view antwoordNaam;
    std::string_view tekst;
};

inline constexpr std::array<ValueAddSoort, 17> kValueAddSoorten{{
    {1, "father", "Vader"},
    {2, "mother", "Moeder"},
    {3, "birthdate", "Geboortedatum"},
    {4, "birthplace", "Geboorteplaats"},
    {5, "deathdate", "Overlijdensdatum"},
    {6, "deathplace", "Overlijdensplaats"},
    {7, "burialplace", "Begraafplaats"},
    {8, "story", "Verhaal"},
    {9, "personalphoto", "Persoonlijke foto"},
    {10, "additionalphoto", "Extra foto"},
    {11, "middlename", "Middelste naam"},
    {12, "occupation", "Beroep"},
    {13, "residence", "Residentie"},
    {14, "education", "Opleiding"},
    {15, "sibling", "Broer/zus"},
    {16, "spouse", "Echtgeno(o)t(e)"},
    {17, "child", "Kind"},
}};

inline constexpr std::string_view kValueAddSoortOnbekend = "Onbekend";

// The untranslated text of a category; "Onbekend" for any number not listed.
constexpr std::string_view ValueAddSoortNaam(std::int32_t categorie)
{
    for (const ValueAddSoort& s : kValueAddSoorten)
        if (s.waarde == categorie) return s.tekst;
    return kValueAddSoortOnbekend;
}

// The category of a reply name (compared exactly); 0 (unknown) for any other.
constexpr std::int32_t ValueAddSoortVanNaam(std::string_view naam)
{
    for (const ValueAddSoort& s : kValueAddSoorten)
        if (s.antwoordNaam == naam) return s.waarde;
    return 0;
}
