#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What a fuzz target needs around its input. A failed check prints what failed
// and aborts, which libFuzzer and the corpus replay in the test suite both report.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace vexora::fuzz {

// Takes leading bytes of an input as choices and leaves the rest as the text.
class Input
{
public:
    Input(const uint8_t *data, size_t size)
        : m_bytes(reinterpret_cast<const char *>(data), qsizetype(size))
    { }

    // A choice among count options; 0 when the input is used up.
    int choose(int count)
    {
        if (m_used >= m_bytes.size() || count <= 0)
            return 0;
        return uchar(m_bytes[m_used++]) % count;
    }
    // The text up to the next zero byte (or the end); the zero byte is consumed.
    QByteArray part()
    {
        const qsizetype zero = m_bytes.indexOf('\0', m_used);
        const qsizetype end = zero < 0 ? m_bytes.size() : zero;
        const QByteArray text = m_bytes.mid(m_used, end - m_used);
        m_used = zero < 0 ? m_bytes.size() : zero + 1;
        return text;
    }
    QByteArray rest()
    {
        const QByteArray text = m_bytes.mid(m_used);
        m_used = m_bytes.size();
        return text;
    }

private:
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

// The character sets worth telling apart: single-byte, UTF-8, the double-byte
// families and a stateful one.
inline constexpr int kRows[] = { 16, 31, 27, 5, 8, 7, 26, 41, 13, 33, 0 };

} // namespace vexora::fuzz
