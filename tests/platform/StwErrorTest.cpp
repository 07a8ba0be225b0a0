/*
 * Throws an StwError with accents, a dash and a euro sign, and checks that Message() and the UTF-8
 * what() both keep it whole.
 */
#include "platform/StwError.h"

#include <gtest/gtest.h>

TEST(StwError, KeepsTheDutchMessageWhole)
{
    const QString text = QStringLiteral("Kan record niet lezen uit C:\\stamboom – ëï €");
    try {
        throw StwError(text);
    } catch (const std::runtime_error& e) {
        const auto* err = dynamic_cast<const StwError*>(&e);
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(err->Message(), text);
        EXPECT_EQ(QString::fromUtf8(e.what()), text);
    }
}
