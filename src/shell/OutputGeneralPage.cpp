/*
 * Edits how a search result looks: a ticked list of result parts, each part's font and colour or
 * stylesheet class, the sequence number, file size and date with its format, and an HTML preview
 * of a sample result. The styles are edited in the copy m_styles and the ticks in m_ticks, and the
 * list's current row chooses which style the controls show and change. load fills the copies and
 * the widgets, the control signals change the copies and refresh enabling and preview, and apply
 * writes the copies back. m_filling is set around programmatic check and text changes so that
 * componentChanged ignores them.
 */
#include "shell/OutputGeneralPage.h"

#include "app/Dialogs.h"
#include "app/VexoraApp.h"
#include "generator/WebData.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace vexora {

namespace {

// Indexed by style group: the list rows, m_styles, m_ticks and these names all share that order.
constexpr std::array<const char *, StyleGroupCount> kComponents
    = { "result title", "result text", "result url/path", "result info", "Hit title", "Hit text" };
// The parts whose tick is stored; the matched words are always shown.
constexpr int kTickedParts = StyleHitTitle;

// Points of the HTML font sizes 1 to 7, as browsers show them.
constexpr std::array<int, 8> kPointSizes = { 0, 8, 10, 12, 14, 18, 24, 36 };

// Sizes outside 1 to 7 are clamped, so 0 gives 8 points and 9 gives 36; entry 0 of the table is
// never read.
int pointsOfSize(int htmlSize)
{
    return kPointSizes[size_t(std::clamp(htmlSize, 1, 7))];
}

// The HTML size nearest to a point size; between two, the smaller.
int htmlSizeOf(qreal points)
{
    // Only a strictly nearer size replaces the best, which keeps the smaller size on a tie: 11
    // points is 1 from both 10 and 12 and gives size 2, and 16 gives size 4.
    int best = 1;
    for (int size = 2; size <= 7; ++size)
        if (std::abs(kPointSizes[size_t(size)] - points)
            < std::abs(kPointSizes[size_t(best)] - points))
            best = size;
    return best;
}

// Colours are stored the Windows way: red in the lowest byte, blue in the third.
QColor fromWindowsColor(int value)
{
    // A value of 255 is pure red, and 255 shifted left by 16 is pure blue; bits above the third
    // byte are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int toWindowsColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// Shape holds italic as 1 and bold as 2, added together, so 3 is both; chooseStyleFont builds it
// the same way.
bool isItalic(int shape)
{
    return shape == 1 || shape == 3;
}

bool isBold(int shape)
{
    return shape == 2 || shape == 3;
}

// The date every format of the list is shown with: day and month differ and
// both have one digit, so order and leading zeros can be told apart.
std::tm sampleDate()
{
    // Zero-initialised, so the time of day and the remaining fields are 0 for every format.
    std::tm date {};
    date.tm_year = 2025 - 1900;
    date.tm_mon = 2;
    date.tm_mday = 7;
    return date;
}

} // namespace

OutputGeneralPage::OutputGeneralPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
{
    // The default choosers are the Qt dialogs; a cancelled font dialog leaves ok false and a
    // cancelled colour dialog returns an invalid colour, and both become nullopt.
    chooseFont = [](const QFont &initial, QWidget *owner) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, owner);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    chooseColor = [](const QColor &initial, QWidget *owner) -> std::optional<QColor> {
        const QColor color = QColorDialog::getColor(initial, owner);
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    };

    m_components = new QListWidget(this);
    m_components->setObjectName(QStringLiteral("Components"));
    // One checkable row per style group, ticked until load says otherwise; the texts come from
    // retranslate.
    for (int group = 0; group < StyleGroupCount; ++group) {
        auto *item = new QListWidgetItem(m_components);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    m_components->setMaximumWidth(180);

    m_specifyFont = new QRadioButton(this);
    m_specifyFont->setObjectName(QStringLiteral("SpecifyFontAndColor"));
    m_noFormat = new QRadioButton(this);
    m_noFormat->setObjectName(QStringLiteral("NoFormat"));
    m_font = new QPushButton(this);
    m_font->setObjectName(QStringLiteral("FontButton"));
    m_specifyClass = new QCheckBox(this);
    m_specifyClass->setObjectName(QStringLiteral("SpecifyClass"));
    m_class = new QLineEdit(this);
    m_class->setObjectName(QStringLiteral("Class"));

    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_specifyFont);
    fontRow->addWidget(m_font);
    fontRow->addStretch();
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(m_specifyClass);
    classRow->addWidget(m_class, 1);
    auto *styleBox = new QGroupBox(this);
    auto *styleLayout = new QVBoxLayout(styleBox);
    styleLayout->addLayout(fontRow);
    styleLayout->addWidget(m_noFormat);
    styleLayout->addLayout(classRow);
    styleLayout->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(m_components);
    top->addWidget(styleBox, 1);

    m_number = new QCheckBox(this);
    m_number->setObjectName(QStringLiteral("NumberSearchResult"));
    m_fileSize = new QCheckBox(this);
    m_fileSize->setObjectName(QStringLiteral("OutputFileSize"));
    m_fileDate = new QCheckBox(this);
    m_fileDate->setObjectName(QStringLiteral("OutputFileDate"));
    m_dateFormats = new QComboBox(this);
    m_dateFormats->setObjectName(QStringLiteral("OutputDateFormat"));
    const std::tm sample = sampleDate();
    // The list index is the format number, so updatePreview passes the selected row straight to
    // FormatDate.
    for (int format = 0; format < build::kDateFormatCount; ++format)
        m_dateFormats->addItem(QString::fromLatin1(build::FormatDate(format, sample)));
    m_formatLabel = new QLabel(this);
    m_formatLabel->setBuddy(m_dateFormats);

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_fileDate);
    dateRow->addSpacing(12);
    dateRow->addWidget(m_formatLabel);
    dateRow->addWidget(m_dateFormats);
    dateRow->addStretch();

    m_preview = new QTextBrowser(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setOpenLinks(false);
    m_preview->setMinimumHeight(90);
    m_previewLabel = new QLabel(this);
    m_previewLabel->setBuddy(m_preview);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_number);
    layout->addWidget(m_fileSize);
    layout->addLayout(dateRow);
    layout->addWidget(m_previewLabel);
    layout->addWidget(m_preview, 1);

    // A new current row shows that group's style in the controls.
    connect(m_components, &QListWidget::currentRowChanged, this, [this] { showStyle(); });
    connect(m_components, &QListWidget::itemChanged, this, &OutputGeneralPage::componentChanged);
    connect(m_specifyFont, &QRadioButton::clicked, this, [this] {
        currentStyle().NoFormat = 0;
        updateEnabled();
        updatePreview();
        markModified();
    });
    connect(m_noFormat, &QRadioButton::clicked, this, [this] {
        currentStyle().NoFormat = 1;
        updateEnabled();
        updatePreview();
        markModified();
    });
    connect(m_font, &QPushButton::clicked, this, &OutputGeneralPage::chooseStyleFont);
    // The preview is not updated, as styled never uses the class.
    connect(m_specifyClass, &QCheckBox::clicked, this, [this](bool on) {
        currentStyle().SpecifyClass = on ? 1 : 0;
        updateEnabled();
        markModified();
    });
    // textEdited comes only from typing, so showStyle's setText does not write back into the
    // style.
    connect(m_class, &QLineEdit::textEdited, this, [this](const QString &text) {
        currentStyle().Class = toProject(text);
        markModified();
    });
    for (QCheckBox *box : { m_number, m_fileSize, m_fileDate })
        connect(box, &QCheckBox::clicked, this, [this] {
            updatePreview();
            markModified();
        });
    connect(m_dateFormats, &QComboBox::activated, this, [this] {
        updatePreview();
        markModified();
    });

    // The ticks start all true, as the list items do; row 0 is selected so that currentStyle and
    // the controls refer to the first group.
    m_ticks.fill(true);
    m_components->setCurrentRow(0);
    retranslate();
}

void OutputGeneralPage::load(const ProjectOptions &options)
{
    // The styles are copied whole; edits change only this copy until apply.
    m_styles = options.Styles;
    const int parts[kTickedParts] = { options.OutputResultTitle, options.OutputResultText,
        options.OutputResultUrl, options.OutputResultInfo };
    // Groups from kTickedParts on have no stored tick and stay true.
    m_ticks.fill(true);
    for (int group = 0; group < kTickedParts; ++group)
        m_ticks[size_t(group)] = parts[group] != 0;
    // setCheckState emits itemChanged; m_filling makes componentChanged ignore it, so loading
    // marks nothing and raises no warning.
    m_filling = true;
    for (int group = 0; group < StyleGroupCount; ++group)
        m_components->item(group)->setCheckState(
            m_ticks[size_t(group)] ? Qt::Checked : Qt::Unchecked);
    m_filling = false;

    m_number->setChecked(options.NumberSearchResult != 0);
    m_fileSize->setChecked(options.OutputFileSize != 0);
    m_fileDate->setChecked(options.OutputFileDate != 0);
    m_dateFormat = options.OutputDateFormat;
    showChoice(m_dateFormats, m_dateFormat);
    // Fills the style controls and the preview from the newly loaded copies.
    showStyle();
}

void OutputGeneralPage::apply(ProjectOptions &options)
{
    // Only the first kTickedParts ticks are stored; the others are always true.
    options.Styles = m_styles;
    int *const parts[kTickedParts] = { &options.OutputResultTitle, &options.OutputResultText,
        &options.OutputResultUrl, &options.OutputResultInfo };
    for (int group = 0; group < kTickedParts; ++group)
        *parts[group] = m_ticks[size_t(group)] ? 1 : 0;
    options.NumberSearchResult = m_number->isChecked() ? 1 : 0;
    options.OutputFileSize = m_fileSize->isChecked() ? 1 : 0;
    options.OutputFileDate = m_fileDate->isChecked() ? 1 : 0;
    // The stored format is kept in m_dateFormat as well, so a later apply starts from it.
    options.OutputDateFormat = m_dateFormat = takeChoice(m_dateFormats, m_dateFormat);
}

void OutputGeneralPage::retranslate()
{
    // setText on a list item emits itemChanged too, hence m_filling.
    m_filling = true;
    for (int group = 0; group < StyleGroupCount; ++group)
        m_components->item(group)->setText(text(kComponents[size_t(group)]));
    m_filling = false;
    m_specifyFont->setText(text("Specify font and color"));
    m_noFormat->setText(text("No format applied or use stylesheet"));
    m_font->setText(text("&Font"));
    m_specifyClass->setText(text("Specify stylesheet class"));
    m_number->setText(text("Include sequence number"));
    m_fileSize->setText(text("Include file size"));
    m_fileDate->setText(text("Include file date"));
    m_formatLabel->setText(message("Format") + QLatin1Char(':'));
    m_previewLabel->setText(message("Preview") + QLatin1Char(':'));
    // The preview holds translated sample texts, so it is built again.
    updatePreview();
}

void OutputGeneralPage::componentChanged(QListWidgetItem *item)
{
    if (m_filling)
        return;
    // The row is -1 for an item that is not in the list.
    const int group = m_components->row(item);
    if (group < 0)
        return;
    const bool checked = item->checkState() == Qt::Checked;
    // Parts from kTickedParts on cannot be unticked: the tick is put back under m_filling, so this
    // method is not entered again, and a warning says why.
    if (group >= kTickedParts) {
        if (checked)
            return;
        m_filling = true;
        item->setCheckState(Qt::Checked);
        m_filling = false;
        m_app.dialogs().message(QStringLiteral("\"%1\" %2!")
                                    .arg(text(kComponents[size_t(group)]),
                                        message("must be included in the search results")),
            MessageIcon::Warning);
        return;
    }
    // itemChanged also fires when only the text changes, which leaves the tick as it was.
    if (checked == m_ticks[size_t(group)])
        return; // only the text changed
    m_ticks[size_t(group)] = checked;
    updatePreview();
    markModified();
}

ResultStyle &OutputGeneralPage::currentStyle()
{
    // currentRow is -1 while no row is current; the clamp then uses the first group.
    return m_styles[size_t(std::clamp(m_components->currentRow(), 0, StyleGroupCount - 1))];
}

void OutputGeneralPage::showStyle()
{
    const ResultStyle &style = currentStyle();
    (style.NoFormat == 1 ? m_noFormat : m_specifyFont)->setChecked(true);
    // Neither this setChecked nor the radio button's emits clicked, so showing a style changes
    // nothing in it and marks nothing.
    m_specifyClass->setChecked(style.SpecifyClass != 0);
    m_class->setText(fromProject(style.Class));
    updateEnabled();
    updatePreview();
}

void OutputGeneralPage::updateEnabled()
{
    // The font applies without a stylesheet, the class only with one, as the
    // search script uses them.
    const bool noFormat = currentStyle().NoFormat == 1;
    m_font->setEnabled(!noFormat);
    m_specifyClass->setEnabled(noFormat);
    // The class field depends on the checkbox state, so showStyle sets the checkbox before calling
    // this.
    m_class->setEnabled(noFormat && m_specifyClass->isChecked());
}

void OutputGeneralPage::chooseStyleFont()
{
    ResultStyle &style = currentStyle();
    // The dialog starts from the stored style, with its HTML size turned into points.
    QFont initial(fromProject(style.Face));
    initial.setPointSize(pointsOfSize(style.Size));
    initial.setItalic(isItalic(style.Shape));
    initial.setBold(isBold(style.Shape));
    initial.setUnderline(style.Underline != 0);
    const std::optional<QFont> font = chooseFont(initial, this);
    if (!font)
        return;
    // The colour is asked for only after a font is accepted, and the style is written only when
    // both are, so a cancel at either step leaves it whole.
    const std::optional<QColor> color = chooseColor(fromWindowsColor(style.Color), this);
    if (!color)
        return;
    style.Face = toProject(font->family());
    // pointSizeF is -1 for a font sized in pixels; the stored size then stays as it was.
    if (font->pointSizeF() > 0)
        style.Size = htmlSizeOf(font->pointSizeF());
    style.Shape = (font->italic() ? 1 : 0) + (font->bold() ? 2 : 0);
    style.Underline = font->underline() ? 1 : 0;
    style.Color = toWindowsColor(*color);
    updatePreview();
    markModified();
}

QString OutputGeneralPage::styled(int group, const QString &html) const
{
    const ResultStyle &style = m_styles[size_t(group)];
    // No format gives a bare span, so the part takes its look from the page's stylesheet.
    if (style.NoFormat == 1)
        return QStringLiteral("<span>") + html + QStringLiteral("</span>");
    QStringList css;
    QString face = fromProject(style.Face);
    // Quotes, backticks, semicolons, colons, angle brackets, braces and backslashes are removed,
    // so the name cannot end the quoted font-family or the style attribute.
    face.remove(QRegularExpression(QStringLiteral("[\"'`;:<>{}\\\\]")));
    if (!face.isEmpty())
        css.append(QStringLiteral("font-family:'%1'").arg(face));
    // Sizes outside 1 to 7 get no font-size; with size 3 and shape 3 the list gains
    // font-size:12pt, font-style:italic and font-weight:bold.
    if (style.Size >= 1 && style.Size <= 7)
        css.append(QStringLiteral("font-size:%1pt").arg(pointsOfSize(style.Size)));
    if (isItalic(style.Shape))
        css.append(QStringLiteral("font-style:italic"));
    if (isBold(style.Shape))
        css.append(QStringLiteral("font-weight:bold"));
    // Colour and text-decoration are always written, so a style without underline writes
    // text-decoration:none.
    css.append(QStringLiteral("color:") + fromWindowsColor(style.Color).name());
    css.append(QStringLiteral("text-decoration:")
        + (style.Underline != 0 ? QStringLiteral("underline") : QStringLiteral("none")));
    return QStringLiteral("<span style=\"%1\">").arg(css.join(QLatin1Char(';'))) + html
        + QStringLiteral("</span>");
}

void OutputGeneralPage::updatePreview()
{
    const QString word = QStringLiteral("Vexora"); // the searched word of the sample
    QStringList lines;
    // The hit styles are nested inside the title and text spans, and the matched words are shown
    // whatever the ticks.
    if (m_ticks[StyleResultTitle])
        lines.append(styled(StyleResultTitle,
            styled(StyleHitTitle, word) + QStringLiteral(" - ")
                + text("Sample page title").toHtmlEscaped()));
    // Translated sample texts are escaped, as a translation may hold < or &.
    if (m_ticks[StyleResultText])
        lines.append(styled(StyleResultText,
            message("Sample text of a search result with the word").toHtmlEscaped()
                + QLatin1Char(' ') + styled(StyleHitText, word) + QStringLiteral(" ...")));
    if (m_ticks[StyleResultUrl])
        lines.append(styled(StyleResultUrl, QStringLiteral("http://www.example.com/sample.htm")));
    // The information line appears only when file size is ticked, or the date is ticked and the
    // format gives a non-empty date.
    if (m_ticks[StyleResultInfo]) {
        QStringList info;
        if (m_fileSize->isChecked())
            info.append(QStringLiteral("12 KB"));
        const QByteArray date = build::FormatDate(m_dateFormats->currentIndex(), sampleDate());
        if (m_fileDate->isChecked() && !date.isEmpty())
            info.append(QString::fromLatin1(date));
        if (!info.isEmpty())
            lines.append(styled(StyleResultInfo, info.join(QStringLiteral(" &middot; "))));
    }
    // The number goes before whichever line comes first, so with the title unticked it starts the
    // text line.
    if (m_number->isChecked() && !lines.isEmpty())
        lines.front().prepend(QStringLiteral("1. "));
    m_preview->setHtml(
        QStringLiteral("<p>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>"));
}

} // namespace vexora
