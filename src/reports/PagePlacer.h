#pragma once
// Makes the new pages of a report job on a thread of its own, so that the
// file system's work on one page overlaps the making of the next. The report
// worker decides for each page whether its name is free (StwFolderWriter::Check)
// and hands the free ones over here; they are made in the order handed over
// (StwFolderWriter::Create), each whole or not at all.
//
// After a page fails, the pages handed over later are not made: as when the
// worker stops at a failed page. The worker learns of the failure at its next
// page or when it settles, and ends the job with the failure's message.

#include "platform/FolderWriter.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

class PagePlacer
{
public:
    // At most maxBytes of pages wait at a time; the one handing over waits for room.
    explicit PagePlacer(std::int64_t maxBytes = std::int64_t(16) << 20);
    // Makes the pages handed over, then ends its thread.
    ~PagePlacer();
    PagePlacer(const PagePlacer&) = delete;
    PagePlacer& operator=(const PagePlacer&) = delete;

    // Makes data as the file name in folder (whose Check found the name free).
    // folder must stay until Settle has returned.
    void Place(StwFolderWriter& folder, const QString& name, QByteArray data);
    // Waits until every page handed over is made, or skipped after a failure.
    void Settle();

    struct Failure
    {
        QString path;
        StwFolderWriter::Result result = StwFolderWriter::Result::CannotWrite;
        int error = 0;
    };
    // True once a page has failed.
    bool Failed() const;
    // The first page that failed.
    std::optional<Failure> FirstFailure() const;

private:
    struct Page
    {
        StwFolderWriter* folder = nullptr;
        QString name;
        QByteArray data;
    };
    void Run();

    const std::int64_t m_maxBytes;
    mutable std::mutex m_mutex;
    std::condition_variable m_work;  // a page waits, or the end
    std::condition_variable m_room;  // a page was made: room, or nothing left
    std::deque<Page> m_pages;
    std::int64_t m_waitingBytes = 0;
    bool m_busy = false;
    bool m_stop = false;
    std::optional<Failure> m_failure;
    std::thread m_thread;
};
