// The tags that steer a template rather than read the tree: the function depth
// ("_LEVL"), tracing ("_ON", "_OFF"), translation ("_TRAN"), the result of a
// library inclusion ("_USES"), the progress bar ("_PROGRESS"), the question
// dialogs of a template ("_DIALDEF" ... "_DIALINFO"), the parts of the current
// date ("_D" ... "_S") and "_DIFFDATE"; and the date formats of date tags.

#include "reports/SjabExecutor.h"
#include "reports/SjabExp.h"

#include "base/Translate.h"
#include "tags/TagTokenNumbers.h"

#include <algorithm>
#include <cstdio>

using namespace TagToken;

namespace {

// Used when "_DIALDEF" gets no usable fifth parameter. A number that is given is held between the
// two limits below: 20 becomes 50, 5000 becomes 2000.
constexpr std::int32_t kDialogDefaultWidth = 170;
constexpr std::int32_t kDialogMinimumWidth = 50;
constexpr std::int32_t kDialogMaximumWidth = 2000;

QString WrongDialogCall()
{
    return QStringLiteral("Dialoogaanroep met onjuiste of geen parameters");
}
QString DialogNotDefined(const QString& name)
{
    return QStringLiteral("Dialoog ") + name + QStringLiteral(" niet gedefinieerd");
}

// The dialog of that name in the run's dialogs table, or none.
DSet* FindDialog(const environment& env, const QString& name)
{
    if (!env.dialogs) return nullptr;
    // A set of another kind under this name counts as no dialog; the kind is checked before the
    // cast, which would otherwise treat a foreign set as a DSet.
    BSet* set = env.dialogs->FindSet(name);
    return set && set->Kind() == BSet::DialogSet ? static_cast<DSet*>(set) : nullptr;
}

// Does no range check: the caller must keep index between 0 and Count() - 1, as the loop and the
// place rule in DialogTag do.
const SjabDialog& ItemAt(DSet& dialog, std::int32_t index)
{
    return *static_cast<const SjabDialog*>(dialog.At(index));
}

// Gives an empty text both for an absent parameter and for one of another type. Where that
// difference matters, callers ask IsText as well.
QString TextParameter(const SjabTagExecutor::Call& call, std::int32_t at)
{
    return call.parmCount > at && call.parms[std::size_t(at)].type == Parm::Text
               ? call.parms[std::size_t(at)].text
               : QString();
}

bool IsText(const SjabTagExecutor::Call& call, std::int32_t at)
{
    return call.parmCount > at && call.parms[std::size_t(at)].type == Parm::Text;
}

// A number that fits in 32 bits; longer digits count as no number.
bool IsNumber(const SjabTagExecutor::Call& call, std::int32_t at)
{
    return call.parmCount > at && call.parms[std::size_t(at)].type == Parm::Number &&
           !call.parms[std::size_t(at)].Overflowed();
}

// Weekday names, 1 Sunday .. 7 Saturday; month names by month number (0 unknown).
constexpr const char* kDayNames[] = {"",         "zondag",    "maandag", "dinsdag",
                                     "woensdag", "donderdag", "vrijdag", "zaterdag"};
// Indexed straight by month number, so FormatDateText must turn away months above 12 before it
// reads this table or the next one.
constexpr const char* kMonthNames[] = {"?",       "januari",  "februari", "maart",    "april",
                                       "mei",     "juni",     "juli",     "augustus", "september",
                                       "oktober", "november", "december"};
constexpr const char* kMonthShort[] = {"?",    "jan.", "febr.", "maart", "april", "mei", "juni",
                                       "juli", "aug.", "sept.", "okt.",  "nov.",  "dec."};

QString Translated(const char* text)
{
    return Translate::Instance().Lookup(QString::fromUtf8(text));
}

// The width is a minimum: 5 at width 2 gives "05", while a longer number keeps all its digits.
// Sixteen bytes hold the ten digits of the largest 32-bit value and the closing zero.
QString Padded(std::uint32_t value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*u", width, value);
    return QString::fromLatin1(buffer);
}

} // namespace

// Returns 0 where call.value is the result and -1 where the tag just acts. The call is const, yet
// its value, parmCount and env can be assigned, and that is how results and changed state get back
// to the caller. Tokens without a case here go on to DialogTag.
int SjabExecutor::ControlTag(Sjab& sjab, const Call& call)
{
    TagValue& v = call.value;
    const auto number = [&](std::int64_t n) {
        v.type = TagValue::NumberValue;
        v.number = n;
        return 0;
    };
    const objDate current(call.env.currentDate);
    switch (call.token) {
    case LEVL:
        return number(sjab.FunctionDepth());
    case ON:
    case OFF:
        Sjab::ZetTrace(call.token == ON);
        return -1;
    case TRAN:
        // The translation is a text of the user's table: written as text, escaped,
        // never run as template (a table could hold tags that write files).
        if (IsText(call, 0)) v.text = Translate::Instance().Lookup(call.parms[0].text.trimmed());
        return 0;
    case USES:
        call.parmCount = 0; // the library's name is no list of the number's texts
        // InclusionAt answers with a digit character, so taking off the character 0 turns u'1'
        // into the number 1.
        return number(sjab.InclusionAt(call.in.Position()) - u'0');
    case PROGRESS:
        return ProgressTag(sjab, call);
    case D:
        return number(current.Day());
    case M:
        return number(current.Month());
    case Y:
        return number(current.Year());
    case WD:
        // A negative answer for a date without a weekday is written as 0, so a template can test
        // for 0.
        return number(std::max(0, current.DayOfWeek()));
    case W:
        return number(std::max(0, current.DayOfWeekGregorian()));
    case E:
        return number(current.QualifierCode());
    case S:
        return number(current.IsBC() ? 1 : 0);
    // Replaces the current date by the period between it and the date of the parameter tag, so
    // that later date tags in this environment read the period. A parameter that is no tag, or
    // whose value is no date, leaves the current date as it was.
    case DIFFDATE: {
        if (call.parmCount < 1 || call.parms[0].type != Parm::Tag) return -1;
        // The other tag is worked out in a copy, so what it changes in its environment cannot
        // disturb the current date still needed below.
        environment inner = call.env;
        const TagValue other = ValueOfTag(sjab, call, call.parms[0], call.person, inner);
        if (other.type != TagValue::DateValue) return -1;
        if (other.date == 0 || call.env.currentDate == 0) {
            call.env.currentDate = 0; // no period without two dates
            return -1;
        }
        objDate period(call.env.currentDate);
        period.Difference(objDate(other.date));
        call.env.currentDate = period.Value();
        return -1;
    }
    default:
        return DialogTag(sjab, call);
    }
}

// With one parameter it starts the bar with that total; without parameters it counts one step of a
// bar already started. More parameters do nothing.
int SjabExecutor::ProgressTag(Sjab& sjab, const Call& call)
{
    Sjab::TemplateProgress& progress = sjab.Progress();
    if (call.parmCount == 1) {
        std::int32_t total = 0;
        bool found = false;
        const QString error = Sjab::NumericOperand(call.parmCount, call.parms[0], total, &found);
        if (!error.isEmpty()) {
            sjab.Message(error, 2, call.in);
            return -1;
        }
        // Totals of 10 or less start no bar and leave an earlier one as it stands. Because started
        // is set just here, the division further down has a total of at least 11.
        if (found && total > 10) {
            progress = {true, total, 0};
            if (SjabExpServices* worker = sjab.Worker()) worker->SetProgress(0);
        }
        return -1;
    }
    if (call.parmCount != 0 || !progress.started) return -1;
    // The steps are the difference between two rounded shares, so no remainder is lost. With a
    // total of 40 the share runs 0, 2, 5, 7, 10 and the calls step 2, 3, 2, 3; after 40 calls they
    // add up to 100. With a total above 100 some calls step nothing.
    ++progress.count;
    // Each step is a tenth of the bar; count x 100 / total in 64 bits.
    const std::int64_t steps =
        progress.count * 100 / progress.total - (progress.count - 1) * 100 / progress.total;
    // The count has already gone up by now, so it stays right in a run without a worker to show
    // it.
    if (SjabExpServices* worker = sjab.Worker())
        for (std::int64_t i = 0; i < steps; ++i)
            worker->StepProgress();
    return -1;
}

// A dialog is defined, filled with items, asked and read by "_DIALEXP", and then reset or deleted.
// These tags share no state but the dialogs table in the environment, where the name is the key.
int SjabExecutor::DialogTag(Sjab& sjab, const Call& call)
{
    const QString name = TextParameter(call, 0);
    switch (call.token) {
    case DIALDEF: {
        if (call.parmCount < 2) {
            sjab.Message(WrongDialogCall(), 2, call.in);
            return -1;
        }
        // The count was enough but the name is no text: the tag is passed over without a message.
        if (!IsText(call, 0)) return -1;
        if (call.parms[1].type != Parm::Tag) {
            sjab.Message(QStringLiteral("Tweede parameter niet herkend als token"), 2, call.in);
            return -1;
        }
        // Title, text and width are optional, and each falls back by itself when it is missing or
        // of the wrong type.
        const QString title = IsText(call, 2) ? call.parms[2].text : QStringLiteral("Sjabloon dialoog");
        const QString text = IsText(call, 3) ? call.parms[3].text : QString();
        const std::int32_t width =
            IsNumber(call, 4) ? std::clamp(call.parms[4].value, kDialogMinimumWidth, kDialogMaximumWidth)
                              : kDialogDefaultWidth;
        if (call.env.dialogs) call.env.dialogs->DefineDialog(name, call.parms[1].token, title, text, width);
        return -1;
    }
    case DIALADD: {
        if (!IsText(call, 0)) {
            sjab.Message(WrongDialogCall(), 2, call.in);
            return -1;
        }
        DSet* dialog = FindDialog(call.env, name);
        if (!dialog) {
            sjab.Message(DialogNotDefined(name), 2, call.in);
            return -1;
        }
        // Parameters that are left out keep the item's own defaults, apart from label and value,
        // which become empty. Nummer changes just for a number that fits.
        SjabDialog item;
        item.Label = TextParameter(call, 1);
        item.Waarde = TextParameter(call, 2);
        if (IsNumber(call, 3)) item.Nummer = call.parms[3].value;
        dialog->Add(item);
        return -1;
    }
    case DIALEXP: {
        // Kept before parmCount is cleared, because the index check below still has to know
        // whether a second parameter was given.
        const std::int32_t given = call.parmCount;
        const bool named = IsText(call, 0);
        call.parmCount = 0; // the name is no list of the number's texts
        if (!named) {
            sjab.Message(QStringLiteral("Dialoog aanroep met onjuiste of geen parameters"), 2, call.in);
            return 0;
        }
        DSet* dialog = FindDialog(call.env, name);
        // An empty dialog is reported as undefined too. This also makes sure that place 1, the
        // fallback below, exists.
        if (!dialog || dialog->Count() == 0) {
            sjab.Message(DialogNotDefined(name), 2, call.in);
            return 0;
        }
        // The user is asked only while Vlag is zero; later reads use the stored answers. Without a
        // worker nobody can be asked, and the items are read as the template filled them.
        if (SjabExpServices* worker = sjab.Worker(); worker && !dialog->Vlag) {
            if (!worker->ToonDialoog(*dialog)) {
                // Cancelled by the user: the job ends as cancelled.
                if (ExportResultaten* job = sjab.Job()) job->cancel = true;
                // Both are needed: the flag tells the job it was cancelled, and Stop ends the
                // interpretation of this template.
                sjab.Stop();
                return -1;
            }
        }
        const std::int64_t n = dialog->Count();
        if (given >= 2) {
            const Parm& index = call.parms[1];
            std::int32_t at = 1;
            bool found = false;
            // The count is one lower because the operand starts after the name.
            const QString error = Sjab::NumericOperand(given - 1, index, at, &found);
            if (!error.isEmpty()) {
                sjab.Message(error, 2, call.in);
                return 0;
            }
            // Places count from 1, and zero or negative ones count back from the end. With five
            // items 3 stays 3, 0 becomes 5, -1 becomes 4 and -4 becomes 1; -5 and 6 lie outside
            // and fall back to 1. The result is within 1..n, as ItemAt requires.
            std::int64_t place = found ? std::int64_t(at) : 1;
            if (place > 0 && place <= n) {
            } else if (place <= 0 && place > -n) {
                place += n;
            } else {
                place = 1;
            }
            const SjabDialog& item = ItemAt(*dialog, std::int32_t(place - 1));
            // An edit dialog answers with its text, other kinds with their number. An item holding
            // kGeenNummer leaves the value untouched.
            if (dialog->ItemSoort == kDialEdit) {
                call.value.text = item.Waarde;
            } else if (item.Nummer != kGeenNummer) {
                call.value.type = TagValue::NumberValue;
                call.value.number = item.Nummer;
            }
            return 0;
        }
        // Edit kinds have an answer per item, so without an index there is no single one to give.
        if (dialog->ItemSoort == kDialEdit || dialog->ItemSoort == kDialNEdi) {
            sjab.Message(QStringLiteral("Dialoog ") + name + QStringLiteral(": Geen index opgegeven"), 2,
                         call.in);
            return 0;
        }
        call.value.type = TagValue::NumberValue;
        // Gives the place, not the number, of the first chosen item: numbers 0, 0, 1 give 3. Zero
        // and kGeenNummer both count as not chosen.
        for (std::int32_t i = 0; i < std::int32_t(n); ++i) {
            const std::int32_t chosen = ItemAt(*dialog, i).Nummer;
            if (chosen != 0 && chosen != kGeenNummer) {
                call.value.number = i + 1;
                break;
            }
        }
        return 0;
    }
    case DIALCLR:
    case DIALDEL: {
        DSet* dialog = FindDialog(call.env, name);
        if (!dialog) {
            sjab.Message(DialogNotDefined(name), 2, call.in);
            return -1;
        }
        // Clearing Vlag keeps the items and lets the next "_DIALEXP" ask again; deleting takes the
        // whole dialog out of the table.
        if (call.token == DIALCLR)
            dialog->Vlag = 0;
        else
            call.env.dialogs->DeleteSet(name);
        return -1;
    }
    case DIALERR:
    case DIALINFO: {
        SjabExpServices* worker = sjab.Worker();
        if (!worker) return -1;
        // A missing or non-text message becomes a fixed error text, for "_DIALINFO" as well.
        if (!IsText(call, 0))
            worker->ShowError(QStringLiteral("Foutieve invoer"));
        else if (call.token == DIALERR)
            worker->ShowError(name);
        else
            worker->ShowInformation(name);
        return -1;
    }
    default:
        return 0;
    }
}

QString SjabExecutor::FormatDate(Sjab& sjab, std::uint32_t date, const QString& format)
{
    // The settings must be taken first: the choice between words and digits below depends on them,
    // and a date may be formatted before a tag has run.
    TakeRunSettings(sjab);
    if (date == 0) return QString();
    if (format.isEmpty())
        return objDate(date).Text(m_settings.monthNames ? DateTextType::Words : DateTextType::Numeric,
                                  m_settings.dayNames);
    return FormatDateText(date, format);
}

// Reads the format from left to right. Runs of capital D, M and Y are codes and other characters
// are copied, so 5 March 1900 with "DD-MM-YYYY" gives "05-03-1900". A zero date gives an empty
// text.
QString SjabExecutor::FormatDateText(std::uint32_t date, const QString& format)
{
    if (date == 0) return QString();
    const objDate d(date);
    const std::uint32_t day = d.DayField();
    const std::uint32_t month = d.MonthField();
    const std::uint32_t year = d.Year();
    const bool bc = d.IsBC();
    QString out;
    out.reserve(format.size() + 16);
    const qsizetype n = format.size();
    // Measures the whole run, but each code uses up no more than its longest form and the rest is
    // read as a new code: "DDDD" gives the weekday and then the day number.
    const auto runOf = [&](qsizetype at, char16_t letter) {
        qsizetype end = at;
        while (end < n && format[end] == letter)
            ++end;
        return end - at;
    };
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = format[i].unicode();
        if (c == u'D') {
            const qsizetype run = runOf(i, u'D');
            // A month out of range also silences the day. Zero passes, so an unknown day is
            // written as "0" or "00".
            if (day > 31 || month > 12) {
                i += run; // out of range: the whole run writes nothing
                continue;
            }
            if (run == 1) {
                out += QString::number(day);
                i += 1;
            } else if (run == 2) {
                out += Padded(day, 2);
                i += 2;
            } else {
                // The weekday is asked of a new date marked Exact, built from the same day, month
                // and year, so the qualifier of the original date has no part in it.
                objDate exact;
                exact.SetValue(objDate::Pack(d.YearField(), month, day, objDate::Exact, bc));
                const std::int32_t weekday = exact.DayOfWeek();
                // Also guards the index into kDayNames, which has names for 1 to 7.
                if (weekday < 1 || weekday > 7) {
                    i += run; // no weekday: the run writes nothing
                    continue;
                }
                out += Translated(kDayNames[weekday]);
                i += 3;
            }
            continue;
        }
        if (c == u'M') {
            const qsizetype run = runOf(i, u'M');
            if (month > 12) {
                i += run;
                continue;
            }
            // Longer runs count as four letters, and the same limit decides how far i moves on.
            switch (std::min<qsizetype>(run, 4)) {
            case 1:
                out += QString::number(month);
                break;
            case 2:
                out += Padded(month, 2);
                break;
            case 3:
                out += Translated(kMonthShort[month]);
                break;
            default:
                out += QString::fromUtf8(kMonthNames[month]);
                break;
            }
            i += std::min<qsizetype>(run, 4);
            continue;
        }
        if (c == u'Y') {
            const qsizetype run = runOf(i, u'Y');
            // The letters after a lone "Y" are copied as well, so a D or M inside that word is not
            // taken for a code.
            if (run == 1) {
                // A word that begins with "Y" is no code: copied with its letters.
                out += format[i++];
                while (i < n && format[i].isLetter())
                    out += format[i++];
            } else if (run >= 4) {
                out += Padded(year, 4);
                i += 4;
            } else {
                // Two or three letters give the last two digits: 1905 becomes "05".
                out += Padded(year % 100, 2);
                i += 2;
            }
            continue;
        }
        out += format[i++];
    }
    return out;
}
