#pragma once
// The one exception type of the program: a std::runtime_error that carries the
// Dutch message as it is shown to the user.

#include <QString>
#include <stdexcept>

class StwError : public std::runtime_error
{
public:
    explicit StwError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    // The message as shown to the user (before translation).
    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};
