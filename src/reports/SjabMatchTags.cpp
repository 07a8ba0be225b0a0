// The online-match values of the current person ("_MH…"): read from the
// person's stored match record of kind 1 and its value-adds. A person whose
// details the run does not show (hidden, emptied or reduced to a name by the
// publication filter) has no match values, as it has no groups: its match is
// personal data and is never read. Without a match record
// every tag gives nothing (dates none, times 0), and the two online marks of the
// person record are read only when a record exists.

#include "reports/SjabExecutor.h"

#include "base/Translate.h"
#include "store/OnlineRecords.h"
#include "tags/TagTokenNumbers.h"
#include "tree/Stamboom.h"

#include <QUrl>

using namespace TagToken;

namespace {

constexpr std::int32_t kMatchTokens[] = {
    MHSRCH,  MHSRCHERR, MHVLAD,  MHALL,   MHALLP,  MHALLC,      MHALLR,      MHSMRT,      MHSMRTP,
    MHSMRTC, MHSMRTR,   MHRCRD,  MHRCRDP, MHRCRDC, MHRCRDR,     MHMINC,      MHCALLDATE,  MHCALLTIME,
    MHNEXTDATE, MHNEXTTIME, MHRSLT, MHVLADTEXT,
};

// The names of a list, each followed by ", ", the last comma made a full stop.
QString NameList(const QString& title, const QStringList& names)
{
    if (names.isEmpty()) return QString();
    QString text = Vertaal(title) + QStringLiteral(": ");
    for (const QString& name : names)
        text += name + QStringLiteral(", ");
    text[text.size() - 2] = u'.';
    return text;
}

// An address a report may link to: http or https with a host; anything else
// ("javascript:", a file, a relative name) gives nothing.
bool WebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace

std::span<const std::int32_t> SjabExecutor::MatchTokens()
{
    return kMatchTokens;
}

int SjabExecutor::MatchTag(Sjab&, const Call& call)
{
    TagValue& v = call.value;
    const PERSOON& p = PersonOf(call);
    if (p.Nummer == 0 || !m_tree) return 0;
    // The record readers of the tree are not const; these calls only read.
    Stamboom& tree = const_cast<Stamboom&>(*m_tree);
    // A hidden person answers as a person without a match record.
    const MyHeritageMatch m =
        DetailsShown(p) ? tree.MatchVanPersoon(std::int32_t(p.Nummer), 1) : MyHeritageMatch();
    const bool present = m.personNumber != 0;
    const auto number = [&](std::int32_t n) {
        if (!present) return 0;
        v.type = TagValue::NumberValue;
        v.number = n;
        return 0;
    };
    const auto moment = [&](const objDateTime& at, bool date) {
        if (date) {
            v.type = TagValue::DateValue;
            v.date = present ? at.Date().Value() : 0;
        } else {
            v.type = TagValue::TimeHundredths;
            v.time = present ? at.Time().Value() : 0;
        }
        return 0;
    };
    switch (call.token) {
    case MHSRCH: return number(p.Vlag(PersoonVlag::OnlineGezocht) ? 1 : 0);
    case MHSRCHERR: return number(p.Vlag(PersoonVlag::OnlineFout) ? 1 : 0);
    case MHVLAD: return number(present ? std::int32_t(tree.ValueAddLijst(m, 0).size()) : 0);
    case MHALL: return number(m.matchCount);
    case MHALLP: return number(m.smartPending + m.recordPending);
    case MHALLC: return number(m.smartConfirmed + m.recordConfirmed);
    case MHALLR: return number(m.smartRejected + m.recordRejected);
    case MHSMRT: return number(m.GetSmartCount());
    case MHSMRTP: return number(m.smartPending);
    case MHSMRTC: return number(m.smartConfirmed);
    case MHSMRTR: return number(m.smartRejected);
    case MHRCRD: return number(m.GetRecordCount());
    case MHRCRDP: return number(m.recordPending);
    case MHRCRDC: return number(m.recordConfirmed);
    case MHRCRDR: return number(m.recordRejected);
    case MHMINC: return number(m.GetMinimalConfidence());
    case MHCALLDATE: return moment(m.callDateTime, true);
    case MHCALLTIME: return moment(m.callDateTime, false);
    case MHNEXTDATE: return moment(m.nextDateTime, true);
    case MHNEXTTIME: return moment(m.nextDateTime, false);
    case MHRSLT:
        if (present) {
            const QString address = tree.MatchUrl(m);
            if (WebAddress(address)) v.text = address;
        }
        return 0;
    case MHVLADTEXT: {
        if (!present) return 0;
        if (p.Vlag(PersoonVlag::OnlineFout)) {
            v.text = Vertaal(QStringLiteral("Door een fout kon er geen overeenkomst gevonden worden."));
            return 0;
        }
        if (m.matchCount == 0) return 0;
        QStringList fresh, additions;
        for (const std::int32_t selector : {1, 2})
            for (const MyHeritageValueAdd& add : tree.ValueAddLijst(m, selector))
                (add.IsAddition() ? additions : fresh) << Stamboom::ValueAddSoortTekst(add.category);
        v.text = NameList(QStringLiteral("Nieuw"), fresh) + NameList(QStringLiteral("Aanvulling"), additions);
        return 0;
    }
    default: return 0;
    }
}
