#pragma once

#include "indexing/PageText.h"
#include "platform/CodePage.h"

#include <QString>

#include <array>
#include <atomic>

namespace vexora {

class Translator;

struct ConverterSettings
{
    // Programs found here (pdf/pdftotext, rtf/unrtf, doc/antiword, xls/xls2csv,
    // ppt/catppt) come before those on PATH.
    QString toolsFolder;
    // A conversion that runs longer is ended and its document fails.
    int timeLimitSeconds = 120;
    int SelCodePage = kUtf8CharsetRow; // the project's character set
};

// The document converters of Debian: pdftotext and pdfinfo (poppler-utils),
// unrtf, antiword, and catdoc's xls2csv and catppt. Each is started without a
// shell and told to write UTF-8, which is then turned into the project's
// character set. Calls may come from several threads at once.
class ProgramConverters : public DocumentConverter
{
public:
    ProgramConverters(ConverterSettings settings, const Translator &translator);

    bool ConvertPdfToText(const QString &pdfPath, const QString &textFile, const ConversionContext &context) override;
    bool GetPdfInfo(const QString &pdfPath, DocumentProperties &properties, bool &copyAllowed,
                    const ConversionContext &context) override;
    bool ConvertRtfToText(const QString &path, QByteArray &text, const ConversionContext &context) override;
    bool ConvertDocToText(const QString &path, QByteArray &text, const ConversionContext &context) override;
    bool ConvertXlsToText(const QString &path, QByteArray &text, const ConversionContext &context) override;
    bool ConvertPptToText(const QString &path, QByteArray &text, const ConversionContext &context) override;

    enum Tool { PdfToText, PdfInfo, UnRtf, AntiWord, Xls2Csv, CatPpt, ToolCount };

private:
    struct Run;
    // Runs a tool over a document; false (the reason reported) when it could
    // not run to its end.
    bool run(Tool tool, const QString &document, QStringList arguments, const ConversionContext &context,
             const char *startFailure, Run &result);
    // Runs a tool to its end; its output when it exited well, else false with
    // the first line of what it said on its error stream.
    bool convert(Tool tool, const QString &path, QStringList arguments, const ConversionContext &context,
                 const char *startFailure, QByteArray &output);

    ConverterSettings m_settings;
    const Translator &m_translator;
    CodePage m_codePage;
    // A missing program is reported once per run, not once per document.
    std::array<std::atomic<bool>, ToolCount> m_missingReported {};
};

// Turns every "&#N;" (a decimal Unicode number) into the character in UTF-8.
QByteArray DecodeCharacterReferences(QByteArrayView text);

// The text of xls2csv's output (its cells separated by blanks, one row a line)
// with the quotes of quoted cells removed.
QByteArray CellTextOfCsv(QByteArrayView csv);

} // namespace vexora
