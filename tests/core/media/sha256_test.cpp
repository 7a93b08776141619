/*
 * Checks sha256Hex against known digests of empty, one-block and two-block input.
 */
#include "core/media/sha256.h"

#include <gtest/gtest.h>

TEST(Sha256Test, StandardDigests)
{
    EXPECT_EQ(orvanta::sha256Hex({}), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(orvanta::sha256Hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Two blocks, and bytes that are not text.
    EXPECT_EQ(orvanta::sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              QStringLiteral("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"));
    // The explicit length 2 keeps the leading zero byte, where a plain C string would end at once.
    // 32 digest bytes give 64 hex digits.
    EXPECT_EQ(orvanta::sha256Hex(QByteArray("\x00\xff", 2)).size(), 64);
}
