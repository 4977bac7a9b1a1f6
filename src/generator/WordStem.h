#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vexora {

// The stem of an English word of lower-case letters a to z: its plural, -ed
// and -ing endings, a final y and a final e taken off (the first step of the
// Porter stemmer and its final e); any other word, and a stem shorter than
// three letters, gives the word itself. The search scripts stem the same way,
// so that the split data keeps every form of a word in one file.
QByteArray englishStem(QByteArrayView word);

} // namespace vexora
