/*
 * Edits the HTML printed before and after the search results in two unwrapped plain-text fields.
 * load turns every line break into LF before showing the text. apply turns the typed text back
 * into CR LF breaks. Both pass the text through fromProject or toProject, and any text change
 * marks the page modified.
 */
#include "shell/OutputDecoratePage.h"

#include "app/ProjectOptions.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vexora {

namespace {

// CR LF pairs are replaced before lone CRs; the other order would turn each pair into two line
// feeds, an empty line more for every break.
QString withLineFeeds(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The field's text as typed. toPlainText() would turn no-break spaces into
// plain ones, which changes the HTML.
QString typedText(const QPlainTextEdit *field)
{
    // Paragraph and line separators become LF first, then every LF becomes CR LF, so the two typed
    // lines a and b give a CR LF b.
    QString text = field->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

} // namespace

OutputDecoratePage::OutputDecoratePage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
{
    m_before = new QPlainTextEdit(this);
    m_before->setObjectName(QStringLiteral("DecorateBefore"));
    m_after = new QPlainTextEdit(this);
    m_after->setObjectName(QStringLiteral("DecorateAfter"));
    m_beforeLabel = new QLabel(this);
    m_beforeLabel->setBuddy(m_before);
    m_afterLabel = new QLabel(this);
    m_afterLabel->setBuddy(m_after);
    for (QPlainTextEdit *field : { m_before, m_after }) {
        field->setLineWrapMode(QPlainTextEdit::NoWrap);
        connect(field, &QPlainTextEdit::textChanged, this, &OutputDecoratePage::markModified);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_beforeLabel);
    layout->addWidget(m_before, 1);
    layout->addWidget(m_afterLabel);
    layout->addWidget(m_after, 1);
    retranslate();
}

void OutputDecoratePage::load(const ProjectOptions &options)
{
    m_before->setPlainText(withLineFeeds(fromProject(options.DecorateBefore)));
    m_after->setPlainText(withLineFeeds(fromProject(options.DecorateAfter)));
}

void OutputDecoratePage::apply(ProjectOptions &options)
{
    options.DecorateBefore = toProject(typedText(m_before));
    options.DecorateAfter = toProject(typedText(m_after));
}

void OutputDecoratePage::retranslate()
{
    m_beforeLabel->setText(message("Output before search results") + QLatin1Char(':'));
    m_afterLabel->setText(message("Output after search results") + QLatin1Char(':'));
}

} // namespace vexora
