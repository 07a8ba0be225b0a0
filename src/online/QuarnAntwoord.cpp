/*
 * Turns reply bytes into a MyHeritageMatchComplete record, or into a reason why that failed.
 * VerwerkAntwoord picks the way: a direct match reply is bare JSON for LeesMatchAntwoord, while a
 * broker reply goes to LeesBericht, which cuts the JSON out and picks the match or token reader by
 * message type. Both readers start with LeesJsonObject, which refuses or rewrites input before Qt
 * parses it, and fetch fields with helpers that give 0 or an empty text for what is absent. No
 * state is kept here; the caller's rate limiting is written when an error reply asks for a wait.
 */
#include "online/QuarnAntwoord.h"

#include "online/OnlineRedactie.h"
#include "store/ValueAddSoorten.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <limits>
#include <string>

namespace QuarnAntwoord {

namespace {

void Zet(QString* waarom, const QString& tekst)
{
    if (waarom) *waarom = tekst;
}

// The deepest nesting of objects and arrays, brackets inside strings left out;
// stops counting once past the limit.
int Diepte(QByteArrayView json)
{
    // For {"a":[1]} the depth runs 1, 2, 1, 0 and the answer is 2. Brackets that do not match are
    // left to the parser; only the depth counts here, since it is tested before the parser runs.
    int diepte = 0, diepst = 0;
    bool inTekst = false, escape = false;
    for (const char c : json) {
        if (inTekst) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                inTekst = false;
            continue;
        }
        if (c == '"') {
            inTekst = true;
        } else if (c == '{' || c == '[') {
            diepst = std::max(diepst, ++diepte);
            if (diepst > kMaxDiepte) break;
        } else if (c == '}' || c == ']') {
            --diepte;
        }
    }
    return diepst;
}

// A number of the reply as a count of 32 bits: no sign, no fraction.
std::optional<std::int32_t> Telling(const QJsonValue& waarde)
{
    if (!waarde.isDouble()) return std::nullopt;
    const double d = waarde.toDouble();
    // Written as !(d >= 0), the test also turns away a NaN. 2147483647 passes; 2147483648 and 2.5
    // do not.
    if (!(d >= 0) || d > double(std::numeric_limits<std::int32_t>::max()) || std::floor(d) != d)
        return std::nullopt;
    return std::int32_t(d);
}

QString SleutelTekst(QLatin1StringView sleutel)
{
    return QString(sleutel);
}

objDateTime Nu(const Klok& klok)
{
    return klok ? klok() : objDateTime();
}

// Thirty days are 43200 minutes, more than a signed 16-bit number holds, but as 720 hours and 0
// minutes they fit; 90 minutes become 1 hour and 30.
objDateTime PlusMinuten(objDateTime tijd, std::int32_t minuten)
{
    // Whole hours and the rest, each well inside the 16 bits Add takes.
    tijd.Add(std::int16_t(minuten / 60), std::int16_t(minuten % 60), 0, 0);
    return tijd;
}

// One clock reading serves both dates, so the next call lies exactly 30 days after this one. Error
// records from the match reader pass through here as well.
void Gedateerd(MyHeritageMatchComplete& record, const Klok& klok)
{
    const objDateTime nu = Nu(klok);
    record.match.ZetCallDateTime(nu);
    record.match.ZetNextDateTime(PlusMinuten(nu, 30 * 24 * 60));
}

// The reply with every number that is not written as a whole number (digits
// only, with an optional leading minus, never "-0") put between quotes: the
// JSON reader would take "1.0", "1e2" and "-0" for whole numbers, and as texts
// no count reads them. Numbers inside texts are left alone.
QByteArray AlleenGeheleGetallen(QByteArrayView json)
{
    QByteArray uit;
    uit.reserve(json.size() + 16);
    bool inTekst = false;
    for (qsizetype i = 0; i < json.size();) {
        const char c = json[i];
        if (inTekst) {
            uit.append(c);
            // An escape is copied as a pair, so an escaped quote does not end the text and the
            // digits after it stay untouched.
            if (c == '\\' && i + 1 < json.size()) {
                uit.append(json[i + 1]);
                i += 2;
                continue;
            }
            if (c == '"') inTekst = false;
            ++i;
            continue;
        }
        if (c == '"') {
            inTekst = true;
            uit.append(c);
            ++i;
            continue;
        }
        // The run starts only at a minus or a digit, so the e in true and false is never taken for
        // an exponent.
        if (c == '-' || (c >= '0' && c <= '9')) {
            qsizetype j = i;
            while (j < json.size() && (json[j] == '-' || json[j] == '+' || json[j] == '.' || json[j] == 'e' ||
                                       json[j] == 'E' || (json[j] >= '0' && json[j] <= '9')))
                ++j;
            const QByteArrayView getal = json.sliced(i, j - i);
            const QByteArrayView cijfers = getal.startsWith('-') ? getal.sliced(1) : getal;
            // 12 and -5 stay numbers; 1.0, 1e2, 012, -0 and a bare minus get quotes. The -5 is
            // refused later by Telling, which wants no sign.
            bool geheel = !cijfers.isEmpty() && !(cijfers.size() > 1 && cijfers[0] == '0') && getal != "-0";
            for (const char d : cijfers)
                if (d < '0' || d > '9') geheel = false;
            if (geheel) {
                uit.append(getal);
            } else {
                uit.append('"');
                uit.append(getal);
                uit.append('"');
            }
            i = j;
            continue;
        }
        uit.append(c);
        ++i;
    }
    return uit;
}

} // namespace

// Depth is measured on the raw bytes before the rewrite and the parser do their work; the object
// test comes last, since an array is valid JSON too. On none, waarom holds the reason if the
// caller gave a place for it.
std::optional<QJsonObject> LeesJsonObject(QByteArrayView json, QString* waarom)
{
    if (json.contains('\0')) {
        Zet(waarom, QStringLiteral("JSON met een NUL-byte"));
        return std::nullopt;
    }
    if (Diepte(json) > kMaxDiepte) {
        Zet(waarom, QStringLiteral("JSON dieper dan %1 niveaus").arg(kMaxDiepte));
        return std::nullopt;
    }
    QJsonParseError fout;
    const QJsonDocument document = QJsonDocument::fromJson(AlleenGeheleGetallen(json), &fout);
    if (fout.error != QJsonParseError::NoError) {
        Zet(waarom, QStringLiteral("geen geldige JSON: ") + fout.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        Zet(waarom, QStringLiteral("JSON is geen object"));
        return std::nullopt;
    }
    return document.object();
}

// waarde is 0 after a false answer, so callers may ignore the answer where absent and 0 mean the
// same. A missing key is silent; a key with another kind of value is logged.
bool JsonElementInt(const QJsonObject& object, QLatin1StringView sleutel, std::int32_t& waarde)
{
    waarde = 0;
    const auto it = object.constFind(sleutel);
    if (it == object.constEnd()) return false;
    const std::optional<std::int32_t> getal = Telling(it.value());
    if (!getal) {
        OnlineRedactie::DeveloperLog(QStringLiteral("Quarn::JsonElementInt"),
                         SleutelTekst(sleutel) + QStringLiteral(": geen getal van 32 bits zonder teken"));
        return false;
    }
    waarde = *getal;
    return true;
}

bool JsonElementString(const QJsonObject& object, QLatin1StringView sleutel, QString& waarde)
{
    waarde.clear();
    const auto it = object.constFind(sleutel);
    if (it == object.constEnd()) return false;
    if (!it.value().isString()) {
        OnlineRedactie::DeveloperLog(QStringLiteral("Quarn::JsonElementString"),
                         SleutelTekst(sleutel) + QStringLiteral(": geen tekst"));
        return false;
    }
    waarde = it.value().toString();
    return true;
}

std::optional<QJsonObject> JsonObject(const QJsonObject& object, QLatin1StringView sleutel)
{
    const auto it = object.constFind(sleutel);
    if (it == object.constEnd() || !it.value().isObject()) return std::nullopt;
    return it.value().toObject();
}

std::optional<QJsonArray> JsonArray(const QJsonObject& object, QLatin1StringView sleutel)
{
    const auto it = object.constFind(sleutel);
    if (it == object.constEnd() || !it.value().isArray()) return std::nullopt;
    return it.value().toArray();
}

// Takes the first begin and the first eind after it. Two adjacent marks give an empty text, which
// is not none. na is written on success only and points just past eind.
std::optional<QByteArray> TekstTussen(QByteArrayView tekst, QByteArrayView begin, QByteArrayView eind,
                                      qsizetype* na)
{
    const qsizetype start = tekst.indexOf(begin);
    if (start < 0) return std::nullopt;
    const qsizetype binnen = start + begin.size();
    const qsizetype einde = tekst.indexOf(eind, binnen);
    if (einde < 0) return std::nullopt;
    if (na) *na = einde + eind.size();
    return tekst.sliced(binnen, einde - binnen).toByteArray();
}

// Absent marks answer 0, whereas marks around something unreadable answer none; LeesBericht treats
// the first as a message it does not handle and the second as a failure.
std::optional<std::int32_t> GetalTussen(QByteArrayView tekst, QByteArrayView begin, QByteArrayView eind)
{
    const std::optional<QByteArray> binnen = TekstTussen(tekst, begin, eind);
    if (!binnen) return 0;
    const QByteArray getal = binnen->trimmed();
    qsizetype i = 0;
    // Digits only, with an optional leading minus.
    if (i < getal.size() && getal[i] == '-') ++i;
    // Ten digits are enough for any 32-bit value and keep toLongLong from overflowing; 9999999999
    // passes here and falls at the range test below. A minus without digits also ends here.
    if (i == getal.size() || getal.size() - i > 10) return std::nullopt;
    for (qsizetype j = i; j < getal.size(); ++j)
        if (getal[j] < '0' || getal[j] > '9') return std::nullopt;
    const long long waarde = getal.toLongLong();
    if (waarde < std::numeric_limits<std::int32_t>::min() ||
        waarde > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(waarde);
}

std::int32_t ValueAddCategory(QStringView naam)
{
    std::string klein;
    klein.reserve(std::size_t(naam.size()));
    for (const QChar c : naam) {
        // Only ASCII letters fold: every reply name is plain ASCII.
        if (c.unicode() > 0x7F) return 0;
        klein.push_back(char(c.unicode() >= 'A' && c.unicode() <= 'Z' ? c.unicode() + 32 : c.unicode()));
    }
    return ValueAddSoortVanNaam(klein);
}

// A missing section still writes its three counts, as 0, and is no failure: only an unknown
// matchType answers false, before the value adds are read. The same key names the section in the
// reply and inside aggregate_value_add.
bool JsonParseResponseMatch(const QJsonObject& antwoord, QLatin1StringView sleutel, std::int32_t matchType,
                            MyHeritageMatchComplete& record)
{
    std::int32_t pending = 0, confirmed = 0, rejected = 0;
    if (const std::optional<QJsonObject> soort = JsonObject(antwoord, sleutel)) {
        JsonElementInt(*soort, QLatin1StringView("pending"), pending);
        JsonElementInt(*soort, QLatin1StringView("confirmed"), confirmed);
        JsonElementInt(*soort, QLatin1StringView("rejected"), rejected);
    }
    MyHeritageMatch& m = record.match;
    switch (matchType) {
    case 0:
        m.allPending = pending, m.allConfirmed = confirmed, m.allRejected = rejected;
        break;
    case 1:
        m.recordPending = pending, m.recordConfirmed = confirmed, m.recordRejected = rejected;
        break;
    case 2:
        m.smartPending = pending, m.smartConfirmed = confirmed, m.smartRejected = rejected;
        break;
    default:
        return false;
    }
    if (const std::optional<QJsonObject> aggregaat =
            JsonObject(antwoord, QLatin1StringView("aggregate_value_add")))
        JsonAggregateValueAdd(*aggregaat, sleutel, matchType, record);
    return true;
}

// Without a section for the key nothing is written; with one, an absent score counts as 0. Factors
// are appended and never cleared, so the entries of the three types gather in one list, told apart
// by matchType.
void JsonAggregateValueAdd(const QJsonObject& aggregaat, QLatin1StringView sleutel, std::int32_t matchType,
                           MyHeritageMatchComplete& record)
{
    const std::optional<QJsonObject> soort = JsonObject(aggregaat, sleutel);
    if (!soort) return;
    std::int32_t score = 0;
    JsonElementInt(*soort, QLatin1StringView("score"), score);
    MyHeritageMatch& m = record.match;
    (matchType == 0 ? m.allScore : matchType == 1 ? m.recordScore : m.smartScore) = score;
    const std::optional<QJsonArray> factoren = JsonArray(*soort, QLatin1StringView("factors"));
    if (!factoren) return;
    for (const QJsonValue& factor : *factoren) {
        if (!factor.isObject()) continue;
        const QJsonObject f = factor.toObject();
        MyHeritageValueAdd v;
        v.matchType = matchType;
        QString tekst;
        if (JsonElementString(f, QLatin1StringView("name"), tekst)) v.category = ValueAddCategory(tekst);
        if (JsonElementString(f, QLatin1StringView("modifier"), tekst))
            v.isAddition = tekst == QLatin1String("adds") ? 0 : 1;
        record.valueAdds.push_back(v);
    }
}

void JsonExternalMatches(const QJsonObject& antwoord, MyHeritageMatchComplete& record)
{
    const std::optional<QJsonObject> extern_ = JsonObject(antwoord, QLatin1StringView("external_matches"));
    if (!extern_) return;
    QString id;
    if (!JsonElementString(*extern_, QLatin1StringView("individual_id"), id)) return;
    record.individualId = id.left(200);
    // The person number stands after the last hyphen: X-12-345 gives 345. Without a hyphen
    // lastIndexOf answers -1, so mid(0) takes the entire id.
    const QString nummer = id.mid(id.lastIndexOf(QLatin1Char('-')) + 1);
    bool goed = !nummer.isEmpty() && nummer.size() <= 10;
    for (const QChar c : nummer)
        goed = goed && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const qlonglong waarde = goed ? nummer.toLongLong() : -1;
    // The limit of 10 digits keeps the conversion in range; 3000000000 passes that and is refused
    // here, which leaves personNumber as it was while individualId is already filled.
    if (!goed || waarde > std::numeric_limits<std::int32_t>::max()) {
        OnlineRedactie::DeveloperLog(QStringLiteral("Quarn::JsonExternalMatches"),
                         QStringLiteral("individual_id zonder persoonsnummer: ") + id.left(80));
        return;
    }
    record.match.personNumber = std::int32_t(waarde);
}

std::optional<MyHeritageMatchComplete> LeesTokenAntwoord(QByteArrayView json, const Klok& klok,
                                                         QString* waarom)
{
    const std::optional<QJsonObject> antwoord = LeesJsonObject(json, waarom);
    if (!antwoord) return std::nullopt;
    MyHeritageMatchComplete record;
    record.accessToken = MyHeritageAccessToken(klok);
    // Any readable error count ends the reading with a record, not with none: the request was
    // answered, only refused.
    if (JsonElementInt(*antwoord, QLatin1StringView("error"), record.error)) {
        JsonElementString(*antwoord, QLatin1StringView("error_description"), record.errorDescription);
        return record;
    }
    std::int32_t minuten = 0;
    JsonElementString(*antwoord, QLatin1StringView("bearer_token"), record.accessToken.token);
    JsonElementInt(*antwoord, QLatin1StringView("life_time"), minuten);
    // A life_time of 90 gives an expiry 1 hour and 30 minutes from now, and one over
    // kMaxLevensduur is cut to it. An absent one counts as 0 minutes, so the expiry is the moment
    // of reading.
    record.accessToken.SetExpires(PlusMinuten(Nu(klok), std::min(minuten, kMaxLevensduur)));
    record.accessToken.attempts = 0;
    record.match.kind = 1;
    return record;
}

std::optional<MyHeritageMatchComplete> LeesMatchAntwoord(QByteArrayView json, MyHeritageRateLimiting& limiet,
                                                         QString* waarom)
{
    const std::optional<QJsonObject> antwoord = LeesJsonObject(json, waarom);
    if (!antwoord) return std::nullopt;
    MyHeritageMatchComplete record;
    if (JsonElementInt(*antwoord, QLatin1StringView("error"), record.error)) {
        JsonElementString(*antwoord, QLatin1StringView("error_description"), record.errorDescription);
        JsonElementInt(*antwoord, QLatin1StringView("retry_after"), record.retryAfter);
        record.retryAfter = std::min(record.retryAfter, kMaxWachttijd);
        // For these two errors the wait also goes into the shared rate limiting, where the next
        // worker's wait finds it; a reply without retry_after sets 0 there.
        if (record.error == 429 || record.error == 503) limiet.retryAfter = record.retryAfter;
        return record;
    }
    QString id;
    // A reply without a request_id that ZetRequestId accepts is refused, while the fields read
    // after it may be absent.
    if (!JsonElementString(*antwoord, QLatin1StringView("request_id"), id) ||
        !record.match.ZetRequestId(id.toStdString())) {
        Zet(waarom, QStringLiteral("antwoord zonder geldige request_id en zonder error"));
        return std::nullopt;
    }
    QString link;
    JsonElementString(*antwoord, QLatin1StringView("link"), link);
    record.link = link.toUtf8();
    JsonElementInt(*antwoord, QLatin1StringView("match_confidence"), record.match.matchConfidence);
    JsonElementInt(*antwoord, QLatin1StringView("count"), record.match.matchCount);
    const std::pair<const char*, std::int32_t> soorten[] = {
        {"record_matches", 1}, {"smart_matches", 2}, {"all", 0}};
    for (const auto& [sleutel, type] : soorten)
        if (!JsonParseResponseMatch(*antwoord, QLatin1StringView(sleutel), type, record)) {
            Zet(waarom, QStringLiteral("matchsoort niet gelezen: ") + QLatin1String(sleutel));
            return std::nullopt;
        }
    JsonExternalMatches(*antwoord, record);
    record.match.kind = 1;
    return record;
}

Uitkomst LeesBericht(QByteArrayView antwoord, const Klok& klok, MyHeritageRateLimiting& limiet)
{
    Uitkomst uit;
    // The begin mark leaves out the closing bracket, so a tag with attributes is found too; the
    // text cut out then starts with the rest of that tag.
    const std::optional<QByteArray> bericht = TekstTussen(antwoord, "<Message", "</Message>");
    if (!bericht) return uit;
    const std::optional<std::int32_t> type = GetalTussen(*bericht, "<MessageType>", "</MessageType>");
    if (!type) {
        uit.mislukt = true;
        uit.waarom = QStringLiteral("berichttype is geen getal");
        return uit;
    }
    // Types other than 4 (matches) and 5 (token), including a missing type that reads as 0, give
    // no record and no failure.
    if (*type != 4 && *type != 5) return uit;
    // The JSON is looked for in the entire reply, so it is found outside the Message element too.
    const std::optional<QByteArray> json = TekstTussen(antwoord, "<JSON>", "</JSON>");
    if (!json) return uit;
    if (*type == 4) {
        uit.antwoord = LeesMatchAntwoord(*json, limiet, &uit.waarom);
        // Only the match record is dated; a token record carries its own expiry.
        if (uit.antwoord) Gedateerd(*uit.antwoord, klok);
    } else {
        uit.antwoord = LeesTokenAntwoord(*json, klok, &uit.waarom);
    }
    uit.mislukt = !uit.antwoord;
    return uit;
}

Uitkomst VerwerkAntwoord(QByteArrayView antwoord, std::int32_t requestKind, bool callPublic, const Klok& klok,
                         MyHeritageRateLimiting& limiet)
{
    // Kind 5 reads the message form whatever callPublic says, because token requests go to the
    // broker in the direct way too.
    if (!callPublic || requestKind == 5) return LeesBericht(antwoord, klok, limiet);
    Uitkomst uit;
    // An empty reply holds no answer; anything else must be one.
    if (antwoord.isEmpty()) return uit;
    uit.antwoord = LeesMatchAntwoord(antwoord, limiet, &uit.waarom);
    if (uit.antwoord)
        Gedateerd(*uit.antwoord, klok);
    else
        uit.mislukt = true;
    return uit;
}

} // namespace QuarnAntwoord
