#include "shell/IndexFilterPage.h"

#include "app/VexoraApp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace vexora {

namespace {

// The words as one comma-separated line: a line break typed in the field
// separates words as a comma does.
QString joinFilterLines(const QString &text)
{
    // The options file keeps a value on one line; a line break stored as it is
    // would join the words around it into one that never matches.
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]+"));
    QString joined;
    for (const QString &line : text.split(lineBreak, Qt::SkipEmptyParts)) {
        const QString word = line.trimmed();
        if (word.isEmpty())
            continue;
        if (!joined.isEmpty() && !joined.endsWith(QLatin1Char(','))
            && !word.startsWith(QLatin1Char(',')))
            joined += QLatin1Char(',');
        joined += word;
    }
    // A field without line breaks is stored exactly as typed.
    return text.contains(lineBreak) ? joined : text;
}

} // namespace

IndexFilterPage::IndexFilterPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
    , m_label(new QLabel(this))
    , m_filter(new QPlainTextEdit(this))
    , m_default(new QPushButton(this))
{
    setObjectName(QStringLiteral("IndexFilterPage"));
    m_filter->setObjectName(QStringLiteral("UrlFilter"));
    m_label->setBuddy(m_filter);
    m_label->setWordWrap(true);
    m_default->setObjectName(QStringLiteral("DefaultButton"));
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addStretch();
    defaultRow->addWidget(m_default);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_filter, 1);
    layout->addLayout(defaultRow);

    connect(m_filter, &QPlainTextEdit::textChanged, this, &IndexFilterPage::markModified);
    connect(m_default, &QPushButton::clicked, this, &IndexFilterPage::showDefaults);
    retranslate();
}

void IndexFilterPage::load(const ProjectOptions &options)
{
    m_filter->setPlainText(fromProject(options.UrlFilter));
}

void IndexFilterPage::apply(ProjectOptions &options)
{
    options.UrlFilter = toProject(joinFilterLines(m_filter->toPlainText()));
}

void IndexFilterPage::retranslate()
{
    m_label->setText(message("Do not index the web pages whose addresses contain one of these "
                             "words (separated by commas):"));
    m_default->setText(text("&Default"));
}

} // namespace vexora
