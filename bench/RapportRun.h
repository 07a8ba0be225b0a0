#pragma once
// One report run of the benchmarks: a template file through Sjab::Run with the
// real executor and no worker, written as HTML to the target file.

#include "reports/SjabExecutor.h"
#include "tree/Stamboom.h"

#include <QFileInfo>
#include <QString>

#include <cstdint>

struct RapportRun
{
    int result = 0;
    std::int32_t errors = 0;
    std::int64_t bytes = 0;
};

inline RapportRun RunTemplate(const Stamboom& boom, std::uint32_t start, QString source, QString target)
{
    SjabExecutor executor(&boom, nullptr);
    extendedFile in(source, extendedFile::IfNewer);
    in.Open("rb");
    extendedFile out(target, extendedFile::Overwrite);
    out.Open("w");
    Sjab sjab(&boom, nullptr, &executor);
    sjab.ZetOutputExtension(QStringLiteral("html"));
    RapportRun r;
    r.result = sjab.Run(in, out, boom.GeefPersoon(start));
    r.errors = sjab.ErrorCount();
    sjab.CloseOutput(out);
    r.bytes = QFileInfo(target).size();
    return r;
}
