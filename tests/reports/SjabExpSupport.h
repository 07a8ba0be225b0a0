#pragma once
// The report worker without a window: a dialog stand-in that keeps the log lines
// and the progress as the run dialog would show them, and answers the boxes by
// functions the test gives; and a tag executor that runs the program's executor
// but lets a test take over chosen tags (to ask a question, write a file, cancel
// or throw on the worker's thread).

#include "reports/SjabExecutor.h"
#include "reports/SjabExp.h"

#include <QHash>
#include <QStringList>

#include <functional>

class HeadlessRapport : public SjabExpVenster
{
public:
    QStringList lines;
    std::int32_t maximum = -1;
    std::int32_t position = -1;
    QStringList errors;
    QStringList informations;
    QStringList questions;
    std::function<bool(const QString&)> answer;   // a question; none: no
    std::function<bool(DSet&)> form;               // the question form; none: not OK

    void LogTekst(const QString& text) override { VoegLogTekstToe(lines, text); }
    void ToonVoortgang(std::int32_t max, std::int32_t pos) override
    {
        maximum = max;
        position = pos;
    }
    void ToonFout(const QString& text) override { errors.append(text); }
    void ToonInformatie(const QString& text) override { informations.append(text); }
    bool StelVraag(const QString& text) override
    {
        questions.append(text);
        return answer && answer(text);
    }
    bool ToonVraagformulier(DSet& dialog) override { return form && form(dialog); }
};

class HookedExecutor : public SjabExecutor
{
public:
    using Hook = std::function<void(Sjab& sjab, const Call& call)>;
    HookedExecutor(const Stamboom* tree, QHash<std::int32_t, Hook> hooks)
        : SjabExecutor(tree), m_hooks(std::move(hooks))
    {
    }
    int ExecuteTag(Sjab& sjab, const Call& call) override
    {
        if (auto it = m_hooks.constFind(call.token); it != m_hooks.constEnd()) {
            (*it)(sjab, call);
            return 0;
        }
        return SjabExecutor::ExecuteTag(sjab, call);
    }

private:
    QHash<std::int32_t, Hook> m_hooks;
};
