/*
 * Reduces lower-case English words to a stem with a subset of the Porter steps: plural endings,
 * -eed, -ed and -ing with their repairs, a final y to i, and a final e. Small helpers sort letters
 * into vowels and consonants and count vowel-consonant sequences, and that count decides each
 * removal.
 */
#include "generator/WordStem.h"

#include <algorithm>

namespace vexora {

namespace {

// y is a consonant at the start or after a vowel, and a vowel after a consonant. In "toy" it is a
// consonant, in "happy" a vowel.
bool isConsonant(QByteArrayView w, qsizetype i)
{
    const char c = w[i];
    if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u')
        return false;
    if (c == 'y')
        return i == 0 || !isConsonant(w, i - 1);
    return true;
}

// How many vowel-consonant sequences the first length letters hold.
int measure(QByteArrayView w, qsizetype length)
{
    // For "troubl": "tr" is skipped, then "ou" followed by "bl" counts once, so m is 1. For "tree"
    // the vowels run to the end, so m is 0.
    int m = 0;
    qsizetype i = 0;
    while (i < length && isConsonant(w, i))
        ++i;
    while (i < length) {
        while (i < length && !isConsonant(w, i))
            ++i;
        if (i >= length)
            break;
        ++m;
        while (i < length && isConsonant(w, i))
            ++i;
    }
    return m;
}

bool hasVowel(QByteArrayView w, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (!isConsonant(w, i))
            return true;
    }
    return false;
}

// Consonant, vowel, consonant at the end, the last not w, x or y.
bool endsCvc(QByteArrayView w)
{
    const qsizetype n = w.size();
    return n >= 3 && isConsonant(w, n - 3) && !isConsonant(w, n - 2) && isConsonant(w, n - 1)
        && w[n - 1] != 'w' && w[n - 1] != 'x' && w[n - 1] != 'y';
}

} // namespace

QByteArray englishStem(QByteArrayView word)
{
    const auto isLetter = [](char c) { return c >= 'a' && c <= 'z'; };
    if (word.size() < 3 || !std::all_of(word.begin(), word.end(), isLetter))
        return word.toByteArray();
    QByteArray w = word.toByteArray();
    // "caresses" becomes "caress", "ponies" becomes "poni" and "cats" becomes "cat", while
    // "caress" keeps its ending.
    if (w.endsWith("sses") || w.endsWith("ies"))
        w.chop(2);
    else if (!w.endsWith("ss") && w.endsWith('s'))
        w.chop(1);
    qsizetype cut = 0;
    if (w.endsWith("eed")) {
        if (measure(w, w.size() - 3) > 0)
            w.chop(1);
    } else if (w.endsWith("ed") && hasVowel(w, w.size() - 2)) {
        cut = 2;
    } else if (w.endsWith("ing") && hasVowel(w, w.size() - 3)) {
        cut = 3;
    }
    // After the cut: "conflat" gains an e, "hopp" loses a p, and "fil" (measure 1, ends
    // consonant-vowel-consonant) becomes "file".
    if (cut > 0) {
        w.chop(cut);
        const qsizetype n = w.size();
        if (w.endsWith("at") || w.endsWith("bl") || w.endsWith("iz"))
            w += 'e';
        else if (n >= 2 && w[n - 1] == w[n - 2] && isConsonant(w, n - 1) && w[n - 1] != 'l'
            && w[n - 1] != 's' && w[n - 1] != 'z')
            w.chop(1);
        else if (measure(w, n) == 1 && endsCvc(w))
            w += 'e';
    }
    if (w.endsWith('y') && hasVowel(w, w.size() - 1))
        w[w.size() - 1] = 'i';
    if (w.endsWith('e')) {
        const int m = measure(w, w.size() - 1);
        if (m > 1 || (m == 1 && !endsCvc(QByteArrayView(w).chopped(1))))
            w.chop(1);
    }
    // For "using" the stem is "us", two letters, so "using" itself comes back.
    return w.size() >= 3 ? w : word.toByteArray();
}

} // namespace vexora
