#pragma once
// The access token of the matching service, held in memory for the run. It
// counts as valid while the present moment (date and time of day) lies before
// its expiry less 30 minutes, so a token that lives an hour is used for its
// first half hour and then renewed in good time. A token without an expiry is
// never valid. The clock can be replaced for tests.

#include "dates/objTime.h"

#include <QString>

#include <cstdint>
#include <functional>

class MyHeritageAccessToken
{
public:
    using Klok = std::function<objDateTime()>;

    MyHeritageAccessToken() = default;
    explicit MyHeritageAccessToken(Klok klok) : m_klok(std::move(klok)) {}

    QString token;
    objDateTime expires{objDate(0), objTime(0)};
    std::int32_t attempts = 0;
    bool valid = false;

    // Stores the expiry and answers IsValid.
    bool SetExpires(const objDateTime& dateTime)
    {
        expires = dateTime;
        return IsValid();
    }

    bool IsValid()
    {
        objDateTime grens = expires;
        grens.Add(0, -30, 0, 0);
        const objDateTime nu = m_klok ? m_klok() : objDateTime();
        valid = expires.Date().Value() != 0 && objDateTime::Compare(nu, grens) < 0;
        return valid;
    }

private:
    Klok m_klok;
};
