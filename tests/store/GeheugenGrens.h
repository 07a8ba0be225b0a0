#pragma once
// Runs a reader in a child process whose address space may grow by a given
// amount only, so that a test sees what the reader answers when memory runs
// out: an error, never an abort. Under AddressSanitizer no limit is set
// (STW_NO_MEMORY_LIMIT), since its shadow memory needs the address space.

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define STW_NO_MEMORY_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STW_NO_MEMORY_LIMIT 1
#endif
#endif

// The address space this process uses now, in bytes.
inline std::uint64_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Runs reader in a child limited to headroom more bytes of address space and
// answers the text it gave back; fails the calling test when the child did not
// end normally with that answer sent.
inline QByteArray AnswerWithinMemoryLimit(std::uint64_t headroom, const std::function<QByteArray()>& reader)
{
    int report[2];
    EXPECT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
#ifndef STW_NO_MEMORY_LIMIT
        const rlimit limit{AddressSpaceInUse() + headroom, AddressSpaceInUse() + headroom};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
#else
        (void)headroom;
#endif
        const QByteArray answer = reader();
        const bool sent =
            ::write(report[1], answer.constData(), static_cast<size_t>(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 2);
    }
    ::close(report[1]);
    QByteArray answer;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the reader died (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return answer;
}
