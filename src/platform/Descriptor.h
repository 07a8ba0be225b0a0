#pragma once
// An open file descriptor owned by one object: closed when the object goes,
// handed on by moving, never copied. A value below zero holds nothing.

class StwFd
{
public:
    StwFd() = default;
    explicit StwFd(int fd) : m_fd(fd) {}
    ~StwFd();
    StwFd(const StwFd&) = delete;
    StwFd& operator=(const StwFd&) = delete;
    StwFd(StwFd&& ander) noexcept : m_fd(ander.Release()) {}
    StwFd& operator=(StwFd&& ander) noexcept;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // Gives the descriptor up without closing it.
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes what is held (if anything) and holds fd from now on.
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

// Closes fd on a thread of its own, so that the caller does not wait while the
// system frees a large file's pages at its last close; where no thread can be
// had, here.
void CloseOnOwnThread(StwFd fd);
