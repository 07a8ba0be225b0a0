// The address of the matching service's privacy page: built only from a configured
// https address and partner id, with the values encoded into the query.

#include "settings/OnlineService.h"
#include "settings/Nsprogrammasettings.h"

#include <gtest/gtest.h>

namespace {

using Nsprogrammasettings::MatchingPrivacyPage;
using Nsprogrammasettings::TOnlineService;

TEST(MatchingPrivacyPageTest, OnlyAConfiguredHttpsAddressGivesAPage)
{
    struct Case
    {
        const char* address;
        const char* partner;
        const char* page; // "": none
    };
    const Case cases[] = {
        {"", "abc", ""},
        {"https://dienst.example", "", ""},
        {"https://dienst.example", "   ", ""},
        {"http://dienst.example", "abc", ""},
        {"file:///etc", "abc", ""},
        {"javascript:alert(1)", "abc", ""},
        {"https://", "abc", ""},
        {"/FP/Company", "abc", ""},
        {"https://dienst.example", "abc",
         "https://dienst.example/FP/Company/matches-for-partners-privacy-policy.php?partner=abc&lang=nl"},
        // The scheme is compared without case; a path and a final separator of the
        // address are kept once; its query and fragment do not carry over.
        {" HTTPS://dienst.example/nl/ ", " abc ",
         "https://dienst.example/nl/FP/Company/matches-for-partners-privacy-policy.php?partner=abc&lang=nl"},
        {"https://dienst.example/?x=1#y", "abc",
         "https://dienst.example/FP/Company/matches-for-partners-privacy-policy.php?partner=abc&lang=nl"},
        // A partner id cannot add keys or end the query.
        {"https://dienst.example", "a&lang=xx#z",
         "https://dienst.example/FP/Company/"
         "matches-for-partners-privacy-policy.php?partner=a%26lang%3Dxx%23z&lang=nl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " | " + c.partner);
        TOnlineService service;
        service.Address = QString::fromLatin1(c.address);
        service.PartnerId = QString::fromLatin1(c.partner);
        EXPECT_EQ(MatchingPrivacyPage(service, QStringLiteral("nl")).toString(QUrl::FullyEncoded),
                  QString::fromLatin1(c.page));
    }
}

} // namespace
