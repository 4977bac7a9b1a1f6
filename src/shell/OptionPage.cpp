/*
 * Holds the shared work of the option pages: showing values without signalling a change, mapping
 * radio groups and drop-downs to stored integers, reading selected list rows, translating texts,
 * wrapping long labels and round-tripping option texts through the project's code page. show()
 * raises m_loading around the subclass's load(), so markModified() stays silent while
 * fromProject() records each shown text with its stored bytes. toProject() later returns those
 * bytes for an unchanged text, as long as the code page row is still the one show() saw.
 */
#include "shell/OptionPage.h"

#include "app/Dialogs.h"
#include "app/VexoraApp.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLineEdit>

#include <algorithm>
#include <functional>

namespace vexora {

OptionPage::OptionPage(VexoraApp &app, QWidget *parent) : QWidget(parent), m_app(app) {}

void OptionPage::show(const ProjectOptions &options)
{
    // Drops the texts of the previous load and records the row they will be decoded in, before
    // load() fills m_shown again.
    m_shown.clear();
    m_shownRow = projectCodePage().row();
    m_loading = true;
    load(options);
    m_loading = false;
    // A value longer than its field shows its start, not its end.
    for (QLineEdit *field : findChildren<QLineEdit *>()) {
        // A field the user is editing keeps its cursor where it is.
        if (!field->hasFocus())
            field->setCursorPosition(0);
    }
}

void OptionPage::markModified()
{
    if (!m_loading)
        Q_EMIT modified();
}

void OptionPage::showDefaults()
{
    // load() shows only this page's keys, so the default record restores
    // exactly those.
    show(defaultOptions(m_app.optionsContext()));
    // show() kept the load silent, so the change is signalled here, once.
    Q_EMIT modified();
}

void OptionPage::showChoice(QButtonGroup *group, int id)
{
    // An exclusive group cannot show "none" otherwise.
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(group->id(button) == id);
    // Exclusive again for the user's clicks; an id that matches no button leaves every button
    // unchecked.
    group->setExclusive(true);
}

int OptionPage::takeChoice(const QButtonGroup *group, int loaded)
{
    const int id = group->checkedId();
    // checkedId() is -1 when nothing is checked, so a value no button stands for comes back as
    // loaded.
    return id >= 0 ? id : loaded;
}

void OptionPage::showChoice(QComboBox *box, int index)
{
    // An out-of-range index, e.g. 7 in a box of 5 items, shows no item (-1) instead of being
    // clamped.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

int OptionPage::takeChoice(const QComboBox *box, int loaded)
{
    return box->currentIndex() >= 0 ? box->currentIndex() : loaded;
}

QList<int> OptionPage::selectedRowsOrWarn(const QAbstractItemView *list) const
{
    QList<int> rows;
    for (const QModelIndex &index : list->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty()) {
        m_app.dialogs().message(message("No item is selected") + QLatin1Char('!'), MessageIcon::Warning);
        return rows;
    }
    // Descending, e.g. a selection of rows 1, 4 and 2 gives 4, 2, 1.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

QString OptionPage::text(const char *key) const
{
    return m_app.Translate(key, kTitleBuffer);
}

QString OptionPage::message(const char *key) const
{
    return m_app.Translate(key, kMessageBuffer);
}

QString OptionPage::fromProject(const QByteArray &bytes) const
{
    QString text = projectCodePage().toUnicode(bytes);
    // Texts are recorded only during load(); calls outside it leave the map alone.
    if (m_loading)
        m_shown.insert(text, bytes);
    return text;
}

QByteArray OptionPage::toProject(const QString &text) const
{
    const CodePage set = projectCodePage();
    // Bytes recorded under another code page need not match this text, so then the text is encoded
    // afresh.
    if (set.row() == m_shownRow) {
        const auto shown = m_shown.constFind(text);
        if (shown != m_shown.constEnd())
            return *shown;
    }
    return set.fromUnicode(text);
}

CodePage OptionPage::projectCodePage() const
{
    return CodePage(m_app.options().SelCodePage);
}

QString OptionPage::fitted(const QString &text) const
{
    // The widest line the page area of a 1280 x 720 screen has room for beside
    // the two bars, with a check box's mark before it.
    constexpr int kLineWidth = 460;
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(text) <= kLineWidth)
        return text;
    QString out;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '))) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A word breaks the line only when the line is non-empty, so a single word wider than the
        // limit gets a line of its own and no empty line comes before it.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > kLineWidth) {
            out += line + QLatin1Char('\n');
            line = word;
        } else {
            line = longer;
        }
    }
    // The last line is added without a trailing newline.
    return out + line;
}

} // namespace vexora
